// The diagnostic sink: each refusal a user would want to know about reaches it with the
// object's name, a line prints once, the sink is safe across threads, and the tool's run
// writes it to standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "gamestate/global_data.h"
#include "platform/display/loader.h"
#include "platform/display/surface.h"
#include "platform/files/archive.h"
#include "platform/files/paths.h"
#include "script/interpreter.h"
#include "script/slots.h"
#include "sound/dsl.h"
#include "sound/sound.h"
#include "support/diag_capture.h"
#include "support/process.h"
#include "support/script_image.h"
#include "text/fonts.h"
#include "tools/image_writer.h"

namespace {

// Provokes failures in the display, file, script, text, sound and save code and compares the lines
// they report, whole, with expected text. Most cases are rows of one table, each pairing a
// provoking function with its line. A parameterised test gives every row its own game folder and
// cleared global file state, then captures what is reported while the function runs. The sink
// tests call the reporting functions directly and count captured lines, and the last one runs the
// tool as a process instead.
void writeFile(const TestFolder& game, const std::string& relative, const std::string& bytes) {
  const std::filesystem::path p = game.path() / relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

void loadPicture(const char* name) {
  DXGLloadSurf(5, name, 0);
  Surfaces.reset();
}

void findLabel() {
  TESTstartScripts();
  ImageWriter w;
  w.label("here").stmt("Wait", {Int(1)});
  TESTaddScript("main", w.build());
  ASSERT_TRUE(TESTstartMain("main.gks"));
  // A failed lookup gives a negative result. The box text names neither label nor script, so the
  // captured line is what carries "nowhere" and "main.gks".
  EXPECT_LT(SCRfindLabel(Interp.CurScriptSlot, "nowhere", 1), 0);
  EXPECT_EQ(TESTboxes, std::vector<std::string>{"Label label not found.\n"});  // the box keeps its text
}

void compileBroken() {
  TESTstartScripts();
  ScriptSlots.ReadSource = [](const char*, std::vector<uint8_t>& out) {
    const std::string source = "Wait 1\nBogus\n";
    out.assign(source.begin(), source.end());
    return 1;
  };
  SCRload(-1, "broken.gks");
  ScriptSlots.ReadSource = nullptr;
}

void askForFace() {
  Fonts.reset();
  // An empty face list means nothing can match, whatever fonts the host has installed.
  Fonts.FaceSource = [] { return std::vector<HostFontFace>{}; };
  Fonts.FontSlotEnable[1] = 1;
  std::strcpy(Fonts.FontIncludePatterns[1][0], "NoSuchFace");
  Fonts.FontCreateRows[0] = FontCreateRow{20, 10, {400, 400}};
  FNTrebuildAll();
  Fonts.reset();
}

void playBrokenSound() {
  DSLresetState();
  DSLsetVirtualDevice(true);
  // The address of this int stands in for a window; no real one is created.
  static int window = 0;
  ASSERT_EQ(DSLcreate(&window, 0x800), 1);
  EXPECT_EQ(DSLloadTable(2, "bad.wav"), 0);
  DSLresetState();
}

// One row of the table. The provoking function is a plain pointer, so its lambda cannot capture
// anything and has to set up the state it needs itself.
struct Refusal {
  const char* name;
  const char* file;      // written into the game folder, or null
  std::string contents;  // of the file
  void (*provoke)();
  const char* line;
};

// Contents that hold zero bytes are built from a character list or with an explicit length,
// because a string made from a bare literal would end at the first zero. The broken sound is such
// a case: 12 bytes whose size field of 4 covers just "WAVE", with no chunks after it. Each name
// becomes part of a test name, so it must be unique and made of letters and digits.
const Refusal kRefusals[] = {
    {"MissingPicture", nullptr, "", [] { loadPicture("nosuch"); },
     "tarvose: display: picture \"nosuch\" not found"},
    {"BrokenPicture", "Graph/broken.bmp", "BM not a picture", [] { loadPicture("broken"); },
     "tarvose: display: picture \"broken\" (Graph\\broken.BMP) does not decode"},
    {"RefusedArchive", "bad.fpk", std::string{'F', 'P', 'K', '\0', '0', '2', '0', '0', ' ', '\0', '\0', '\0'},
     [] { EXPECT_EQ(FPKopen("bad.fpk", 0), 0); },
     "tarvose: files: archive \"bad.fpk\" refused: not an archive of version 0100"},
    {"MissingLabel", nullptr, "", findLabel,
     "tarvose: script: label \"nowhere\" not found in script \"main.gks\""},
    {"MissingScript", nullptr, "",
     [] {
       TESTstartScripts();
       EXPECT_EQ(SCRload(-1, "nosuch.gks"), 0);
     },
     "tarvose: script: script \"nosuch.gks\" not found"},
    {"CompileError", nullptr, "", compileBroken,
     "tarvose: script: script \"broken.gks\" line 2 does not compile: Script Compile Error:Undefined "
     "command.[Bogus]"},
    {"UnknownFace", nullptr, "", askForFace,
     "tarvose: text: no installed face answers font slot 1 asking for \"NoSuchFace\""},
    {"MissingSound", nullptr, "",
     [] {
       char work[260];
       SNDresolve("nosuch", 4, work, sizeof work);
     },
     "tarvose: sound: sound \"nosuch\" not found"},
    {"BrokenSound", "bad.wav", std::string("RIFF\4\0\0\0WAVE", 12), playBrokenSound,
     "tarvose: sound: sound \"bad.wav\" does not decode"},
    {"RefusedSave", nullptr, "",
     [] {
       // The expected line holds the default save name, so names set by an earlier test have to go
       // first.
       SaveNames.reset();
       const uint8_t shortFile[10] = {};
       EXPECT_EQ(SAVloadGlobalSaveImage(shortFile, sizeof shortFile), 0);
     },
     "tarvose: save: global save \"KZR_gbl.dat\" refused: 10 bytes, not 8628"},
};

// Found by googletest through the argument's namespace; without it a failing row would be printed
// as raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refusals, ReachTheSinkWithTheObjectsName) {
  const Refusal& c = GetParam();
  TestFolder game("diag");
  if (c.file) writeFile(game, c.file, c.contents);
  // These tables are global. Clearing them before the folder is set keeps archives and paths of an
  // earlier row from answering this one.
  FileLayer.reset();
  ArchiveTable.reset();
  DXGLresetPictureFiles();
  FILsetFolders(game.str(), "");
  std::vector<std::string> lines;
  {
    // The capture lives just for this block, so its lines are copied out before it ends.
    DiagCapture capture;
    c.provoke();
    lines = capture.lines;
  }
  FileLayer.reset();
  ArchiveTable.reset();
  // Looks for the line among all those captured, so a row may report others as well.
  EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << ::testing::PrintToString(lines);
}

INSTANTIATE_TEST_SUITE_P(Diag, Refusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The 62 plain reports and the one with a newline give a single line. Forgetting then lets "bg"
// through again, which makes three: bg, fg, bg.
TEST(DiagSink, PrintsALineOnceUntilItIsForgotten) {
  DiagCapture capture;
  for (int i = 0; i < 62; ++i) DIAGreport("display", "picture \"%s\" not found", "bg");
  DIAGreportSjis("display", "picture \"%s\" not found\n", "bg");  // its own newline: the same line
  DIAGreport("display", "picture \"%s\" not found", "fg");
  EXPECT_EQ(capture.lines, (std::vector<std::string>{"tarvose: display: picture \"bg\" not found",
                                                     "tarvose: display: picture \"fg\" not found"}));
  DIAGforget();
  DIAGreport("display", "picture \"%s\" not found", "bg");
  EXPECT_EQ(capture.lines.size(), 3u);
}

// The loop prints 5000 different lines; repeating 4999 adds none and repeating 0 adds one, hence
// 5001. The test does not fix the size of the memory, only that it is bounded below 5000 lines and
// drops old ones first.
TEST(DiagSink, ForgetsTheOldestLineBeyondItsMemory) {
  DiagCapture capture;
  for (int i = 0; i < 5000; ++i) DIAGreport("test", "line %d", i);
  DIAGreport("test", "line %d", 4999);  // recent: remembered
  DIAGreport("test", "line %d", 0);     // long ago: printed again
  ASSERT_EQ(capture.lines.size(), 5001u);
  EXPECT_EQ(capture.lines.back(), "tarvose: test: line 0");
}

TEST(DiagSink, SilencedLinesAreNotRemembered) {
  DiagCapture capture;
  // Setting the output returns the previous one, here the capture's, which is put back before the
  // second report.
  const DiagOutput output = DIAGsetOutput(nullptr);
  DIAGreport("test", "quiet");
  DIAGsetOutput(output);
  DIAGreport("test", "quiet");
  EXPECT_EQ(capture.lines, std::vector<std::string>{"tarvose: test: quiet"});
}

// Eight threads make 4000 reports of just 20 different lines, so the same line is often reported
// by several threads at once.
TEST(DiagSink, ThreadsReportingTheSameLinesPrintEachOnce) {
  DiagCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 500; ++i) DIAGreport("sound", "sound \"s%d\" not found", i % 20);
    });
  for (std::thread& t : threads) t.join();
  std::vector<std::string> lines = capture.lines;
  // The order between threads is arbitrary, and std::unique only finds equal neighbours. The count
  // alone could hide one line missing and another doubled.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines.size(), 20u);
  EXPECT_EQ(std::unique(lines.begin(), lines.end()), lines.end());
}

// A picture missing on every frame: one line on the tool's standard error, none on its output.
TEST(DiagSink, ToolRunWritesARepeatedRefusalOnce) {
  TestFolder game("diag");
  // The script asks for the picture again after each one-tick wait, so 100 ticks repeat the
  // refusal many times.
  writeFile(game, "Script/_system.gks", ":loop\nLoadPic 1, \"nosuch\"\nWait 1\nJump \"loop\"\n");
  const std::string cmd = std::string(TARVOSE_TOOL_PATH) + " run " + game.str() + " --ticks 100";
  const ProcessResult out = TESTcapture(cmd);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.out.find("tarvose:"), std::string::npos) << out.out;
  // A second, identical run, this time capturing standard error.
  const std::string err = TESTcapture(cmd, TEST_ERR).out;
  const std::string line = "tarvose: display: picture \"nosuch\" not found\n";
  const size_t first = err.find(line);
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find(line, first + 1), std::string::npos) << err;
}

}  // namespace
