// Fixtures of the file-layer tests: a scratch game folder and an archive writer that can also
// write broken archives.
#pragma once
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/codepage.h"
#include "platform/files/archive.h"
#include "platform/files/paths.h"
#include "platform/files/scrambler.h"
#include "support/test_folder.h"

using Bytes = std::vector<uint8_t>;

inline Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

struct FpkItem {
  std::string name;  // Shift-JIS, at most 12 bytes
  Bytes data;
  uint32_t flags = 0;
};

// Writes the items in the order given (the index order), data after the index.
inline Bytes buildFpk(const std::vector<FpkItem>& items, const std::string& prefix = "",
                      const char* version = "0100") {
  const uint32_t header = static_cast<uint32_t>(20 + prefix.size() + 1);
  Bytes out(header + items.size() * 24, 0);
  std::memcpy(out.data(), "FPK", 4);
  std::memcpy(out.data() + 4, version, 4);
  TESTput32(out, 8, header);
  TESTput32(out, 12, static_cast<uint32_t>(items.size()));
  TESTput32(out, 16, 0);
  std::memcpy(out.data() + 20, prefix.data(), prefix.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const size_t at = header + i * 24;
    TESTput32(out, at, items[i].flags);
    TESTput32(out, at + 4, static_cast<uint32_t>(out.size()));
    TESTput32(out, at + 8, static_cast<uint32_t>(items[i].data.size()));
    std::memcpy(out.data() + at + 12, items[i].name.data(), std::min<size_t>(12, items[i].name.size()));
    out.insert(out.end(), items[i].data.begin(), items[i].data.end());
  }
  return out;
}

// A fresh game folder per test, the file layer's folders set to it.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(game_);
    FILsetFolders(game_, "");
  }
  // Files below the root (UTF-8 relative paths); a write makes its folders.
  void put(const std::string& rel, const Bytes& data) { root.write(rel, data); }
  Bytes get(const std::string& rel) const { return root.read(rel); }
  bool present(const std::string& rel) const { return root.exists(rel); }
  TestFolder root{"files"};
  std::string root_ = root.str(), game_ = root_ + "/game";
};
