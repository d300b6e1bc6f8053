// Images, slots, cells, operands, the step loop and the flow commands, on images built here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "script/register_file.h"
#include "script/command_table.h"
#include "script/compiler.h"
#include "script/flow.h"
#include "script/interpreter.h"
#include "script/slots.h"
#include "support/script_image.h"

namespace {

class Engine : public ::testing::Test {
 protected:
  void SetUp() override { TESTstartScripts(); }
};

std::vector<uint8_t> simple() {
  ImageWriter w;
  w.label("start").stmt("RegSet", {Int(1), Int(2)});
  return w.build();
}

TEST_F(Engine, DamagedImagesAreRefused) {
  const std::vector<uint8_t> good = simple();
  ScriptSlot s;
  ASSERT_TRUE(SCRparseImage(s, good.data(), good.size()));
  struct Damage {
    const char* what;
    size_t at;
    uint32_t value;
  };
  const Damage cases[] = {
      {"magic", 0, 0x31585347 + 1}, {"signature", 4, 0x0AEE018F},     {"pool past end", 12, 0x10000},
      {"labels odd size", 20, 15},  {"code past end", 36, 0x7FFFFFF8}, {"code offset in header", 32, 8},
      {"wrapping offset", 32, 0xFFFFFFF8},
  };
  for (const Damage& d : cases) {
    std::vector<uint8_t> bad = good;
    TESTput32(bad, d.at, d.value);
    EXPECT_FALSE(SCRparseImage(s, bad.data(), bad.size())) << d.what;
  }
  EXPECT_FALSE(SCRparseImage(s, good.data(), 39));
  // Contents: a command index out of the table, a label outside the code, a pool offset past the pool.
  ImageWriter badIndex;
  badIndex.raw(Instruction{0, 0, 398, 0});
  std::vector<uint8_t> img = badIndex.build();
  EXPECT_FALSE(SCRparseImage(s, img.data(), img.size()));
  ImageWriter badArgs;
  badArgs.raw(Instruction{0, -1, 306, 0});
  img = badArgs.build();
  EXPECT_FALSE(SCRparseImage(s, img.data(), img.size()));
  ImageWriter badPool;
  badPool.raw(Instruction{INS_POOL, 0, OPND_STR, 4096}).raw(Instruction{0, 1, 101, 0});
  img = badPool.build();
  EXPECT_FALSE(SCRparseImage(s, img.data(), img.size()));
  ImageWriter badLabel;
  badLabel.label("x").stmt("ClrRet");
  img = badLabel.build();
  TESTput32(img, 40 + 8 + 12, 64);  // the label's target past the 16-byte code
  EXPECT_FALSE(SCRparseImage(s, img.data(), img.size()));
  ImageWriter badBlock;
  badBlock.stmt("ClrRet").block(0, BLK_IF2, 3);
  img = badBlock.build();
  EXPECT_FALSE(SCRparseImage(s, img.data(), img.size()));
}

TEST_F(Engine, NoImageMeansNoScript) {
  EXPECT_EQ(SCRload(-1, "missing.gks"), 0);
  EXPECT_TRUE(ScriptSlots.CachedScriptSlots[1].isFree());
  EXPECT_EQ(ScriptSlots.ScriptSlotLru[0], 0);
  EXPECT_FALSE(TESTstartMain("missing.gks"));
}

TEST_F(Engine, SameNameSameSlotAndLeastRecentlyClaimedIsEvicted) {
  TESTaddScript("_system", simple());
  const int32_t a = SCRload(-1, "_system.gks");
  EXPECT_EQ(a, -1);
  EXPECT_EQ(SCRload(-1, "_system"), a);
  EXPECT_EQ(SCRload(-1, "_SYSTEM.GKS"), a);
  EXPECT_EQ(SCRfindLoaded(-1, "_system.gkx"), a);
  for (int i = 2; i <= 63; ++i) {
    TESTaddScript("s" + std::to_string(i), simple());
    EXPECT_EQ(SCRload(-1, ("s" + std::to_string(i) + ".gks").c_str()), -i);
  }
  // _system is the main script: it is never evicted; the oldest other slot (s2) goes.
  ASSERT_TRUE(TESTstartMain("_system.gks"));
  TESTaddScript("late", simple());
  EXPECT_EQ(SCRload(-1, "late.gks"), -2);
  EXPECT_EQ(SCRfindLoaded(-1, "s2"), 0);
  EXPECT_EQ(ScriptSlots.ScriptSlotLru[0], 2);
  EXPECT_EQ(SCRfindLoaded(-1, "_system"), -1);
  EXPECT_EQ(SCRload(32, "late.gks"), 0);
  EXPECT_EQ(SCRload(5, "late.gks"), 5);
}

TEST_F(Engine, LabelsFirstThenAnySpelling) {
  ImageWriter w;
  w.stmt("ClrRet").label("Here").stmt("ClrRet").label("here").stmt("ClrRet").label("Only");
  TESTaddScript("l", w.build());
  const int32_t slot = SCRload(-1, "l.gks");
  EXPECT_EQ(SCRfindLabel(slot, nullptr, 0), 2);
  EXPECT_EQ(SCRfindLabel(slot, "Here", 0), 2);
  EXPECT_EQ(SCRfindLabel(slot, "here", 0), 4);
  EXPECT_EQ(SCRfindLabel(slot, "ONLY", 0), 6);  // at the code end
  EXPECT_EQ(SCRfindLabel(slot, "none", 1), -1);
  EXPECT_EQ(SCRfindLabel(40, "none", 1), -1);
  ASSERT_EQ(TESTboxes.size(), 2u);
  EXPECT_EQ(TESTboxes[0], "Label label not found.\n");
  EXPECT_EQ(TESTboxes[1], "Label src_buf not found.\n");
  ImageWriter empty;
  empty.stmt("ClrRet");
  TESTaddScript("e", empty.build());
  EXPECT_EQ(SCRfindLabel(SCRload(-1, "e.gks"), nullptr, 0), 0);
}

TEST_F(Engine, CellDefaultsAndStopScript) {
  Cell* c = SCRallocCell(7);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->target, 1001);
  EXPECT_EQ(c->groupBits, 0xFFFFFFFFu);
  EXPECT_EQ(c->drawFlags, 0x10003u);
  EXPECT_EQ(c->scaleY, 1.0f);
  EXPECT_EQ(c->alpha, 255);
  EXPECT_EQ(c->colourKey, COLORKEY_NONE);
  EXPECT_EQ(c->visible, 0);
  EXPECT_EQ(offsetof(Cell, scriptName), 156u);
  EXPECT_EQ(offsetof(Cell, follow), 244u);
  EXPECT_EQ(SCRallocCell(1501), nullptr);
  for (int32_t id : {7, 8, 9}) {
    SCRallocCell(id);
    Interp.ThreadList[Interp.ThreadCount++] = id;
  }
  Interp.CallDepths[2] = 4;
  SCRcell(8)->pc = 5;
  SCRallocCell(8);  // a fresh cell 8: its thread is stopped first
  EXPECT_EQ(Interp.ThreadCount, 2);
  EXPECT_EQ(Interp.ThreadList[1], 9);
  EXPECT_EQ(Interp.CallDepths[1], 4);  // cell 9's stack moved down with it
  EXPECT_EQ(SCRcell(8)->pc, 0);
  CELstopScript(-1);
  EXPECT_EQ(Interp.ThreadCount, 0);
}

