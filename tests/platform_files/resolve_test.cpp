// The resolver: candidate order per kind, the found-state it reports, rooted and drive names,
// the disc folder, and cut output.
#include "platform/files/resolve.h"
#include "tests/platform_files/fixture.h"

namespace {

// Puts each call in a form that EXPECT_EQ can compare: the path comes back as a string, while the
// 0 or 1 answer and the found-state go out through pointers.
class Resolve : public FilesTest {
 protected:
  std::string resolve(const char* name, const char* kind, uint32_t flags, uint32_t* outFlags, int* answer,
                      uint32_t capacity = 260) {
    // Zeroed, so a lookup that writes nothing reads back as an empty string. The array stays at
    // 260 bytes whatever capacity is passed, so capacity may be smaller but must not exceed 260.
    char out[260] = {};
    *answer = FILresolvePath(out, capacity, outFlags, name, kind, flags);
    return out;
  }
};

TEST_F(Resolve, CandidateOrderOnDisk) {
  struct Case {
    std::vector<std::string> files;  // below the game folder
    const char* name;
    const char* kind;
    // Null means the lookup must fail, with answer 0 and flags 0.
    const char* found;
    uint32_t flags;
  };
  // Where two files compete, the expected one shows the order: .BMP beats .PNG inside Graph, and
  // bg01.DDS beside the game folder's root beats Graph\bg01.PNG. The answer keeps the caller's
  // spelling of the name but takes the extension's case from the table, so v01.wav on disk is
  // answered as Sound\v01.WAV. RESOLVE_KIND marks a hit through a row of the kind, even when that
  // row adds no folder.
  const Case cases[] = {
      {{"bg01"}, "bg01", "Graph", "bg01", 0},
      {{"Graph/bg01.PNG", "Graph/bg01.BMP"}, "bg01", "Graph", "Graph\\bg01.BMP", RESOLVE_KIND},
      {{"Graph/bg01.PNG", "bg01.DDS"}, "bg01", "Graph", "bg01.DDS", RESOLVE_KIND},
      {{"Graph/bg01.fbx"}, "bg01", "Graph", "Graph\\bg01.FBX", RESOLVE_KIND},
      // A row's extension replaces the name's own.
      {{"ev/bg01.BMP"}, "ev\\bg01.png", "Graph", "ev\\bg01.BMP", RESOLVE_KIND},
      {{"Graph/ev/bg01.png", "Graph/ev/bg01.BMP"}, "ev\\bg01.png", "Graph", "Graph\\ev\\bg01.png", RESOLVE_KIND},
      // ScrBin has no row without an extension.
      {{"ScrBin/start"}, "start", "ScrBin", nullptr, 0},
      {{"start.IPT", "ScrBin/start.GKX"}, "start", "ScrBin", "start.IPT", RESOLVE_KIND},
      {{"ScrBin/start.GKX"}, "start", "ScrBin", "ScrBin\\start.GKX", RESOLVE_KIND},
      {{"Sound/bgm01.OGG"}, "bgm01", "BGM", "Sound\\bgm01.OGG", RESOLVE_KIND},
      {{"Sound/v01.wav"}, "v01", "voice", "Sound\\v01.WAV", RESOLVE_KIND},
      {{"Sound/se01.WAV"}, "se01", "Unknown", nullptr, 0},
      {{"x.bin"}, "x.bin", "Unknown", "x.bin", 0},
      {{"Movie/op.MPEG"}, "op", "Movie", "Movie\\op.MPEG", RESOLVE_KIND},
      {{"Dat/AS_Plan.CPD"}, "as_plan", "Dat", "Dat\\as_plan.CPD", RESOLVE_KIND},
  };
  for (const Case& c : cases) {
    // Emptied for each case, otherwise the bare bg01 of the first case would still be there to
    // answer the second.
    std::filesystem::remove_all(game_);
    std::filesystem::create_directories(game_);
    for (const std::string& f : c.files) put("game/" + f, bytesOf("data"));
    // Starts as junk, so a flags value of 0 proves that the call wrote it, on failure as well.
    uint32_t flags = 0xDEAD;
    int answer = 0;
    const std::string out = resolve(c.name, c.kind, RESOLVE_USUAL, &flags, &answer);
    if (!c.found) {
      EXPECT_EQ(answer, 0) << c.name << " " << c.kind;
      EXPECT_EQ(flags, 0u);
      continue;
    }
    EXPECT_EQ(answer, 1) << c.name << " " << c.kind;
    EXPECT_EQ(out, c.found) << c.name << " " << c.kind;
    EXPECT_EQ(flags, c.flags) << c.name << " " << c.kind;
  }
}

TEST_F(Resolve, ArchiveEntriesReportTheirFoundState) {
  put("game/g.fpk", buildFpk({{"bg01.PNG", bytesOf("p")}, {"bg02.PNG", bytesOf("q"), FPK_FLAG_SCRAMBLED}}, "Graph\\"));
  // The entries exist only inside the archive, so the lookups below can succeed only once it is
  // open.
  ASSERT_EQ(FPKopen("g.fpk", 0), 1);
  uint32_t flags = 0;
  int answer = 0;
  EXPECT_EQ(resolve("bg01", "Graph", RESOLVE_USUAL, &flags, &answer), "Graph\\bg01.PNG");
  EXPECT_EQ(flags, RESOLVE_KIND | RESOLVE_ARCHIVE);
  // The kind matches without regard to case, and the answer repeats the caller's BG02 although the
  // entry is stored as bg02.
  EXPECT_EQ(resolve("BG02", "graph", RESOLVE_USUAL, &flags, &answer), "Graph\\BG02.PNG");
  EXPECT_EQ(flags, RESOLVE_KIND | RESOLVE_ARCHIVE | RESOLVE_SCRAMBLED);
  // A later plain hit clears what an archive lookup left.
  put("game/plain.txt", bytesOf("x"));
  EXPECT_EQ(resolve("plain.txt", "Dat", RESOLVE_USUAL, &flags, &answer), "plain.txt");
  EXPECT_EQ(flags, 0u);
}

TEST_F(Resolve, WithoutArchivesTheFullPathIsAnswered) {
  put("game/Graph/bg01.png", bytesOf("p"));
  uint32_t flags = 0;
  int answer = 0;
  // RESOLVE_KIND alone, in place of RESOLVE_USUAL, turns the relative answer into one that starts
  // with the game folder.
  const std::string out = resolve("bg01", "Graph", RESOLVE_KIND, &flags, &answer);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(out, FileLayer.GameFolder + "\\Graph\\bg01.PNG");
  EXPECT_EQ(flags, RESOLVE_KIND);
}

TEST_F(Resolve, DiscFolderPhase) {
  put("disc/B/Graph/bg09.png", bytesOf("d"));
  put("disc/B/bg08.bmp", bytesOf("d"));
  FILsetFolders(game_, root_ + "/disc/B");
  uint32_t flags = 0;
  int answer = 0;
  // The game folder has no bg09, so the hit comes from the disc folder and through a kind row,
  // which sets both bits.
  std::string out = resolve("bg09", "Graph", RESOLVE_KIND | RESOLVE_ALT, &flags, &answer);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(out, FileLayer.AltFolder + "\\Graph\\bg09.PNG");
  EXPECT_EQ(flags, RESOLVE_ALT | RESOLVE_KIND);
  out = resolve("bg08.bmp", "Graph", RESOLVE_KIND | RESOLVE_ALT, &flags, &answer);
  EXPECT_EQ(flags, RESOLVE_ALT);
  // Through the data lookup the disc folder is found with no flag of its own.
  out = resolve("bg09", "Graph", RESOLVE_USUAL, &flags, &answer);
  // The answer is relative and carries no RESOLVE_ALT, so a caller cannot tell from it that the
  // disc supplied the file.
  EXPECT_EQ(out, "Graph\\bg09.PNG");
  EXPECT_EQ(flags, RESOLVE_KIND);
  // Without RESOLVE_ALT the disc is not asked (outside the data lookup).
  EXPECT_EQ(resolve("bg09", "Graph", RESOLVE_KIND, &flags, &answer), "");
  EXPECT_EQ(answer, 0);
}

TEST_F(Resolve, RootedAndDriveNames) {
  put("game/sys/cur.bmp", bytesOf("c"));
  put("disc/B/alt.bmp", bytesOf("a"));
  FILsetFolders(game_, root_ + "/disc/B");
  uint32_t flags = 7;
  int answer = 0;
  // A leading backslash means below the game folder, not the root of the file system.
  EXPECT_EQ(resolve("\\SYS\\cur.bmp", "Graph", RESOLVE_USUAL, &flags, &answer), FileLayer.GameFolder + "\\SYS\\cur.bmp");
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(flags, 0u);
  // The game folder has no such file, so the disc is tried with the first folder dropped:
  // \sys\alt.bmp is found as alt.bmp directly in the disc folder.
  EXPECT_EQ(resolve("\\sys\\alt.bmp", "Graph", RESOLVE_USUAL, &flags, &answer), FileLayer.AltFolder + "\\alt.bmp");
  EXPECT_EQ(flags, RESOLVE_ALT);
  // A drive name is copied to the output even though the answer is 0, so callers must test the
  // answer and not whether the buffer is filled.
  EXPECT_EQ(resolve("C:\\x\\y.bmp", "Graph", RESOLVE_USUAL, &flags, &answer), "C:\\x\\y.bmp");
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(flags, 0u);
}

TEST_F(Resolve, RefusalsAndCutOutput) {
  char out[8];
  uint32_t flags = 5;
  EXPECT_EQ(FILresolvePath(nullptr, 8, &flags, "a", "Graph", RESOLVE_USUAL), 0);
  // The flags are cleared even when the call is refused for its null buffer.
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(FILresolvePath(out, 0, &flags, "a", "Graph", RESOLVE_USUAL), 0);
  EXPECT_EQ(FILresolvePath(out, 8, &flags, nullptr, "Graph", RESOLVE_USUAL), 0);
  // A found name longer than the buffer is cut before a double-byte character, terminated.
  const std::string name = "ab\x88\x9F\x88\x9F\x88\x9F.t";  // 2 + 6 + 2 bytes
  put("game/" + HOSTsjisToUtf8(name), bytesOf("k"));
  int answer = 0;
  // Capacity 7 leaves six bytes before the terminator: "ab" and two double-byte characters fit
  // exactly. The answer is still 1, so a cut is not reported.
  const std::string cut = resolve(name.c_str(), "", RESOLVE_USUAL, &flags, &answer, 7);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(cut, "ab\x88\x9F\x88\x9F");
  // Capacity 8 leaves seven bytes, but the seventh would be the lead byte 0x88 of the third
  // character, so the result is the same six bytes.
  const std::string cut2 = resolve(name.c_str(), "", RESOLVE_USUAL, &flags, &answer, 8);
  EXPECT_EQ(cut2, "ab\x88\x9F\x88\x9F");
  // The Shift-JIS resolver gives the same answers.
  char a[260];
  EXPECT_EQ(FILresolvePathA(a, 260, &flags, name.c_str(), "", RESOLVE_USUAL), 1);
  EXPECT_EQ(std::string(a), name);
}

TEST(ResourceKinds, TableShape) {
  size_t rows = 0;
  while (ResourceKindTable[rows].Kind) ++rows;
  // The table ends at a row with a null Kind. Adding or removing a row means changing this count
  // too.
  EXPECT_EQ(rows, 46u);
  for (size_t i = 0; i < rows; ++i) {
    const std::string folder = ResourceKindTable[i].Folder;
    EXPECT_TRUE(folder.empty() || folder.back() == '\\') << i;
    // Ext may be null, so it is tested before its first character is read; when present it
    // includes the dot.
    if (ResourceKindTable[i].Ext) {
      EXPECT_EQ(ResourceKindTable[i].Ext[0], '.') << i;
    }
  }
}

}  // namespace
