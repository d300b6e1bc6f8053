// Cell script threads: their start, their order in the scheduler, and their stop.
#include <string>
#include <vector>

#include "render_fixture.h"
#include "script/command_api.h"
#include "script/register_file.h"
#include "script/slots.h"
#include "support/diag_capture.h"

namespace {

using namespace rtest;

// Drives compiled scripts through the scheduler and checks which cell threads run, in what order
// and what stays listed. A test allocates its cells, writes labelled script bodies with
// ImageWriter, starts the main script and runs frames. Threads report by changing work[0] of the
// main script's cell, which log() reads, so one number shows both who ran and in what order. The
// list itself is read from Interp, where ThreadList, CallDepths and CallStacks share one index per
// thread. Because this state is global, SetUp resets it before each test.
class CellThreads : public ::testing::Test {
 protected:
  void SetUp() override { resetRender(); }
  // The log every thread below appends its cell number to, as decimal digits.
  static int32_t log() { return SCRcell(CELL_MAIN_SCRIPT)->work[0]; }
};

// A thread that appends digit to the log once a tick, for ever.
void logger(ImageWriter& w, const char* label, int32_t digit) {
  w.label(label);
  // Op 18 multiplies and op 16 adds, so the pair shifts the log one decimal place and puts digit
  // at its end: 38 with digit 5 becomes 385.
  w.stmt("CWrk", {Int(CELL_MAIN_SCRIPT), Int(0), Int(10), Int(18)});
  w.stmt("CWrk", {Int(CELL_MAIN_SCRIPT), Int(0), Int(digit), Int(16)});
  // The wait ends the thread's turn, which limits it to one digit a frame; without it the jump
  // would loop inside a single tick.
  w.stmt("Wait", {Int(1)});
  w.stmt("Jump", {Str(label)});
}

TEST_F(CellThreads, ThreadsRunAfterTheMainScriptInStartOrderAndAStopClosesTheGap) {
  // The cells must exist first, as a thread can't be started on a missing cell. Cell 4 is left out
  // on purpose for the CAChk below.
  for (int n : {3, 5, 8, 9}) SCRallocCell(n);
  ImageWriter w = script();
  // Cells start as 3, 8, 5, 9 rather than in number order, so the log tells start order apart from
  // cell order.
  w.stmt("CAnime", {Int(3), Str("a3")});
  w.stmt("CAnime", {Int(8), Str("a8")});
  w.stmt("CAnime", {Int(5), Str("a5")});
  w.stmt("CAnime", {Int(9), Str("nowhere")});  // listed, never run
  // CAChk reports being listed, not running: cell 9 gives 1 although its label was not found,
  // while cell 4 gives 0.
  w.stmt("CAChk", {Int(60), Int(9)});
  w.stmt("CAChk", {Int(61), Int(4)});
  w.stmt("Wait", {Int(1)});
  // This runs at the start of the second frame. The main script goes before the threads, so cell 8
  // gets no turn in that frame.
  w.stmt("CAStop", {Int(8)});
  w.stmt("Wait", {Int(100000)});
  logger(w, "a3", 3);
  logger(w, "a8", 8);
  logger(w, "a5", 5);
  TESTaddScript("t", w.build());
  ASSERT_TRUE(TESTstartMain("t.gks"));

  SCRrunFrame();
  EXPECT_EQ(log(), 385);
  ASSERT_EQ(Interp.ThreadCount, 4);
  EXPECT_EQ(Interp.ThreadList[3], 9);
  EXPECT_EQ(SCRcell(9)->pc, 0);
  EXPECT_EQ(REGget(60), 1);
  EXPECT_EQ(REGget(61), 0);
  ASSERT_EQ(TESTboxes.size(), 1u);
  EXPECT_EQ(TESTboxes[0], "Label label not found.\n");
  EXPECT_STREQ(SCRcell(8)->scriptName, "t");

  // Cell 5's call stack sits at its list position and moves down with it.
  Interp.CallDepths[2] = 3;
  std::strcpy(Interp.CallStacks[2][0].name, "mark");
  SCRrunFrame();
  // Only 3 and 5 are appended to 385, in that order, which makes 38535.
  EXPECT_EQ(log(), 38535);
  ASSERT_EQ(Interp.ThreadCount, 3);
  EXPECT_EQ(Interp.ThreadList[0], 3);
  EXPECT_EQ(Interp.ThreadList[1], 5);
  EXPECT_EQ(Interp.ThreadList[2], 9);
  // Removing position 1 moves cell 5 from position 2 to 1, and its depth and stack frames must
  // move along or it would return through another thread's stack.
  EXPECT_EQ(Interp.CallDepths[1], 3);
  EXPECT_STREQ(Interp.CallStacks[1][0].name, "mark");
  // The last position is vacated by the shift and must be empty for the next thread that takes it.
  EXPECT_EQ(Interp.CallDepths[3], 0);
  EXPECT_EQ(SCRcell(8)->pc, 0);
  EXPECT_STREQ(SCRcell(8)->scriptName, "");
  EXPECT_NE(SCRcell(9), nullptr);
}

TEST_F(CellThreads, RestartKeepsThePlaceAndEmptiesTheStack) {
  for (int n : {1, 2}) SCRallocCell(n);
  ASSERT_TRUE(CELstartScript(1, "x", 4));
  ASSERT_TRUE(CELstartScript(2, "x", 4));
  // Leftovers are planted at position 0, which belongs to cell 1, so the restart has something to
  // clear.
  Interp.CallDepths[0] = 2;
  Interp.CallStacks[0][1].offset = 77;
  // Cell 1 is already listed, so the start reuses its entry: the count stays 2 and cell 1 still
  // runs before cell 2.
  ASSERT_TRUE(CELstartScript(1, "y", 9));
  EXPECT_EQ(Interp.ThreadCount, 2);
  EXPECT_EQ(Interp.ThreadList[0], 1);
  EXPECT_EQ(Interp.CallDepths[0], 0);
  // The frames are zeroed as well, not just the depth that counts them.
  EXPECT_EQ(Interp.CallStacks[0][1].offset, 0);
  EXPECT_EQ(SCRcellPc(*SCRcell(1)), 9);
  EXPECT_STREQ(SCRcell(1)->scriptName, "y");
  // The main script's cell and missing cells run no thread of their own.
  EXPECT_FALSE(CELstartScript(CELL_MAIN_SCRIPT, "x", 0));
  EXPECT_FALSE(CELstartScript(7, "x", 0));
  EXPECT_EQ(Interp.ThreadCount, 2);
}

TEST_F(CellThreads, AFiftyFirstThreadIsRefusedAndLongNamesAreCut) {
  DiagCapture diag;
  // Cell 50 is allocated too, so its refusal can only come from the full list and not from a
  // missing cell.
  for (int n = 0; n < 51; ++n) SCRallocCell(n);
  for (int n = 0; n < 50; ++n) ASSERT_TRUE(CELstartScript(n, "s", 0));
  EXPECT_FALSE(CELstartScript(50, "s", 0));
  EXPECT_EQ(Interp.ThreadCount, 50);
  EXPECT_STREQ(SCRcell(50)->scriptName, "");
  ASSERT_EQ(diag.lines.size(), 1u);
  EXPECT_NE(diag.lines[0].find("cell 50"), std::string::npos);
  // A listed cell may still restart.
  EXPECT_TRUE(CELstartScript(7, "a234567890123456789012345678901234567890", 0));
  // The name keeps 31 bytes of the 40 given.
  EXPECT_STREQ(SCRcell(7)->scriptName, "a234567890123456789012345678901");
  // A double-byte character that would not fit whole is left out.
  const std::string sjis = std::string(30, 'b') + "\x83\x41";
  EXPECT_TRUE(CELstartScript(8, sjis.c_str(), 0));
  // The 30 letters and the two-byte character make 32 bytes, one more than fits. Its first byte
  // alone would fit as byte 31, but half a character is not kept.
  EXPECT_EQ(std::string(SCRcell(8)->scriptName), std::string(30, 'b'));
}

// Names the script layer was asked to load.
std::vector<std::string> requested;
ScriptImageReader served = nullptr;
// The name is noted before the real reader is called, so lookups that fail are recorded as well.
int recordingReader(const char* name, std::vector<uint8_t>& out) {
  requested.emplace_back(name);
  return served(name, out);
}

TEST_F(CellThreads, ExtAnimeFindsTheScriptByItsSourceNameAndIsSilentWhenMissing) {
  SCRallocCell(4);
  ImageWriter anim;
  anim.label("go");
  anim.stmt("CWrk", {Int(CELL_MAIN_SCRIPT), Int(0), Int(7), Int(0)});
  anim.stmt("Wait", {Int(100000)});
  for (const char* name : {"anim", "anim1", "anim2"}) TESTaddScript(name, anim.build());
  served = ScriptSlots.ReadImage;
  // The hook is global. It is put back right after the run, ahead of the first ASSERT, because a
  // failing ASSERT leaves the test at once.
  ScriptSlots.ReadImage = recordingReader;
  requested.clear();

  ImageWriter w = script();
  w.stmt("CExtAnime", {Int(4), Str("missing"), Str("go")});
  w.stmt("CExtAnime", {Int(4), Str("anim"), Str("nolabel")});
  // Placed after both failed starts, so 0 shows that neither a missing script nor a missing label
  // lists the cell, unlike CAnime with a missing label.
  w.stmt("CAChk", {Int(62), Int(4)});
  // The requested name becomes Sub\anim1.gks: the slash is turned and the extension replaced.
  w.stmt("CExtAnime", {Int(4), Str("Sub/anim1.gkx"), Str("go")});
  // The dot belongs to the directory, so it is not taken for an extension and .gks is appended to
  // the whole name.
  w.stmt("CExtAnime", {Int(4), Str("dir.x\\anim2"), Str("go")});
  runStatements(w);
  ScriptSlots.ReadImage = served;
  EXPECT_TRUE(TESTboxes.empty());
  EXPECT_EQ(REGget(62), 0);
  EXPECT_EQ(log(), 7);
  // The last two starts both name cell 4, and the second replaces the first instead of adding a
  // thread.
  ASSERT_EQ(Interp.ThreadCount, 1);
  EXPECT_STREQ(SCRcell(4)->scriptName, "dir.x\\anim2.gks");
  bool sub = false, dotted = false;
  for (const std::string& r : requested) {
    sub = sub || r == "Sub\\anim1.gks";
    dotted = dotted || r == "dir.x\\anim2.gks";
  }
  EXPECT_TRUE(sub);
  EXPECT_TRUE(dotted);
}

TEST_F(CellThreads, StopAndInitEndTheRunningCellThreadOnlyWhenItIsAmongThem) {
  struct Case {
    const char* command;
    std::vector<ImageOperand> operands;
    bool ends;       // the thread in cell 2 ends
    int32_t listed;  // threads left
  };
  // With a second operand of 1, CAStop also ends the running thread, but only if that thread is
  // among those stopped. Without it the thread leaves the list yet finishes its tick.
  const Case cases[] = {
      {"CAStop", {Int(-1), Int(1)}, true, 0},
      {"CAStop", {Int(-1)}, false, 0},
      {"CAStop", {Int(2), Int(1)}, true, 1},
      {"CAStop", {Int(1), Int(1)}, false, 1},
      {"CInit", {}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    resetRender();
    for (int n : {1, 2}) SCRallocCell(n);
    ImageWriter v = script();
    v.stmt("CAnime", {Int(1), Str("idle")});
    v.stmt("CAnime", {Int(2), Str("act")});
    v.stmt("Wait", {Int(100000)});
    v.label("idle").stmt("Wait", {Int(100000)});
    v.label("act").stmt(c.command, c.operands);
    // Reached only if the command above did not end the thread, so the log holds 1 for a survivor
    // and 0 otherwise.
    v.stmt("CWrk", {Int(CELL_MAIN_SCRIPT), Int(0), Int(1), Int(0)});
    v.stmt("Wait", {Int(100000)});
    TESTaddScript("t", v.build());
    ASSERT_TRUE(TESTstartMain("t.gks"));
    SCRrunFrame();
    EXPECT_EQ(log(), c.ends ? 0 : 1);
    EXPECT_EQ(Interp.ThreadCount, c.listed);
  }
  // From the main script every thread stops and the main script goes on.
  resetRender();
  SCRallocCell(1);
  ImageWriter w = script();
  w.stmt("CAnime", {Int(1), Str("idle")});
  w.stmt("CAStop", {Int(-1), Int(1)});
  // These three checks come after the stop, so their results also prove that the main script went
  // on. CChk gives the running cell for -1, the number itself for an existing cell and -1 for a
  // missing one.
  w.stmt("CChk", {Int(63), Int(-1)});
  w.stmt("CChk", {Int(64), Int(1)});
  w.stmt("CChk", {Int(65), Int(6)});
  w.stmt("Wait", {Int(100000)});
  w.label("idle").stmt("Wait", {Int(100000)});
  runStatements(w);
  EXPECT_EQ(Interp.ThreadCount, 0);
  EXPECT_EQ(REGget(63), CELL_MAIN_SCRIPT);
  EXPECT_EQ(REGget(64), 1);
  EXPECT_EQ(REGget(65), -1);
}

TEST_F(CellThreads, AThreadThatStopsOrRestartsItselfLeavesTheOthersTheirTurn) {
  for (int n : {1, 2, 3}) SCRallocCell(n);
  ImageWriter w = script();
  w.stmt("CAnime", {Int(1), Str("quit")});
  w.stmt("CAnime", {Int(2), Str("again")});
  w.stmt("CAnime", {Int(3), Str("next")});
  w.stmt("Wait", {Int(100000)});
  // Stops its own thread without ending it: the statements of this tick still run.
  w.label("quit");
  w.stmt("CAStop", {Int(1)});
  // Each thread adds to its own decimal place: 1, 20 and 300 make 321. A statement that should
  // have been skipped would add 1000.
  w.stmt("CWrk", {Int(CELL_MAIN_SCRIPT), Int(0), Int(1), Int(16)});
  w.stmt("Wait", {Int(100000)});
  // Restarts itself at another label: it goes on there at once.
  w.label("again");
  w.stmt("CAnime", {Int(2), Str("other")});
  w.stmt("CWrk", {Int(CELL_MAIN_SCRIPT), Int(0), Int(1000), Int(16)});
  w.label("other");
  w.stmt("CWrk", {Int(CELL_MAIN_SCRIPT), Int(0), Int(20), Int(16)});
  // The label does not exist, so the thread stays listed with pc 0 and the addition below is not
  // reached.
  w.stmt("CAnime", {Int(2), Str("gone")});
  w.stmt("CWrk", {Int(CELL_MAIN_SCRIPT), Int(0), Int(1000), Int(16)});
  w.label("next");
  w.stmt("CWrk", {Int(CELL_MAIN_SCRIPT), Int(0), Int(300), Int(16)});
  w.stmt("Wait", {Int(100000)});
  TESTaddScript("t", w.build());
  ASSERT_TRUE(TESTstartMain("t.gks"));
  SCRrunFrame();
  EXPECT_EQ(log(), 321);
  ASSERT_EQ(Interp.ThreadCount, 2);
  // Cell 1 left during its own turn and cell 2 moved up to position 0; cell 3 must still get its
  // turn in that frame.
  EXPECT_EQ(Interp.ThreadList[0], 2);
  EXPECT_EQ(SCRcell(1)->pc, 0);
  EXPECT_EQ(SCRcell(2)->pc, 0);  // restarted at a missing label: listed, not run
  SCRrunFrame();
  EXPECT_EQ(log(), 321);
}

}  // namespace
