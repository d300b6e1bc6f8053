// Loading the Windows cursor: the places and extensions tried, the arrow, and no reload.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gamestate/global_data.h"
#include "platform/files/paths.h"
#include "shell/cursor.h"
#include "support/cursor_files.h"
#include "support/test_folder.h"

namespace {

namespace fs = std::filesystem;

class CursorLoad : public ::testing::Test {
 protected:
  TestFolder root{"cursor"};
  fs::path game = root.path("game"), disc = root.path("disc");
  void SetUp() override {
    fs::create_directories(game / "Cursor");
    fs::create_directories(disc / "Cursor");
    FILsetFolders(game.string(), disc.string());
  }
  void put(const fs::path& p) { TESTwriteFile(p, cursorfiles::monoCursor()); }
};

TEST_F(CursorLoad, AniFirstEverywhereThenCur) {
  SAVsetGlobalFlag(SAV_FLAG_CURSOR_SOURCE);
  put(disc / "Cursor" / "hand.cur");  // only the last place, with the second extension
  INPloadCursor("hand.CUR");
  EXPECT_NE(Cursor.CursorHandle, 0);
  // The disc folder's engine form: the remembered name is cut to 31 bytes.
  std::string expected = FileLayer.AltFolder + "\\Cursor\\hand.CUR";
  expected.resize(std::min<size_t>(expected.size(), 31));
  EXPECT_EQ(std::string(Cursor.CursorFile), expected);
}

TEST_F(CursorLoad, GameFolderBeatsTheDisc) {
  SAVsetGlobalFlag(SAV_FLAG_CURSOR_SOURCE);
  put(game / "Cursor" / "HAND.ANI");  // found whatever its case
  put(disc / "hand.ani");
  INPloadCursor("hand");
  EXPECT_NE(Cursor.CursorHandle, 0);
  EXPECT_STREQ(Cursor.CursorFile, "Cursor\\hand.ANI");
}

TEST_F(CursorLoad, FlagClearTriesOnlyOvl) {
  put(game / "hand.ani");
  INPloadCursor("hand");
  EXPECT_EQ(Cursor.CursorHandle, 0);
  EXPECT_STREQ(Cursor.CursorFile, "hand.OVL");
  put(game / "hand.ovl");
  INPloadCursor("");  // the failed name is remembered: the same request would not load again
  INPloadCursor("hand");
  EXPECT_NE(Cursor.CursorHandle, 0);
  EXPECT_STREQ(Cursor.CursorFile, "hand.OVL");
}

TEST_F(CursorLoad, ArrowWithoutAFile) {
  INPloadCursor("_ARROW_");
  EXPECT_EQ(Cursor.CursorHandle, HOSTarrowCursor());
  EXPECT_STREQ(Cursor.CursorFile, "_arrow_");
}

TEST_F(CursorLoad, MissingFileLeavesNoCursorAndItsName) {
  SAVsetGlobalFlag(SAV_FLAG_CURSOR_SOURCE);
  INPloadCursor("none.ani");
  EXPECT_EQ(Cursor.CursorHandle, 0);
  EXPECT_STREQ(Cursor.CursorFile, "none.OVL");
}

TEST_F(CursorLoad, SameCursorIsNotReloaded) {
  SAVsetGlobalFlag(SAV_FLAG_CURSOR_SOURCE);
  put(game / "hand.ani");
  INPloadCursor("hand");
  const HostCursor first = Cursor.CursorHandle;
  INPloadCursor("HAND");
  EXPECT_EQ(Cursor.CursorHandle, first);
  INPloadCursor("");
  EXPECT_EQ(Cursor.CursorHandle, 0);
  EXPECT_STREQ(Cursor.CursorFile, "");
}

}  // namespace