TEST_F(Engine, OperandsByType) {
  REGset(100, 0x636261);  // "abc"
  REGset(5, 100);
  Interp.ThreadLocals[CELL_MAIN_SCRIPT][2] = 100;
  float f = -2.7f;
  int32_t fb;
  std::memcpy(&fb, &f, 4);
  const Instruction ops[] = {{0, 0, OPND_INT, 9},   {0, 0, OPND_FLOAT, fb}, {0, 0, OPND_REG, 5},
                             {0, 0, OPND_LOCAL, 2}, {0, 0, OPND_REG, 9999}, {0, 0, OPND_INT, 100},
                             {0, 0, OPND_REG, 5},   {0, 0, OPND_LOCAL, 2}};
  for (const Instruction& i : ops) SCRevalPush(i);
  EvalStack.count = 0;
  ArgCursor c{0, 8};
  int32_t v[5] = {-1, -1, -1, -1, -1};
  for (int32_t& x : v) SCRreadArg(&c, x);
  EXPECT_EQ(v[0], 9);
  EXPECT_EQ(v[1], -2);
  EXPECT_EQ(v[2], 100);
  EXPECT_EQ(v[3], 100);
  EXPECT_EQ(v[4], -1);  // outside the table: the default stays
  char t[3][16];
  for (auto& b : t) SCRreadArg(&c, SCRtext(b));
  EXPECT_STREQ(t[0], "abc");
  EXPECT_STREQ(t[1], "abc");
  EXPECT_STREQ(t[2], "abc");
  int32_t keep = 42;
  SCRreadArg(&c, keep);  // used up
  EXPECT_EQ(keep, 42);
}

