// Save naming: paths and magics of the three kinds, and the folders and names IFNameSet accepts.
#include <gtest/gtest.h>

#include <cstring>

#include "game_folder.h"
#include "gamestate/global_data.h"

namespace {

// Builds save paths and magics from a save number and checks how SAVcmdFNameSet changes them for
// one kind at a time. Number -1 is the global save, kind 0; plain numbers are kind 1 and those
// from 0x10000 kind 2. Accepted names stay in SaveNames, which later path builds and the global
// save's write use.
class SaveNaming : public GameFolder {
 protected:
  // A null magic asks for the path alone. The check is an EXPECT because gtest's ASSERT macros
  // cannot be used in a function that returns a value.
  static std::string pathOf(int32_t number, uint8_t* magic = nullptr) {
    char path[SAV_PATH_BYTES];
    EXPECT_EQ(SAVbuildPath(path, magic, number, 0), 1);
    return path;
  }
};

struct PathCase {
  int32_t number;
  const char* path;
  const char* magic;
};

TEST_F(SaveNaming, DefaultPathsAndMagics) {
  // Only the low byte reaches the name, as two hex digits: 0x1A5 gives A5 and 256 gives 00, the
  // same file as save 0.
  const PathCase cases[] = {
      {-1, "KZR_gbl.dat", "KZR1G100"},       {5, "Save\\KZR_s05.dat", "KZR1S100"},
      {0x1A5, "Save\\KZR_sA5.dat", "KZR1S100"}, {0, "Save\\KZR_s00.dat", "KZR1S100"},
      {256, "Save\\KZR_s00.dat", "KZR1S100"},  {0x10003, "03.", "\0\0\0\0\0\0\0\0"},
  };
  for (const PathCase& c : cases) {
    uint8_t magic[8];
    EXPECT_EQ(pathOf(c.number, magic), c.path) << c.number;
    EXPECT_EQ(std::memcmp(magic, c.magic, 8), 0) << c.number;
  }
}

TEST_F(SaveNaming, IFNameSetReplacesTheKindsNaming) {
  ASSERT_EQ(SAVcmdFNameSet(1, "", "s", "sav", "AB"), 1);
  uint8_t magic[8];
  EXPECT_EQ(pathOf(5, magic), "s05.sav");
  EXPECT_EQ(std::memcmp(magic, "AB\0\0\0\0\0\0", 8), 0);
  ASSERT_EQ(SAVcmdFNameSet(2, "Ring\\", "q", "dat", "RING0001XYZ"), 1);
  EXPECT_EQ(pathOf(0x10001, magic), "Ring\\q01.dat");
  // The magic is always 8 bytes: a longer one is cut and a shorter one, as AB above, is filled
  // with zeros.
  EXPECT_EQ(std::memcmp(magic, "RING0001", 8), 0);
  EXPECT_EQ(pathOf(-1), "KZR_gbl.dat");
  EXPECT_EQ(SAVcmdFNameSet(3, "", "x", "dat", "M"), 0);
  EXPECT_EQ(SAVcmdFNameSet(-1, "", "x", "dat", "M"), 0);
}

TEST_F(SaveNaming, AnOverLongExtensionNeverOverwritesTheMagic) {
  ASSERT_EQ(SAVcmdFNameSet(0, "", "g", "datafile", "MAGIC123"), 1);
  uint8_t magic[8];
  // Three characters of the extension are kept, so datafile becomes dat.
  EXPECT_EQ(pathOf(-1, magic), "g.dat");
  EXPECT_EQ(std::memcmp(magic, "MAGIC123", 8), 0);
}

TEST_F(SaveNaming, ATrailByteThatLooksLikeABackslashIsNoSeparator) {
  // 0x95 0x5C is one double-byte character
  ASSERT_EQ(SAVcmdFNameSet(0, "\x95\x5C", "g", "dat", "M"), 1);
  EXPECT_EQ(pathOf(-1), "\x95\x5C\\g.dat");
}

TEST_F(SaveNaming, TheGlobalSaveGoesIntoItsFolderCreatedOnTheFirstWrite) {
  ASSERT_EQ(SAVcmdFNameSet(0, "Sys/Data", "gbl", "dat", "KZR1G100"), 1);
  // Naming a folder does not create it.
  EXPECT_FALSE(exists("Sys"));
  SAVcmdSaveGbl();
  SAVsetGlobalFlag(1);
  EXPECT_EQ(SAVflushGlobalSave(), 1);
  EXPECT_EQ(read("Sys/Data/gbl.dat").size(), 8628u);
}

struct RefusedCase {
  const char* folder;
  const char* name;
  const char* ext;
};

TEST_F(SaveNaming, PathsOutsideTheGameFolderChangeNothing) {
  // A .. component is refused even where the path would stay inside, as in a/../b.
  const RefusedCase cases[] = {
      {"\\x", "n", "dat"},     {"/x", "n", "dat"},     {"C:", "n", "dat"},     {"C:\\x", "n", "dat"},
      {"\\\\server\\s", "n", "dat"}, {"..", "n", "dat"}, {"a\\..\\..\\b", "n", "dat"}, {"a/../b", "n", "dat"},
      {"", "..\\n", "dat"},    {"", "/n", "dat"},      {"", "c:n", "dat"},     {"", "n", "a/b"},
      {"", "n", "..\\"},       {"", "n", ":"},
  };
  const SaveNamingState before = SaveNames;
  for (const RefusedCase& c : cases) {
    for (int32_t kind = 0; kind < 3; ++kind) {
      EXPECT_EQ(SAVcmdFNameSet(kind, c.folder, c.name, c.ext, "EVILMAGC"), 0) << c.folder << " " << c.name;
    }
  }
  EXPECT_EQ(std::memcmp(&SaveNames, &before, sizeof before), 0);
}

TEST_F(SaveNaming, NamesThatStayInsideAreAccepted) {
  // Dots are refused only when .. is a whole component.
  EXPECT_EQ(SAVcmdFNameSet(1, "a..b\\.\\c", "x..y", "d", "M"), 1);
  EXPECT_EQ(pathOf(1), "a..b\\.\\c\\x..y01.d");
}

}  // namespace
