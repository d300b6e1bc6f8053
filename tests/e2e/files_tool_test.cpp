// The tool's data commands as processes: packing, listing and reading archives with nested,
// scrambled and FBX entries, and the failures they report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

// The tool with these arguments; its standard output.
ProcessResult run(const std::string& args) { return TESTcapture(std::string(TARVOSE_TOOL_PATH) + " " + args); }

// Gives each test a fresh folder: "in" holds the source files, "game" is the folder the read
// command searches, and other results go beside them. Paths given to the helpers are relative to
// that folder.
class DataTool : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.path("in"));
    std::filesystem::create_directories(dir_.path("game"));
  }
  std::string file(const std::string& rel, const std::string& text) {
    dir_.writeText(rel, text);
    return p(rel);
  }
  std::string slurp(const std::string& rel) {
    const std::vector<uint8_t> bytes = dir_.read(rel);
    return std::string(bytes.begin(), bytes.end());
  }
  std::string p(const std::string& rel) { return dir_.path(rel).string(); }
  TestFolder dir_{"data"};
};

// Packs an archive inside another and reads the members back through the outer one, so listing and
// reading both have to descend into it. The packing steps use ASSERT because later steps need
// their files.
TEST_F(DataTool, PackListAndReadBack) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line of text ";
  file("in/v01.wav", "RIFF voice");
  file("in/bg01.bmp", text);
  file("in/_sys.dat", "system data");
  ASSERT_EQ(run("fpk pack " + p("in/vo.fpk") + " --prefix Sound/ --scramble " + p("in/v01.wav")).status, 0);
  ASSERT_EQ(run("fbx pack " + p("in/bg01.bmp") + " " + p("in/bg01.fbx")).status, 0);
  // The text is 200 times 13 bytes, 2600 in all, so the packed file must stay under 650 bytes.
  EXPECT_LT(std::filesystem::file_size(p("in/bg01.fbx")), text.size() / 4);
  ASSERT_EQ(run("fpk pack " + p("game/KZR_Grp.fpk") + " --scramble --prefix Graph/ " + p("in/vo.fpk") + " " +
                p("in/bg01.fbx") + " " + p("in/_sys.dat"))
                .status,
            0);
  const ProcessResult list = run("fpk list " + p("game/KZR_Grp.fpk"));
  EXPECT_EQ(list.status, 0);
  // A scrambled entry is rounded up to a multiple of 4 and grows by 8 bytes: the 11 bytes of
  // "system data" become 12, then 20.
  const std::string fbxSize = std::to_string(((std::filesystem::file_size(p("in/bg01.fbx")) + 3) & ~3u) + 8);
  // The columns are nesting depth, name, stored size and whether the entry is scrambled. Entries
  // come out in name order, not in the order given to pack, and nested ones carry both prefixes.
  // The inner archive is stored unscrambled despite the option.
  EXPECT_EQ(list.out, "0\tGraph\\_sys.dat\t20\t1\n"
                      "0\tGraph\\bg01.fbx\t" + fbxSize + "\t1\n"
                      "0\tGraph\\vo.fpk\t" + std::to_string(std::filesystem::file_size(p("in/vo.fpk"))) + "\t0\n"
                      "1\tGraph\\Sound\\v01.wav\t20\t1\n");

  // The name has no extension: the kind is enough to find bg01.fbx, and the output is the unpacked
  // text, not the stored bytes.
  ProcessResult r = run("read " + p("game") + " bg01 --kind Graph");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, text);
  // Letter case and the direction of the slashes do not matter in a lookup.
  r = run("read " + p("game") + " GRAPH/sound/V01.WAV");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "RIFF voice");
  EXPECT_EQ(run("read " + p("game") + " graph/_sys --kind Dat --out " + p("out.bin")).status, 0);
  EXPECT_EQ(slurp("out.bin"), "system data");
  EXPECT_EQ(run("read " + p("game") + " missing --kind Graph").status, 1);
  const ProcessResult unknown =
      TESTcapture(std::string(TARVOSE_TOOL_PATH) + " read " + p("game") + " bg01 --kind Foo", TEST_ERR);
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.out,
            "tarvose-tool: read: unknown kind Foo (kinds: Script, ScrBin, Graph, Sound, BGM, SE, Voice, "
            "Movie, Dat)\n");
}

// The first name is 13 bytes long, which is refused whatever the file holds. The second pair
// differs only in case, so both would answer the same lookup. Neither refusal leaves an archive
// behind.
TEST_F(DataTool, PackRefusesBadNames) {
  file("in/abcdefghi.txt", "13 bytes");
  file("in/a.txt", "x");
  file("in/A.TXT", "y");
  EXPECT_EQ(run("fpk pack " + p("x.fpk") + " " + p("in/abcdefghi.txt")).status, 1);
  EXPECT_EQ(run("fpk pack " + p("x.fpk") + " " + p("in/a.txt") + " " + p("in/A.TXT")).status, 1);
  EXPECT_FALSE(std::filesystem::exists(p("x.fpk")));
  EXPECT_EQ(run("fpk list " + p("nothing.fpk")).status, 1);
}

// Packing accepts the three-byte inner file without looking into it. Listing then exits with 1 but
// still prints the outer entries.
TEST_F(DataTool, BrokenNestedArchiveListsWhatWasFilled) {
  file("in/inner.fpk", "FPK");  // no archive at all
  file("in/a.txt", "a");
  ASSERT_EQ(run("fpk pack " + p("game/o.fpk") + " " + p("in/inner.fpk") + " " + p("in/a.txt")).status, 0);
  const ProcessResult list = run("fpk list " + p("game/o.fpk"));
  EXPECT_EQ(list.status, 1);
  EXPECT_EQ(list.out, "0\ta.txt\t1\t0\n0\tinner.fpk\t3\t0\n");
}

TEST_F(DataTool, ScrambleAndFbxRoundTrips) {
  file("in/plain.bin", "twenty bytes of data");
  ASSERT_EQ(run("scramble " + p("in/plain.bin") + " " + p("s.bin")).status, 0);
  // Twenty bytes are already a multiple of 4, so only the 8 extra bytes are added.
  EXPECT_EQ(std::filesystem::file_size(p("s.bin")), 28u);
  ASSERT_EQ(run("unscramble " + p("s.bin") + " " + p("u.bin")).status, 0);
  EXPECT_EQ(slurp("u.bin"), "twenty bytes of data");
  // Plain data is recognised as not scrambled, and the refusal writes no output file.
  EXPECT_EQ(run("unscramble " + p("in/plain.bin") + " " + p("bad.bin")).status, 1);
  EXPECT_FALSE(std::filesystem::exists(p("bad.bin")));
  EXPECT_EQ(run("fbx unpack " + p("in/plain.bin") + " " + p("bad.bin")).status, 1);
  ASSERT_EQ(run("fbx pack " + p("in/plain.bin") + " " + p("f.fbx")).status, 0);
  ASSERT_EQ(run("fbx unpack " + p("f.fbx") + " " + p("f.bin")).status, 0);
  EXPECT_EQ(slurp("f.bin"), "twenty bytes of data");
}

}  // namespace
