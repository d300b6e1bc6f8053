// Path scanners, conversions, case-insensitive host paths, folders and plain files.
#include <sys/resource.h>

#include <csignal>

#include "tests/platform_files/fixture.h"

namespace {

struct ScanCase {
  const char* path;
  const char* ext;
  const char* name;
};

TEST(PathScanners, ExtensionAndName) {
  const ScanCase cases[] = {
      {"bg01.png", "png", "bg01.png"},      {"a.b.c", "c", "a.b.c"},
      {"bg01", "", "bg01"},                 {".gks", "", ".gks"},
      {"Graph\\bg01", "", "bg01"},          {"Graph\\bg01.png", "png", "bg01.png"},
      {"C:bg01", "", "bg01"},               {"\\bg01", "", "\\bg01"},
      {"dir.x\\file", "", "file"},          {"Graph/bg01.png", "png", "bg01.png"},
      {"a\\\\b..png", "png", "b..png"},
  };
  for (const ScanCase& c : cases) {
    EXPECT_STREQ(FILfindExt(c.path), c.ext) << c.path;
    EXPECT_STREQ(FILfindName(c.path), c.name) << c.path;
    const std::u16string w = FILtoWide(c.path);
    EXPECT_EQ(FILtoSjis(FILfindExtW(w.c_str())), c.ext) << c.path;
    EXPECT_EQ(FILtoSjis(FILfindNameW(w.c_str())), c.name) << c.path;
  }
}

TEST(PathScanners, TrailByteBackslashIsNoSeparator) {
  // 0x95 0x5C is one kanji whose trail byte is the code of "\".
  const char name[] = "Graph\\\x95\x5C.png";
  EXPECT_STREQ(FILfindName(name), "\x95\x5C.png");
  const char tail[] = "a\\x\x95\x5C";
  EXPECT_STREQ(FILfindName(tail), "x\x95\x5C");
  EXPECT_STREQ(FILfindExt("\x95\x5C"), "");
}

TEST(PathConversions, CutsOnCharacterBoundaries) {
  std::string sjis;
  for (int i = 0; i < 150; ++i) sjis += "\x88\x9F";  // 300 bytes of a kanji
  EXPECT_EQ(FILtoWide(sjis).size(), 150u);
  std::u16string wide(600, u'a');
  EXPECT_EQ(FILtoSjis(wide).size(), 259u);
  std::u16string kanji(300, u'\u4E9C');
  const std::string cut = FILtoSjis(kanji);
  EXPECT_EQ(cut.size(), 258u);  // 129 whole double-byte characters
  EXPECT_EQ(FILtoWide(std::string(600, 'x')).size(), 519u);
  EXPECT_TRUE(FILtoWide(static_cast<const char*>(nullptr)).empty());
  EXPECT_TRUE(FILtoSjis(static_cast<const char16_t*>(nullptr)).empty());
}

class HostPaths : public FilesTest {};

TEST_F(HostPaths, RelativeNamesMatchAnyCase) {
  put("game/Graph/Ev/BG01.png", bytesOf("x"));
  put("game/Save/KZR_gbl.dat", bytesOf("y"));
  EXPECT_EQ(FILexists("graph\\ev\\bg01.PNG"), 1);
  EXPECT_EQ(FILexists("GRAPH/EV/Bg01.png"), 1);
  EXPECT_EQ(FILexists("SAVE\\kzr_gbl.dat"), 1);
  EXPECT_EQ(FILexists("Graph\\bg01.png"), 0);
  EXPECT_EQ(FILhostPath(u"graph\\EV\\bg01.png"), game_ + "/Graph/Ev/BG01.png");
  // A folder of the name is no file.
  EXPECT_EQ(FILexists("Graph"), 0);
  // Names that climb out, and names with a drive, have no host path here.
  put("outside.txt", bytesOf("z"));
  EXPECT_EQ(FILexists("..\\outside.txt"), 0);
  EXPECT_EQ(FILexists("C:\\outside.txt"), 0);
  // A rooted name is below the game folder; the folder's own form is recognised.
  EXPECT_EQ(FILexists("\\graph\\ev\\bg01.png"), 1);
  const std::string full = FileLayer.GameFolder + "\\Graph\\Ev\\bg01.png";
  EXPECT_EQ(FILexists(full.c_str()), 1);
}

TEST_F(HostPaths, DiscFolderIsMatchedToo) {
  put("disc/Bellwort/SOUND/SE01.WAV", bytesOf("w"));
  FILsetFolders(game_, root_ + "/disc/Bellwort");
  const std::string name = FileLayer.AltFolder + "\\sound\\se01.wav";
  EXPECT_EQ(FILexists(name.c_str()), 1);
}

TEST_F(HostPaths, OpenPlainReadsAndTimes) {
  put("game/a.bin", bytesOf("hello"));
  FileHandle h = FILopenPlain("A.BIN");
  ASSERT_TRUE(h);
  EXPECT_EQ(h.size(), 5);
  char buf[8] = {};
  EXPECT_EQ(h.read(buf, 8), 5);
  EXPECT_STREQ(buf, "hello");
  uint64_t t = 0;
  ASSERT_TRUE(h.lastWriteTime(&t));
  // Later than 2020-01-01 in 100 ns units since 1601.
  EXPECT_GT(t, 132223104000000000ULL);
  EXPECT_FALSE(FILopenPlain("missing.bin"));
  EXPECT_FALSE(FILopenPlain(nullptr));
}

TEST_F(HostPaths, MakeDirsCreatesTheChainOnly) {
  EXPECT_EQ(FILmakeDirs("Save\\sub\\file.dat"), 1);
  EXPECT_TRUE(std::filesystem::is_directory(game_ + "/Save/sub"));
  EXPECT_FALSE(present("game/Save/sub/file.dat"));
  // An existing folder in another case is used, not doubled.
  EXPECT_EQ(FILmakeDirs("SAVE\\Sub2\\x"), 1);
  EXPECT_TRUE(std::filesystem::is_directory(game_ + "/Save/Sub2"));
  EXPECT_FALSE(present("game/SAVE"));
  // A kanji whose trail byte is "\" stays one folder name.
  EXPECT_EQ(FILmakeDirs("\x95\x5C\\f"), 1);
  EXPECT_TRUE(std::filesystem::is_directory(game_ + "/" + HOSTsjisToUtf8("\x95\x5C")));
  // A file in the way makes it fail; folders before it stay.
  put("game/Block", bytesOf("f"));
  EXPECT_EQ(FILmakeDirs("New\\Block\\x\\y"), 1);
  EXPECT_EQ(FILmakeDirs("Block\\x\\y"), 0);
}

TEST_F(HostPaths, DriveKinds) {
  EXPECT_EQ(FILgetDriveKind("Q:\\Bellwort\\a"), DRIVE_OTHER);
  EXPECT_NE(FILgetDriveKind("\\"), DRIVE_OTHER);
  EXPECT_EQ(FILgetDriveKind(nullptr), DRIVE_OTHER);
}

TEST(HeapResize, CopiesAndReleases) {
  auto* a = static_cast<uint8_t*>(std::malloc(4));
  std::memcpy(a, "abcd", 4);
  auto* b = static_cast<uint8_t*>(FILheapResize(a, HEAP_ZERO, 4, 8));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::memcmp(b, "abcd\0\0\0\0", 8), 0);
  EXPECT_EQ(FILheapResize(b, HEAP_IN_PLACE_ONLY, 8, 16), nullptr);  // b still owned
  EXPECT_EQ(FILheapResize(b, HEAP_IN_PLACE_ONLY, 8, 2), b);
  auto* c = static_cast<uint8_t*>(FILheapResize(b, 0, 8, 2));
  EXPECT_EQ(std::memcmp(c, "ab", 2), 0);
  FILfreeBuffer(c);
  FILfreeBuffer(nullptr);
}

}  // namespace