TEST_F(Engine, StepEndsAtTheCodeEndAndTheMainThreadEndsTheGame) {
  ImageWriter w;
  w.label("a").stmt("RegSet", {Int(10), Int(1)}).stmt("RegSet", {Int(11), Int(2)});
  TESTaddScript("m", w.build());
  ASSERT_TRUE(TESTstartMain("m.gks"));
  EXPECT_EQ(SCRrunFrame(), 1);
  EXPECT_EQ(REGget(10), 1);
  EXPECT_EQ(REGget(11), 2);
  EXPECT_EQ(EvalStack.count, 0);
}

// A loop without Wait runs for ever by design; a step budget makes the step yield instead, and
// the loop goes on where it stopped in the next step.
TEST_F(Engine, AStepBudgetYieldsALoopWithoutWait) {
  const char* const text = ":loop\n@1 = @1 + 1\nJump \"loop\"\n";
  std::vector<CompileError> errors;
  TESTaddScript("m", SCRcompileSource(text, std::strlen(text), &errors));
  ASSERT_TRUE(errors.empty()) << SCRerrorLine(errors[0]);
  ASSERT_TRUE(TESTstartMain("m.gks"));
  Interp.StepBudget = 100;
  EXPECT_EQ(SCRrunFrame(), 0);
  EXPECT_EQ(REGget(1), 25);  // four commands a pass: two statements and their terminators
  EXPECT_EQ(SCRrunFrame(), 0);
  EXPECT_EQ(REGget(1), 50);
}

// A listed thread that runs off its code leaves the list; the one behind it still runs.
TEST_F(Engine, ListedThreadsRunInOrderAndEndCleanly) {
  ImageWriter mainScript;
  mainScript.label("loop").stmt("CallPop", {Int(0)}).stmt("Wait", {Int(16)});
  ImageWriter t1, t2;
  t1.label("a").stmt("RegSet", {Int(20), Int(1)});
  t2.label("b").stmt("RegSet", {Int(21), Int(2)});
  TESTaddScript("main", mainScript.build());
  TESTaddScript("t1", t1.build());
  TESTaddScript("t2", t2.build());
  ASSERT_TRUE(TESTstartMain("main.gks"));
  for (int32_t id : {3, 4}) {
    Cell* c = SCRallocCell(id);
    const int32_t slot = SCRload(-1, id == 3 ? "t1.gks" : "t2.gks");
    c->scriptSlot = slot;
    SCRsetCellPc(*c, 0);
    Interp.ThreadList[Interp.ThreadCount++] = id;
  }
  // The main script runs off its end too (Wait does not yield yet), which ends the game
  // only after the main step; so check the threads through a main script that loops.
  SCRcell(CELL_MAIN_SCRIPT)->pc = 0;
  Interp.CurThreadId = 3;
  Interp.CurThreadCell = SCRcell(3);
  Interp.CurScriptSlot = SCRcell(3)->scriptSlot;
  uint32_t flags = 0;
  SCRstep(0, &flags);
  EXPECT_EQ(flags, STEP_THREAD_END);
  EXPECT_EQ(REGget(20), 1);
  ASSERT_EQ(Interp.ThreadCount, 1);
  EXPECT_EQ(Interp.ThreadList[0], 4);
}

