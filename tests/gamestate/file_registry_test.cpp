// The file registry: registration under key + 1, reuse of freed entries, queries by mask.
#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "game_folder.h"
#include "gamestate/file_registry.h"
#include "gamestate/registers.h"

namespace {

using Registry = GameFolder;

// Registers a file as IFileSet does. Leaving out numbers or texts passes empty lists, which keep
// what a reused entry already holds. The name is a view, so a temporary string is fine for the
// length of the call.
void add(int32_t key, std::string_view name, std::vector<int32_t> numbers = {},
         std::vector<std::string_view> texts = {}) {
  FREGcmdFileSet(key, name, numbers, texts);
}

TEST_F(Registry, StoredKeyIsTheScriptKeyPlusOne) {
  add(0, "bg01.png");
  EXPECT_STREQ(FREGfindName(1), "bg01.png");
  // Key 0 marks a free entry, so looking it up must find nothing although free entries hold it.
  EXPECT_EQ(FREGfindName(0), nullptr);
  EXPECT_EQ(FileRegistry.Count, 1);
}

TEST_F(Registry, AReusedEntryKeepsTheNumbersAndTextsNotGiven) {
  add(4, "a.png", {1, 2, 3, 4, 5, 6, 7, 8}, {"one", "two", "three", "four"});
  FREGcmdFileReset(5);
  EXPECT_EQ(FileRegistry.Count, 0);
  EXPECT_EQ(FREGfindName(5), nullptr);
  add(9, "b.png", {70}, {"uno"});
  const FileRegistryEntry& e = FileRegistry.Entries[0];
  EXPECT_EQ(e.Key, 10);
  EXPECT_STREQ(e.Name, "b.png");
  EXPECT_EQ(e.Numbers[0], 70);
  EXPECT_EQ(e.Numbers[1], 2);
  EXPECT_EQ(e.Numbers[7], 8);
  EXPECT_STREQ(e.Texts[0], "uno");
  EXPECT_STREQ(e.Texts[3], "four");
}

TEST_F(Registry, LongNamesAreCutOnACharacterBoundary) {
  add(1, std::string(40, 'x'));
  EXPECT_EQ(std::strlen(FileRegistry.Entries[0].Name), 31u);
  // 30 letters and a double-byte character that would end on byte 32
  add(2, std::string(30, 'y') + "\x82\xA0");
  // The lead byte would be byte 31 and its second half byte 32, which the terminator needs. Half a
  // character must not stay behind, so both bytes go and 30 remain.
  EXPECT_EQ(std::strlen(FileRegistry.Entries[1].Name), 30u);
}

TEST_F(Registry, AFullRegistryIgnoresFileSet) {
  for (int32_t i = 0; i < FREG_ENTRY_COUNT; ++i) add(i, "f");
  add(5000, "late");
  EXPECT_EQ(FileRegistry.Count, FREG_ENTRY_COUNT);
  EXPECT_EQ(FREGfindName(5001), nullptr);
}

class Queries : public Registry {
 protected:
  void SetUp() override {
    Registry::SetUp();
    add(0, "e0", {5, 1, 0x10}, {"zero"});
    add(1, "e1", {4, 1, 0x01}, {"one"});
    add(2, "e2", {9, 2, 0x11}, {"two", "", "", "a longer text of the third"});
    // Has the same numbers as e0, so a query that also looked at freed entries would count one too
    // many.
    add(3, "gone", {5, 1, 0x10});
    FREGcmdFileReset(4);  // frees "gone" (stored key 4)
  }
};

struct MaskCase {
  const char* what;
  uint32_t mask;
  std::vector<int32_t> values;
  int32_t count;
};

// The mask has four groups of eight bits, one bit per number: equal from bit 0, different from bit
// 8, at least from bit 16, shared bits from bit 24. All chosen tests must hold: number 1 equal to
// 1 leaves e0 and e1, number 0 at least 5 leaves e0 and e2, so together they count 1.
TEST_F(Queries, MasksCountMatchingEntriesInUse) {
  const MaskCase cases[] = {
      {"mask 0 matches all", 0, {}, 3},
      {"number 0 equals 5", 0x1, {5}, 1},
      {"number 0 differs from 5", 0x100, {5}, 2},
      {"number 0 at least 5", 0x10000, {5}, 2},
      {"number 2 has bit 0x10", 0x4000000, {0, 0, 0x10}, 2},
      {"number 1 is 1 and number 0 at least 5", 0x2 | 0x10000, {5, 1}, 1},
      {"values not given count as 0", 0x4, {}, 0},
  };
  for (const MaskCase& c : cases) {
    REGset(100, -1);
    FREGcmdFileNum(100, c.mask, c.values);
    EXPECT_EQ(REGget(100), c.count) << c.what;
  }
}

TEST_F(Queries, FileValCopiesTheNthMatchsNumbers) {
  // Numbers of at least 5 are in e0 and e2, and matches count from 0, so match 1 is e2.
  FREGcmdFileVal(200, 1, 0x10000, std::vector<int32_t>{5});
  EXPECT_EQ(REGget(200), 9);
  EXPECT_EQ(REGget(201), 2);
  EXPECT_EQ(REGget(202), 0x11);
  REGset(300, 77);
  FREGcmdFileVal(300, 2, 0x10000, std::vector<int32_t>{5});
  EXPECT_EQ(REGget(300), 77);
  // a run reaching past the last register writes only the registers that exist
  FREGcmdFileVal(4996, 0, 0, {});
  EXPECT_EQ(REGget(4996), 5);
  EXPECT_EQ(REGget(4999), 0);
  // Adding the index of a later number to this start would overflow an int32_t, so the range check
  // has to hold without that sum.
  FREGcmdFileVal(INT32_MAX - 2, 0, 0, {});
}

TEST_F(Queries, FileStrCopiesTheTextWithItsTerminator) {
  REGset(51, 0x7F7F7F7F);
  FREGcmdFileStr(50, 2, 3, 0, {});
  EXPECT_EQ(std::memcmp(reinterpret_cast<char*>(&Registers.RegisterFile[50]), "a longer text of the third", 27), 0);
  // no room: length 26 needs (26 + 4) / 4 = 7 registers past 4993
  REGset(4993, 1);
  FREGcmdFileStr(4993, 2, 3, 0, {});
  EXPECT_EQ(REGget(4993), 1);
  // One register lower the sum is 4992 + 7 = 4999 and the text is written, over register 4993 too.
  FREGcmdFileStr(4992, 2, 3, 0, {});
  EXPECT_NE(REGget(4993), 1);
  for (int32_t bad : {-1, 4}) {
    REGset(10, 3);
    FREGcmdFileStr(10, 0, bad, 0, {});
    EXPECT_EQ(REGget(10), 3);
  }
  FREGcmdFileStr(-1, 0, 0, 0, {});
}

TEST_F(Queries, FileResetComparesTheStoredKeys) {
  // e1 was registered under 1 and is stored as 2: the operand 1 frees e0 (stored 1)
  FREGcmdFileReset(1);
  EXPECT_EQ(FREGfindName(1), nullptr);
  EXPECT_STREQ(FREGfindName(2), "e1");
  EXPECT_EQ(FileRegistry.Count, 2);
  FREGcmdFileReset(-1);
  EXPECT_EQ(FileRegistry.Count, 0);
  for (const FileRegistryEntry& e : FileRegistry.Entries) EXPECT_EQ(e.Key, 0);
}

TEST_F(Queries, PictureBaseNamesFindTheirKey) {
  add(7, "BG\\Room01.png");
  // Case and extension are ignored, and the stored key 7 + 1 comes back. The next line shows that
  // a shorter name also finds an entry that begins with it.
  EXPECT_EQ(FREGfindKeyByBase("bg\\room01.bmp"), 8);
  EXPECT_EQ(FREGfindKeyByBase("bg\\room0"), 8);
  EXPECT_EQ(FREGfindKeyByBase("bg\\room02.png"), 0);
  EXPECT_EQ(FREGfindKeyByBase("E1"), 2);
}

}  // namespace
