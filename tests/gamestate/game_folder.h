// A fresh game folder per test, the file layer's folders set to it and the engine's save key.
#pragma once
#include <gtest/gtest.h>

#include "gamestate/file_registry.h"
#include "gamestate/global_data.h"
#include "gamestate/page_index.h"
#include "script/register_file.h"
#include "gamestate/restore_lists.h"
#include "platform/files/paths.h"
#include "platform/files/scrambler.h"
#include "support/test_folder.h"

class GameFolder : public ::testing::Test, protected TestFolder {
 protected:
  GameFolder() : TestFolder("gs") {}
  void SetUp() override {
    FILsetFolders(str(), "");
    SCMsetKeyMode(SCM_KEY_VALUE);
    SCMderiveKey(SCMengineKeyValue());
    SCMsetTrailerKeyMode(SCM_KEY_TIME);
  }
};