TEST_F(Engine, CallsReturnsAndStackLimits) {
  ImageWriter w;
  w.label("main").stmt("Call", {Str("sub")}).stmt("RegSet", {Int(30), Int(2)}).stmt("ExtCall", {Str("other"), Str("entry")});
  w.stmt("RegSet", {Int(32), Int(4)}).stmt("Return");
  w.label("sub").stmt("RegSet", {Int(31), Int(1)}).stmt("Return");
  ImageWriter other;
  other.label("entry").stmt("RegSet", {Int(33), Int(3)}).stmt("Return");
  TESTaddScript("calls", w.build());
  TESTaddScript("other", other.build());
  ASSERT_TRUE(TESTstartMain("calls.gks"));
  EXPECT_EQ(SCRrunFrame(), 1);  // the final Return finds an empty stack
  EXPECT_EQ(REGget(31), 1);
  EXPECT_EQ(REGget(30), 2);
  EXPECT_EQ(REGget(33), 3);
  EXPECT_EQ(REGget(32), 4);
  ASSERT_EQ(TESTboxes.size(), 1u);
  EXPECT_EQ(TESTboxes[0], "Call stack under.\n");
  EXPECT_EQ(Interp.CallDepths[CALLSTACK_MAIN], 0);

  TESTboxes.clear();
  ImageWriter deep;
  deep.label("again").stmt("Call", {Str("again")});
  TESTaddScript("deep", deep.build());
  ASSERT_TRUE(TESTstartMain("deep.gks"));
  EXPECT_EQ(SCRrunFrame(), 1);
  EXPECT_EQ(Interp.CallDepths[CALLSTACK_MAIN], 32);
  ASSERT_EQ(TESTboxes.size(), 1u);
  EXPECT_EQ(TESTboxes[0], "Call stack over.\n");
}

TEST_F(Engine, CallSubCopiesArgumentsAndCallPopReports) {
  ImageWriter w;
  w.label("m").stmt("CallSub", {Str("s"), Int(2200), Int(5), Int(6)});
  w.label("s").stmt("CallPop", {Int(2), Int(10), Int(20), Int(12)});
  TESTaddScript("cs", w.build());
  ASSERT_TRUE(TESTstartMain("cs.gks"));
  SCRrunFrame();
  EXPECT_EQ(REGget(2200), 5);
  EXPECT_EQ(REGget(2201), 6);
  EXPECT_EQ(REGget(10), 0);
  char name[32];
  REGreadText(20, name, sizeof name);
  EXPECT_STREQ(name, "cs.gks");
  EXPECT_EQ(REGget(12), 5 * 8);  // the ";" after the CallSub command
}

TEST_F(Engine, AReloadUnderAnotherCaseKeepsTheFirstSpelling) {
  ImageWriter m;
  m.label("m").stmt("ExtCall", {Str("sub"), Str("a")}).stmt("Wait", {Int(1000)});
  ImageWriter sub;
  sub.label("a").stmt("ExtCall", {Str("SUB"), Str("b")});
  sub.label("b").stmt("GetLabel", {Str("b"), Int(100), Int(110)}).stmt("CallSub", {Str("c")});
  sub.label("c").stmt("CallPop", {Int(-1), Int(120), Int(130), Int(140)}).stmt("Wait", {Int(1000)});
  TESTaddScript("m", m.build());
  TESTaddScript("sub", sub.build());
  ASSERT_TRUE(TESTstartMain("m.gks"));
  SCRrunFrame();
  char name[32];
  REGreadText(100, name, sizeof name);
  EXPECT_STREQ(name, "sub.gks");  // GetLabel
  EXPECT_EQ(REGget(120), 3);
  REGreadText(130, name, sizeof name);
  EXPECT_STREQ(name, "sub.gks");  // the frame of the CallSub made after the reload
  EXPECT_STREQ(SCRcell(CELL_MAIN_SCRIPT)->scriptName, "sub");
}

TEST_F(Engine, MissingLabelDropsTheJump) {
  ImageWriter w;
  w.label("m").stmt("Jump", {Str("nowhere")}).stmt("RegSet", {Int(40), Int(1)});
  w.stmt("ExtJump", {Str("nofile.gks"), Str("x")}).stmt("RegSet", {Int(41), Int(1)});
  TESTaddScript("j", w.build());
  ASSERT_TRUE(TESTstartMain("j.gks"));
  SCRrunFrame();
  EXPECT_EQ(REGget(40), 1);
  EXPECT_EQ(REGget(41), 1);
  ASSERT_EQ(TESTboxes.size(), 2u);
  EXPECT_EQ(TESTboxes[0], "Label label not found.\n");
  EXPECT_EQ(TESTboxes[1], "ExtLabel file not found.\n");
}

// "t" two statements on in the first image, right behind the Jump in the second: a target kept
// from the first would land on RegSet 63 and skip RegSet 62. The scripts start at label start.
ImageWriter jumpOverOne(const char* start) {
  ImageWriter w;
  w.label(start);
  return w.stmt("Jump", {Str("t")}).stmt("RegSet", {Int(60), Int(1)}).label("t").stmt("RegSet", {Int(61), Int(1)});
}
ImageWriter jumpOverNone(const char* start) {
  ImageWriter w;
  w.label(start);
  w.stmt("Jump", {Str("t")}).label("t").stmt("RegSet", {Int(62), Int(1)});
  return w.stmt("RegSet", {Int(63), Int(1)}).stmt("RegSet", {Int(64), Int(1)});
}

void expectLandedBehindTheJump() {
  EXPECT_EQ(REGget(60), 0);
  EXPECT_EQ(REGget(61), 0);
  EXPECT_EQ(REGget(62), 1);
  EXPECT_EQ(REGget(63), 1);
}

TEST_F(Engine, AJumpTargetIsResolvedAgainAfterItsScriptIsReloaded) {
  TESTaddScript("jr", jumpOverOne("s").build());
  ASSERT_TRUE(TESTstartMain("jr.gks"));
  const int32_t slot = SCRcell(CELL_MAIN_SCRIPT)->scriptSlot;
  SCRrunFrame();
  ASSERT_EQ(REGget(60), 0);
  ASSERT_EQ(REGget(61), 1);
  REGset(61, 0);
  SCRfreeSlot(slot);
  TESTaddScript("jr", jumpOverNone("s").build());
  ASSERT_TRUE(TESTstartMain("jr.gks"));
  ASSERT_EQ(SCRcell(CELL_MAIN_SCRIPT)->scriptSlot, slot);
  SCRrunFrame();
  expectLandedBehindTheJump();
  EXPECT_STREQ(SCRcell(CELL_MAIN_SCRIPT)->scriptName, "jr");
}

TEST_F(Engine, AJumpCopiesTheScriptNameOverWhateverTheCellHolds) {
  TESTaddScript("jr", jumpOverNone("s").build());
  // Only the bytes up to the name's end are written: what lies past it stays.
  struct Case {
    const char* held;
    size_t size;
    const char* tail;
  };
  const Case cases[] = {{"jr", 3, ""}, {"other", 6, "er"}, {"jrjrjr", 7, "rjr"}, {"j", 2, ""},
                        {"jr\0x", 5, "x"}, {"", 1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    ASSERT_TRUE(TESTstartMain("jr.gks"));
    Cell* main = SCRcell(CELL_MAIN_SCRIPT);
    std::memset(main->scriptName, 0, sizeof main->scriptName);
    std::memcpy(main->scriptName, c.held, c.size);
    SCRrunFrame();
    main = SCRcell(CELL_MAIN_SCRIPT);
    EXPECT_STREQ(main->scriptName, "jr");
    EXPECT_STREQ(main->scriptName + 3, c.tail);
  }
  // A name longer than the cell's field: the cell holds its first 31 bytes and the terminator,
  // also when the field already holds the name's first 32 bytes.
  const std::string longName = "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq";
  TESTaddScript(longName, jumpOverNone("s").build());
  ASSERT_TRUE(TESTstartMain("qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq.gks"));
  Cell* main = SCRcell(CELL_MAIN_SCRIPT);
  std::memset(main->scriptName, 'q', sizeof main->scriptName);
  SCRrunFrame();
  EXPECT_EQ(std::string(SCRcell(CELL_MAIN_SCRIPT)->scriptName), longName.substr(0, 31));
}

TEST_F(Engine, AJumpTargetIsNotCarriedAcrossConnect) {
  // The Jump of both scripts is the same instruction at the same place, its label the same text.
  ImageWriter first = jumpOverOne("s");
  first.stmt("Connect", {Str("jc2")});
  TESTaddScript("jc1", first.build());
  TESTaddScript("jc2", jumpOverNone("s").build());
  ASSERT_TRUE(TESTstartMain("jc1.gks"));
  SCRrunFrame();
  EXPECT_EQ(REGget(61), 1);
  REGset(61, 0);
  expectLandedBehindTheJump();
  EXPECT_STREQ(SCRcell(CELL_MAIN_SCRIPT)->scriptName, "jc2");
  // Connected again, the script already loaded keeps reaching its own label.
  for (int r : {61, 62, 63}) REGset(r, 0);
  SCRsetCellPc(*SCRcell(CELL_MAIN_SCRIPT), 0);
  SCRrunFrame();
  expectLandedBehindTheJump();
}

TEST_F(Engine, JumpsThroughRegisterTextFollowTheText) {
  ImageWriter w;
  w.stmt("Jump", {Int(70)}).label("a").stmt("RegSet", {Int(71), Int(1)}).label("b").stmt("RegSet", {Int(72), Int(1)});
  TESTaddScript("jt", w.build());
  ASSERT_TRUE(TESTstartMain("jt.gks"));
  for (const char* label : {"b", "a", "b"}) {
    REGwriteText(70, label);
    REGset(71, 0);
    REGset(72, 0);
    SCRsetCellPc(*SCRcell(CELL_MAIN_SCRIPT), 0);
    SCRrunFrame();
    EXPECT_EQ(REGget(71), label[0] == 'a' ? 1 : 0) << label;
    EXPECT_EQ(REGget(72), 1) << label;
  }
}

TEST_F(Engine, AMissingLabelIsReportedOnEveryPass) {
  struct Case {
    const char* command;
    std::initializer_list<ImageOperand> operands;
  };
  const Case cases[] = {{"Jump", {Str("nowhere")}}, {"Loop", {Int(3), Str("nowhere")}}};
  for (const Case& c : cases) {
    TESTstartScripts();
    ImageWriter w;
    w.label("m").stmt(c.command, c.operands).stmt("RegSet", {Int(40), Int(1)});
    TESTaddScript("jm", w.build());
    ASSERT_TRUE(TESTstartMain("jm.gks"));
    for (int pass = 1; pass <= 3; ++pass) {
      REGset(40, 0);
      SCRsetCellPc(*SCRcell(CELL_MAIN_SCRIPT), 0);
      SCRrunFrame();
      EXPECT_EQ(REGget(40), 1) << c.command;
      ASSERT_EQ(TESTboxes.size(), static_cast<size_t>(pass)) << c.command;
      EXPECT_EQ(TESTboxes.back(), "Label label not found.\n") << c.command;
    }
  }
}

TEST_F(Engine, ForceJumpFiresFromTheScheduler) {
  ImageWriter w;
  w.label("m").stmt("ForceJump", {Int(1), Int(0), Int(7), Str("fj.gks"), Str("there"), Int(0x10)});
  w.stmt("ForceJump", {Int(0), Int(0)}).stmt("ClrRet").stmt("Wait", {Int(1)});
  w.label("there").stmt("RegSet", {Int(50), Int(9)});
  TESTaddScript("fj", w.build());
  ASSERT_TRUE(TESTstartMain("fj.gks"));
  SCRrunFrame();  // defines and triggers; the main script then runs off its end
  EXPECT_EQ(Interp.ForceJumpSlots[0].thread, CELL_MAIN_SCRIPT);
  EXPECT_EQ(::Engine.TriggerFlags, 0x10u);
  ::Engine.TriggerFlags |= TRIGGER_LOAD_PENDING;
  Interp.ForceJumpSlots[0].mask = 0x10;
  // The pending load (a stand-in) is performed first, then the jump fires.
  SCRrunFrame();
  EXPECT_EQ(::Engine.TriggerFlags, 0u);
  EXPECT_EQ(REGget(50), 9);
}

TEST_F(Engine, ReserveJumpSlots) {
  ImageWriter w;
  w.label("m").stmt("ReserveJump", {Int(1), Int(-1), Str(""), Str("lbl")});
  TESTaddScript("rj", w.build());
  ASSERT_TRUE(TESTstartMain("rj.gks"));
  std::strcpy(Interp.CurScriptName, "rj.gks");
  SCRrunFrame();
  EXPECT_EQ(Interp.ReserveJumpSlots[0].kind, 1);
  EXPECT_EQ(Interp.ReserveJumpSlots[0].thread, CELL_MAIN_SCRIPT);
  EXPECT_STREQ(Interp.ReserveJumpSlots[0].file, "rj.gks");
  EXPECT_STREQ(Interp.ReserveJumpSlots[0].label, "lbl");
}

}  // namespace
