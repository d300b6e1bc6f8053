// The page state: what a page start writes where, the round trip through a slot save, the
// refusals of bad saves before anything changes, the history and its replay, and the ring.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game_folder.h"
#include "gamestate/cell_menu.h"
#include "gamestate/history.h"
#include "gamestate/page_restore.h"
#include "gamestate/page_state.h"
#include "gamestate/saves.h"
#include "host/bytes.h"
#include "platform/display/surface.h"
#include "script/input_state.h"
#include "platform/display/blend_load.h"
#include "render/compositor.h"
#include "render/surface_commands.h"
#include "render/kernels/effect_records.h"
#include "script/engine_flags.h"
#include "script/interpreter.h"
#include "script/slots.h"
#include "simulation/event_queues.h"
#include "support/diag_capture.h"
#include "support/pictures.h"
#include "support/script_image.h"
#include "text/msg_commands.h"
#include "text/msg_keys.h"
#include "text/msg_window.h"
#include "text/page_read.h"
#include "text/characters.h"

namespace {

// Keys are the registry index plus one, which leaves 0 to mean no script. The fixture registers
// the story at index 0.
constexpr int32_t kStoryKey = 1;  // stored key of "story.gks"

// Looks for a part of a line, so a test can name just the words that matter and stay independent
// of the rest of the message.
bool mentions(const DiagCapture& d, const std::string& text) {
  for (const std::string& l : d.lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

class PageStateTest : public GameFolder {
 protected:
  // The story is registered at index 0 in every test of this fixture; kStoryKey and the page index
  // entries depend on that.
  void SetUp() override {
    GameFolder::SetUp();
    TESTstartScripts();
    FREGcmdFileSet(0, "story.gks", {}, {});
  }
  // The story: each page start is followed by a long wait, so one frame runs one page start.
  // A loaded script is not read again: a second story of a test takes another name.
  void addStory(std::initializer_list<std::pair<int32_t, int32_t>> pages, const std::string& name = "story") {
    // A page takes five instructions: two operands and IPageStart, then one operand and Wait. The
    // second page of a story therefore starts at instruction 5, byte 40. A failed ASSERT leaves
    // only this helper, not the test that called it.
    ImageWriter w;
    for (auto [page, flags] : pages) w.stmt("IPageStart", {Int(page), Int(flags)}).stmt("Wait", {Int(1000)});
    TESTaddScript(name, w.build());
    ASSERT_TRUE(TESTstartMain(name + ".gks"));
    const ScriptSlot* s = SCRslot(SCRcell(CELL_MAIN_SCRIPT)->scriptSlot);
    // The index is filled from the compiled code in the slot, so the script has to be loaded
    // first.
    PAGEindexCode(kStoryKey, reinterpret_cast<const uint8_t*>(s->code.data()),
                  static_cast<uint32_t>(s->code.size() * sizeof(Instruction)));
    // Tests that loop over cases add "story" again with other flags, while the loaded code keeps
    // the operands of the first one. Writing the flags into the index makes the page start see
    // those of the current case.
    for (auto [page, flags] : pages) PageIndex.PageFlags[page] = flags;
  }
  const uint8_t* block() const { return reinterpret_cast<const uint8_t*>(&PageBlock); }
};

// Checks the page state as raw bytes, since its layout is also that of the save file. Everything
// is set before the one frame that runs the page start, so each value must have been copied by it.
TEST_F(PageStateTest, APageStartWritesEveryFieldAtItsOffset) {
  addStory({{10, 0}});
  REGset(0, 0x11223344);
  REGset(1999, 77);
  // Register 2000 would land at 0x34788 + 8000 = 0x366C8, where the event queues begin. The table
  // expects 0 there, so copying one register too many fails.
  REGset(2000, 88);  // beyond the saved registers
  Text.PageKind = 3;
  Text.MsgWindowTable[1].cursorX = 0x5A5A;
  MsgHide.MsgHideCount = 2;
  Compositor.OverlayMerge = 9;
  Text.RestoreWord = 6;
  RSTcmdChrSet(20);
  Cell* c = SCRallocCell(20);
  c->x = 31;
  c->effectHandle = EFPacquire(20);
  EFPrecord(c->effectHandle)->params[4] = 44;
  SCRrunFrame();

  const uint8_t* b = block();
  // An entry holds the page number in its low bits and the page kind in the top four: page 10 of
  // kind 3 is 0x3000000A.
  const int32_t entry = 10 | (3 << 28);
  struct Field {
    uint32_t offset;
    int32_t value;
  };
  // The offsets can be checked against each other. A call frame is a 32-byte name and a 4-byte
  // offset, and a stack has 32 frames; the main stack is number 50. So 51 stacks take 51 * 32 * 36
  // = 58752 bytes from 0x2613C and end at 0x346BC, where the depths start; 51 depths of 4 bytes
  // end at 0x34788, where the registers start. A cell entry is 328 bytes, with its effect record
  // at 248.
  const Field fields[] = {
      {0x21314, 1},                              // history count
      {0x08C74, entry},                          // its first entry
      {0x1C4F4, 0xFF},                           // with no choice (a byte; the next three are 0)
      {0x21318, 0},                              // the page start's offset in its script
      {0x2131C, 3},                              // the page kind
      {0x21320, entry},                          // the current page entry
      {0x21324 + 596 + 260, 0x5A5A},             // window 1's cursorX
      {0x25EA4, 2},                              // the hidden-cell count
      {0x26134, 9},                              // OverlayMerge
      {0x26138, 6},                              // the text restore word
      {0x346BC + 50 * 4, 1},                     // the main stack's depth with the page's frame
      {0x2613C + 50 * 32 * 36 + 32, 0},          // that frame's return offset
      {0x34788, 0x11223344},                     // register 0
      {0x34788 + 1999 * 4, 77},                  // register 1999
      {0x366C8, 0},                              // the event queues follow the registers
      {0x0245C + 24, 31},                        // cell entry 0: x
      {0x0245C + 248, 20},                       // its effect record's owner
      {0x0245C + 248 + 4 + 4 * 4, 44},           // parameter 4
      {0x0245C + 328 + 12, -1},                  // empty entry 1: source -1
      {0x37960, SURF_BACK},                      // the thumbnail's surface
  };
  for (const Field& f : fields) EXPECT_EQ(HOSTreadI32(b + f.offset), f.value) << std::hex << f.offset;
  // Ten bytes include the terminating zero of the name.
  EXPECT_EQ(std::memcmp(b + 0x2613C + 50 * 32 * 36, "story.gks", 10), 0);
  EXPECT_EQ(PageWords.PageSnapshotTaken, 1);
}

TEST_F(PageStateTest, PageFlagsDecideWhatIsTaken) {
  struct Case {
    int32_t flags;
    bool snapshot, historyBlock, appended;
  };
  // The three effects are separate. PAGE_NO_STATE leaves the whole block alone but still appends
  // to the history, while PAGE_NO_SNAPSHOT skips the registers and still copies the history into
  // the block.
  const Case cases[] = {
      {0, true, true, true},
      {int32_t(PAGE_NO_HISTORY), true, true, false},
      {int32_t(PAGE_NO_STATE), false, false, true},
      {int32_t(PAGE_NO_SNAPSHOT), false, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags);
    // Without these resets, register 7 of the block and the history entry of the first case would
    // still be there in the later ones.
    PAGEresetBlock();
    History.reset();
    addStory({{5, k.flags}});
    REGset(7, 123);
    SCRrunFrame();
    EXPECT_EQ(PageBlock.registers[7], k.snapshot ? 123 : 0);
    EXPECT_EQ(History.Count, k.appended ? 1 : 0);
    // The block shows an entry only if one was appended and the history was then copied. With
    // PAGE_NO_HISTORY the copy is made, but of an empty history.
    EXPECT_EQ(PageBlock.histCount, k.historyBlock && k.appended ? 1 : 0);
  }
}

TEST_F(PageStateTest, TheReplayingThreadsPageStartOnlyResetsTheTextPage) {
  Text.PageTextFlags = 0xF2;
  Text.LinePos[1] = 4;
  Text.PageVoiceRecorded = 1;
  REGset(7, 5);
  ImageWriter w;
  w.stmt("IPageStart", {Int(3)});
  // The second argument runs the script as the replaying thread. The text page is reset as for a
  // new page, but there is no history entry, no current page and no copy of the registers.
  TESTrunMain(w, true);
  EXPECT_EQ(Text.PageTextFlags, 1u);
  EXPECT_EQ(Text.LinePos[1], 0);
  EXPECT_EQ(Text.PageVoiceRecorded, 0);
  EXPECT_EQ(History.Count, 0);
  EXPECT_EQ(PageWords.CurPageEntry, -1);
  EXPECT_EQ(PageBlock.registers[7], 0);
}

TEST_F(PageStateTest, AContinuedPageCarriesTheTextPageOver) {
  addStory({{5, int32_t(PAGE_NO_SNAPSHOT)}});
  Text.PageTextFlags = 0xE3;
  Text.LinePos[0] = 2;
  SCRrunFrame();
  // From 0xE3 the low bits 3 stay, 0xE0 goes and 0x10 is added. The line position stays too,
  // whereas a page that is not continued starts over with flags 1 and position 0.
  EXPECT_EQ(Text.PageTextFlags, 0x13u);
  EXPECT_EQ(Text.LinePos[0], 2);
}

// ---- the round trip ----

class RoundTrip : public PageStateTest {
 protected:
  // Sets up one of each thing a load has to bring back: a still cell with an effect, a cell that
  // runs its own script, a surface, a text window, a register, the cell menu and an event queue.
  // The frame at the end runs the page start, which takes them all into PageBlock.
  void SetUp() override {
    PageStateTest::SetUp();
    ImageWriter anim;
    anim.stmt("Wait", {Int(1000)}).stmt("Wait", {Int(1000)});
    TESTaddScript("anim", anim.build());
    addStory({{10, 0}});
    REGset(5, 1234);
    Text.MsgWindowTable[2].cursorX = 99;
    // The areas other parts own: the cell menu's table and an event queue.
    CellMenus.Menu.table.items[3].cell = 20;
    CellMenus.Menu.table.companionCount = 1;
    CellMenus.Menu.table.companions[0] = 21;
    EventQueue.queues.members[1][0] = 9;
    EventQueue.queues.counts[1] = 1;
    // The order of these calls fixes the entries in the page state: cell 20 becomes cells[0] and
    // cell 21 becomes cells[1], which the tests below rely on.
    RSTcmdChrSet(20);
    RSTcmdChrSet(21);
    Cell* still = SCRallocCell(20);
    still->x = 7;
    still->source = 3;
    still->changed = 1;
    still->effectHandle = EFPacquire(20);
    EFPrecord(still->effectHandle)->params[2] = 62;
    RSTcmdSurfSet(5);
    DXGLcreateSurf(5, 32, 16, 0);
    Cell* moving = SCRallocCell(21);
    moving->source = 4;
    moving->changed = 1;
    // To run as a thread, the cell needs the script's name and slot, a program counter and a place
    // in the thread list. After a load the round trip test looks for all this through
    // SCRthreadRunning and the counter.
    const int32_t slot = SCRload(-1, "anim.gks");
    std::strcpy(moving->scriptName, "anim.gks");
    moving->scriptSlot = slot;
    SCRsetCellPc(*moving, 0);
    Interp.ThreadList[Interp.ThreadCount++] = 21;
    SCRrunFrame();
    // A copy, because each later page start that takes a state overwrites PageBlock.
    saved = std::make_unique<PageState>(PageBlock);
  }
  // Undoes what the tests check afterwards, so that a right value can only come from the load.
  // PageBlock itself is not touched. Loops call this repeatedly, so it also has to work when the
  // cells and the surface are already gone.
  void spoil() {
    REGset(5, 0);
    DXGLfreeSurf(5);
    SCRfreeCell(20);
    SCRfreeCell(21);
    Text.MsgWindowTable[2].cursorX = 0;
    History.Count = 0;
    CellMenus.reset();
    EventQueue.reset();
  }
  std::unique_ptr<PageState> saved;
};

TEST_F(RoundTrip, SaveThenLoadGivesTheSamePageStateBack) {
  ASSERT_EQ(SAVwriteSlot(1), 1);
  EXPECT_EQ(Saves.SlotTimes[1].month == 0, false);
  spoil();
  // The low bits name slot 1 and TRIGGER_LOAD_PENDING asks for the load, which the next frame
  // carries out before it runs the scripts.
  Engine.TriggerFlags = 1 | TRIGGER_LOAD_PENDING;
  SCRrunFrame();
  // The main script went back to the page's start, which took the state again.
  const uint8_t* now = reinterpret_cast<const uint8_t*>(&PageBlock);
  const uint8_t* then = reinterpret_cast<const uint8_t*>(saved.get());
  // Finds the first byte that differs, so a failure prints its offset in hex, which leads straight
  // to the field. Equal states run through to sizeof(PageState).
  size_t first = 0;
  while (first < sizeof(PageState) && now[first] == then[first]) ++first;
  EXPECT_EQ(first, sizeof(PageState)) << std::hex << first;
  EXPECT_EQ(REGget(5), 1234);
  ASSERT_NE(SCRcell(20), nullptr);
  EXPECT_EQ(SCRcell(20)->x, 7);
  EXPECT_EQ(SCRcell(20)->changed, 1);
  ASSERT_NE(EFPrecord(SCRcell(20)->effectHandle), nullptr);
  EXPECT_EQ(EFPrecord(SCRcell(20)->effectHandle)->params[2], 62);
  ASSERT_NE(DXGLsurf(5), nullptr);
  EXPECT_EQ(DXGLsurf(5)->width, 32);
  EXPECT_EQ(DXGLsurf(5)->height, 16);
  ASSERT_NE(SCRcell(21), nullptr);
  EXPECT_TRUE(SCRthreadRunning(21));
  EXPECT_EQ(SCRcellPc(*SCRcell(21)), 0);
  EXPECT_EQ(saved->cells[1].cell.pc, 0);
  EXPECT_EQ(Text.MsgWindowTable[2].cursorX, 99);
  EXPECT_EQ(History.Count, 1);
  // The saved main stack has depth 1, the page's own frame. The load returns through that frame,
  // so none is left.
  EXPECT_EQ(Interp.CallDepths[CALLSTACK_MAIN], 0);
  EXPECT_EQ(CellMenus.Menu.table.items[3].cell, 20);
  EXPECT_EQ(CellMenus.Menu.table.companions[0], 21);
  EXPECT_EQ(EventQueue.queues.members[1][0], 9);
  EXPECT_EQ(EventQueue.queues.counts[1], 1);
}

TEST_F(RoundTrip, AFileThatFailsAnyCheckIsRefusedAndChangesNothing) {
  ASSERT_EQ(SAVwriteSlot(1), 1);
  const std::vector<uint8_t> good = read("Save/KZR_s01.dat");
  ASSERT_EQ(good.size(), SLOT_FILE_SIZE);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* reason;
  };
  std::vector<uint8_t> shorter(good.begin(), good.end() - 4);
  std::vector<uint8_t> flipped = good;
  // One flipped bit keeps the size and the layout right, so only a check over the contents can
  // notice it.
  flipped[0x30000] ^= 0x40;
  // A well-formed file of another kind: same layout, another magic.
  std::vector<uint8_t> foreign(SLOT_FILE_SIZE);
  // The magic is changed only while the foreign image is built. SaveNames.reset() must follow
  // before the loads, or the file would match the expected magic and be accepted.
  std::memcpy(SaveNames.Kinds[SAV_KIND_SLOT].Magic, "OTHER100", 8);
  SAVbuildSlotImage(foreign.data(), *saved, SaveTime{2026, 1, 0, 2, 3, 4, 5, 0});
  SaveNames.reset();
  const Case cases[] = {
      {"truncated", shorter, "bytes, not"},
      {"damaged", flipped, "refused"},
      {"foreign", foreign, "another magic"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    write("Save/KZR_s01.dat", k.file);
    spoil();
    DiagCapture diag;
    Engine.TriggerFlags = 1 | TRIGGER_LOAD_PENDING;
    EXPECT_EQ(SAVrunPendingLoad(), 0);
    EXPECT_TRUE(mentions(diag, k.reason)) << (diag.lines.empty() ? "" : diag.lines[0]);
    EXPECT_TRUE(mentions(diag, "KZR_s01.dat"));
    EXPECT_EQ(REGget(5), 0);
    EXPECT_EQ(SCRcell(20), nullptr);
    // The one thing a refused file does change: writing the slot had set its time, and now the
    // slot counts as having none.
    EXPECT_EQ(Saves.SlotTimes[1].month, 0);
  }
}

// Each case breaks one field of a good state, often by a single step past its limit: 33 frames
// where a stack holds 32, or a cell number of 1501. The case name is also the text searched for in
// the message, so rewording a message means changing it here. All checks have to come before the
// first change, since a half-restored state could not be taken back.
TEST_F(RoundTrip, ALyingStateIsRefusedBeforeAnyChange) {
  struct Case {
    const char* what;
    void (*lie)(PageState&);
  };
  const Case cases[] = {
      {"the history count", [](PageState& s) { s.histCount = HIST_CAPACITY + 1; }},
      {"a call depth", [](PageState& s) { s.callDepths[3] = 33; }},
      {"the main call stack", [](PageState& s) { s.callDepths[CALLSTACK_MAIN] = 0; }},
      {"a call frame's name", [](PageState& s) { std::memset(s.callStacks[CALLSTACK_MAIN][0].name, 'x', 32); }},
      {"operation count", [](PageState& s) { s.surfOps.Counts[0] = 5; }},
      {"the menu list length", [](PageState& s) { HOSTwriteU32(s.menu + PAGE_MENU_LIST_LENGTH, 33); }},
      {"an event queue's count", [](PageState& s) { HOSTwriteU32(s.events + PAGE_EVENT_QUEUE_COUNTS + 8, 17); }},
      {"the map item count", [](PageState& s) { HOSTwriteU32(s.events + PAGE_EVENT_MAP_ITEM_COUNT, 65); }},
      {"source surface", [](PageState& s) { s.cells[0].cell.source = 1008; }},
      {"target surface", [](PageState& s) { s.cells[0].cell.target = -1; }},
      {"clip rectangle", [](PageState& s) { s.cells[0].cell.clipIndex = 16; }},
      {"effect", [](PageState& s) { s.cells[0].cell.effect = 49; }},
      {"followed cell", [](PageState& s) { s.cells[0].cell.follow = 1501; }},
      {"message window", [](PageState& s) { s.cells[0].cell.msgWindow = 32; }},
      {"show depth", [](PageState& s) { s.cells[0].cell.showDepth = 4; }},
      {"program counter lies past", [](PageState& s) { s.cells[1].cell.pc = 8 * 500; }},
      {"a cell's script does not load", [](PageState& s) { std::strcpy(s.cells[1].cell.scriptName, "gone.gks"); }},
      {"the page's script does not load",
       [](PageState& s) { std::strcpy(s.callStacks[CALLSTACK_MAIN][0].name, "gone.gks"); }},
      {"a message window's font", [](PageState& s) { s.msgWindows[4].font = 500; }},
      {"a message window's face cell", [](PageState& s) { s.msgWindows[4].face.faceCell[1] = 2000; }},
      {"the current page", [](PageState& s) { s.curPageEntry = 40000; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A fresh copy for each case, so the lies do not add up and each message belongs to its own
    // field.
    PageState lie = *saved;
    k.lie(lie);
    spoil();
    const uint32_t music = Sound.pageMusic.registryKey;
    DiagCapture diag;
    EXPECT_EQ(PAGErestoreState(lie, "lie.dat"), 0);
    EXPECT_TRUE(mentions(diag, k.what)) << (diag.lines.empty() ? "" : diag.lines[0]);
    EXPECT_TRUE(mentions(diag, "lie.dat"));
    EXPECT_EQ(REGget(5), 0);
    EXPECT_EQ(SCRcell(20), nullptr);
    EXPECT_EQ(History.Count, 0);
    EXPECT_EQ(static_cast<uint32_t>(Sound.pageMusic.registryKey), music);
    // A refused state must not have been copied into PageBlock either, or the next save would
    // write it out.
    EXPECT_NE(std::memcmp(&PageBlock, &lie, sizeof lie), 0);
  }
}

TEST_F(RoundTrip, AMissingLoadCallFileIsReportedAndThePageRestored) {
  // The name has no extension; the message shows that ".gks" was added. A failed call does not
  // spoil the load: the page is restored, the result is 1, and the label is cleared so that a
  // later load does not try it again.
  std::strcpy(Saves.LoadCallFile, "nowhere");
  std::strcpy(Saves.LoadCallLabel, "there");
  spoil();
  DiagCapture diag;
  EXPECT_EQ(PAGErestoreState(*saved, "s.dat"), 1);
  EXPECT_TRUE(mentions(diag, "nowhere.gks"));
  EXPECT_EQ(REGget(5), 1234);
  EXPECT_EQ(Interp.CallDepths[CALLSTACK_MAIN], 0);
  EXPECT_EQ(Saves.LoadCallLabel[0], 0);
}

TEST_F(RoundTrip, ALoadCallResumesAtTheLabelAndReturnsToThePage) {
  ImageWriter side;
  // Wait takes instructions 0 and 1 and the label takes 2, so the statement behind the label is at
  // 3.
  side.stmt("Wait", {Int(1)}).label("there").stmt("Wait", {Int(1000)});
  TESTaddScript("side", side.build());
  std::strcpy(Saves.LoadCallFile, "side");
  std::strcpy(Saves.LoadCallLabel, "there");
  spoil();
  ASSERT_EQ(PAGErestoreState(*saved, "s.dat"), 1);
  const Cell* main = SCRcell(CELL_MAIN_SCRIPT);
  EXPECT_STREQ(main->scriptName, "side");
  EXPECT_EQ(SCRcellPc(*main), 3);  // the statement behind the label
  // The page is left as a frame with offset 0. When the called script returns, the story runs its
  // page start again from the beginning.
  ASSERT_EQ(Interp.CallDepths[CALLSTACK_MAIN], 1);
  EXPECT_STREQ(Interp.CallStacks[CALLSTACK_MAIN][0].name, "story.gks");
  EXPECT_EQ(Interp.CallStacks[CALLSTACK_MAIN][0].offset, 0);
}

TEST_F(RoundTrip, ILoadCallWithoutAFileCallsTheLabelInTheRunningScript) {
  ImageWriter side;
  side.stmt("Wait", {Int(1)}).label("there").stmt("ILoadCall", {Int(1), Str(""), Str("there")});
  TESTaddScript("side", side.build());
  // The slot is written while PageBlock still holds the story's page. Only then does the other
  // script become the main one.
  ASSERT_EQ(SAVwriteSlot(1), 1);
  ASSERT_TRUE(TESTstartMain("side.gks"));
  SCRsetCellPc(*SCRcell(CELL_MAIN_SCRIPT), 3);
  // The load call takes its file name from here, which is why LoadCallFile is expected to be
  // "side.gks".
  std::strcpy(Interp.CurScriptName, "side.gks");
  SCRrunFrame();
  EXPECT_STREQ(Saves.LoadCallFile, "side.gks");
  // The command only leaves a request for slot 1. The load itself comes later, here through
  // SAVrunPendingLoad.
  EXPECT_EQ(Engine.TriggerFlags, 1u | TRIGGER_LOAD_PENDING);
  spoil();
  ASSERT_EQ(SAVrunPendingLoad(), 1);
  EXPECT_STREQ(SCRcell(CELL_MAIN_SCRIPT)->scriptName, "side");
  EXPECT_EQ(SCRcellPc(*SCRcell(CELL_MAIN_SCRIPT)), 3);
  EXPECT_EQ(Interp.CallDepths[CALLSTACK_MAIN], 1);
  EXPECT_EQ(REGget(5), 1234);
}

TEST_F(RoundTrip, ISaveReportsAFailedWriteAndKeepsTheSlotTime) {
  // A file where the save folder should be: no slot file can be made under it.
  write("Save", {1});
  DiagCapture diag;
  EXPECT_EQ(SAVwriteSlot(2), 0);
  EXPECT_TRUE(mentions(diag, "KZR_s02.dat"));
  EXPECT_EQ(Saves.SlotTimes[2].month, 0);
  EXPECT_EQ(SAVwriteSlot(-3), 0);  // only the ring form may be negative
}

TEST_F(RoundTrip, TheResumedPageStepsBackOverContinuedPagesToPageZeroAtMost) {
  PageState s = *saved;
  // Page 9 starts at the Wait of page 10: it is where a continued page 10 resumes.
  PageIndex.PageFlags[10] = PAGE_NO_SNAPSHOT;
  PageIndex.PageStartPos[9] = 8 * 3;
  spoil();
  ASSERT_EQ(PAGErestoreState(s, "s.dat"), 1);
  EXPECT_EQ(SCRcellPc(*SCRcell(CELL_MAIN_SCRIPT)), 3);
  // Every page down to 0 continued: nowhere to resume, and no step below page 0.
  for (int32_t p = 0; p <= 10; ++p) PageIndex.PageFlags[p] = PAGE_NO_SNAPSHOT;
  DiagCapture diag;
  EXPECT_EQ(PAGErestoreState(s, "s.dat"), 0);
  EXPECT_TRUE(mentions(diag, "start is not in its script"));
}

// All first records are replayed before any second one, so a masked blend finds its alpha
// surface made whether that stands before or after the blended surface in the list.
TEST_F(RoundTrip, AMaskedBlendIsReplayedWhereverItsAlphaSurfaceStands) {
  using namespace fixtures;
  servePictures();
  store()["Graph\\pic.BMP"] = bmp(2, 1, 32, {}, {10, 20, 30, 0, 40, 50, 60, 0});
  store()["Graph\\half.BMP"] = bmp(2, 1, 32, {}, {128, 128, 128, 128, 255, 255, 255, 255});
  FREGcmdFileSet(10, "Graph\\pic.BMP", {}, {});
  FREGcmdFileSet(11, "Graph\\half.BMP", {}, {});
  ASSERT_EQ(DXGLcreateSurf(SURF_PRIMARY, 1, 1, int32_t(SURF_DDRAW)), 1);
  for (bool alphaFirst : {false, true}) {
    SCOPED_TRACE(alphaFirst);
    const int32_t colour = 7, alpha = 8;
    // The list is emptied on each pass, so that the two calls below alone decide which surface
    // comes first.
    RSTcmdSurfReset(-1);
    RSTcmdSurfSet(alphaFirst ? alpha : colour);
    RSTcmdSurfSet(alphaFirst ? colour : alpha);
    ASSERT_EQ(DXGLcreateSurf(colour, 2, 1, int32_t(SURF_HEAP)), 1);
    ASSERT_EQ(DXGLcreateSurf(alpha, 2, 1, int32_t(SURF_HEAP)), 1);
    ASSERT_EQ(DXGLloadSurfMask(colour, alpha, 0, 0, "pic", "half", 0), 1);
    // The two records are the creation of the surface and the masked blend. Both have to be
    // replayed to get the pixels back.
    ASSERT_EQ(SurfOpLog.Counts[RSTsurfaceIndex(colour)], 2);
    // Read before the surfaces are freed. The alpha surface is compared as well, because the blend
    // loads a picture into it too.
    const uint32_t want[4] = {pixel(colour, 0, 0), pixel(colour, 1, 0), pixel(alpha, 0, 0), pixel(alpha, 1, 0)};
    PAGEtakeSnapshot();
    // The restore reads from a copy, since PageBlock is the live block.
    const PageState taken = PageBlock;
    DXGLfreeSurf(colour);
    DXGLfreeSurf(alpha);
    ASSERT_EQ(PAGErestoreState(taken, "s.dat"), 1);
    ASSERT_NE(DXGLsurf(colour), nullptr);
    ASSERT_NE(DXGLsurf(alpha), nullptr);
    const uint32_t got[4] = {pixel(colour, 0, 0), pixel(colour, 1, 0), pixel(alpha, 0, 0), pixel(alpha, 1, 0)};
    EXPECT_EQ(std::memcmp(got, want, sizeof want), 0);
    // Still 2 and not 4: replaying the records must not log them a second time, or the list would
    // grow with each load.
    EXPECT_EQ(SurfOpLog.Counts[RSTsurfaceIndex(colour)], 2);
    EXPECT_STREQ(SurfaceNames.SurfaceNameTable[colour][1], "pic.BMP");
    EXPECT_STREQ(SurfaceNames.SurfaceNameTable[alpha][0], "half.BMP");
  }
}

TEST_F(RoundTrip, ASurfaceWhoseFirstRecordIsAColourFilterIsFilteredNotMade) {
  // Static, because the hook is a lambda without captures.
  static int32_t filtered[3] = {};
  static uint8_t curves[12] = {};
  PageHooks.ColourFilter = [](int32_t surface, int32_t strength, int32_t mode, const uint8_t* c) {
    filtered[0] = surface;
    filtered[1] = strength;
    filtered[2] = mode;
    std::memcpy(curves, c, 12);
  };
  PageState s = *saved;
  const int32_t at = RSTsurfaceIndex(5);
  s.surfOps.Counts[at] = 1;
  s.surfOps.FileKeys[at][0] = 0xFFFFFFFFu;
  // The third word packs strength and mode: 0x0305 is strength 5 in the low byte and mode 3 in the
  // next. The last three words are the 12 curve bytes, low byte first, so 0x04030201 gives 1, 2,
  // 3, 4.
  s.surfOps.Records[at][0] = SurfOpRecord{{0, 0, 0x0305, 0x04030201, 0x08070605, 0x0C0B0A09}};
  std::strcpy(SurfaceNames.SurfaceNameTable[5][0], "old.bmp");
  spoil();
  ASSERT_EQ(PAGErestoreState(s, "s.dat"), 1);
  EXPECT_EQ(filtered[0], 5);
  EXPECT_EQ(filtered[1], 5);
  EXPECT_EQ(filtered[2], 3);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(curves[i], i + 1);
  // With no creating record the surface stays missing after the load, and the name left over from
  // before is cleared.
  EXPECT_EQ(DXGLsurf(5), nullptr);
  EXPECT_EQ(SurfaceNames.SurfaceNameTable[5][0][0], 0);
}

// ---- the snapshot ring ----

TEST_F(RoundTrip, TheRingTakesOnePushAPageAndDropsItsOldestAt49) {
  // The first push returns its index, 0, and sets the pushed flag. The second is refused with -1,
  // since the page is already in the ring.
  EXPECT_EQ(SAVpushSnapshot(), 0);
  EXPECT_EQ(SAVpushSnapshot(), -1);
  // These 48 pushes make 49 with the first, one more than the ring holds. The oldest drops out and
  // the others move down, so entry 0 now has the value 1 and entry 47 the value 48.
  for (int32_t i = 1; i < 49; ++i) {
    PageBlock.registers[9] = i;
    Saves.RingPushedFlag = 0;  // as a new page start does
    SAVpushSnapshot();
  }
  EXPECT_EQ(Saves.RingCount, 48);
  EXPECT_EQ(Saves.Ring[0].registers[9], 1);
  EXPECT_EQ(Saves.Ring[47].registers[9], 48);
  // ILoad 0x800001: the second newest; the next push replaces the newest.
  spoil();
  // The low bits count back from the newest entry: 48 - 1 - 1 = 46, which holds the value 47.
  // RingPos then points behind the loaded entry, to 47, and the next push goes there.
  Engine.TriggerFlags = 0x800001 | TRIGGER_LOAD_PENDING;
  EXPECT_EQ(SAVrunPendingLoad(), 1);
  EXPECT_EQ(REGget(9), 47);
  EXPECT_EQ(Saves.RingPos, 47);
  // -1 is a message to the page start that follows the load: it sets the flag to 1 instead of 0,
  // so the page that runs again is not pushed again. The test clears it by hand because no page
  // start runs here.
  EXPECT_EQ(Saves.RingPushedFlag, -1);
  Saves.RingPushedFlag = 0;
  PageBlock.registers[9] = 99;
  EXPECT_EQ(SAVpushSnapshot(), 47);
  EXPECT_EQ(Saves.RingCount, 48);
  EXPECT_EQ(Saves.Ring[47].registers[9], 99);
}

TEST_F(RoundTrip, TheRingFileIsWrittenOnlyUnderANameAndReadOnce) {
  SAVpushSnapshot();
  // Without this check an unnamed kind would give a file called just "00.".
  EXPECT_EQ(SAVwriteRingFile(), 0);  // the extra kind has no name yet
  EXPECT_FALSE(exists("00."));
  ASSERT_EQ(SAVcmdFNameSet(SAV_KIND_EXTRA, "Save", "ring", "dat", "KZR1Q100"), 1);
  ASSERT_EQ(SAVwriteRingFile(), 1);
  ASSERT_EQ(read("Save/ring00.dat").size(), RING_FILE_SIZE);
  // Empties the ring in memory, so that what is checked next can only have come from the file.
  Saves.reset();
  EXPECT_EQ(SAVloadRingFile(), 1);
  EXPECT_EQ(Saves.RingCount, 1);
  EXPECT_EQ(Saves.RingPushedFlag, 1);
  EXPECT_EQ(Saves.Ring[0].registers[5], 1234);
  EXPECT_FALSE(exists("Save/ring00.dat"));
  // A damaged one goes as well, and the ring is empty.
  write("Save/ring00.dat", std::vector<uint8_t>(RING_FILE_SIZE, 7));
  DiagCapture diag;
  EXPECT_EQ(SAVloadRingFile(), 0);
  EXPECT_EQ(Saves.RingCount, 0);
  EXPECT_FALSE(exists("Save/ring00.dat"));
  EXPECT_TRUE(mentions(diag, "ring00.dat"));
}

TEST_F(RoundTrip, IQSaveCtrlReadsAndSetsTheRingWords) {
  for (int i = 0; i < 3; ++i) {
    Saves.RingPushedFlag = 0;
    SAVpushSnapshot();
  }
  struct Step {
    int32_t op, value;
    int32_t count, pos, pushed;  // the ring words after the step
  };
  // Each step starts from the words the step before left, so their order matters. Three pushes
  // give count 3, position 3 and flag 1. Operations 17, 33 and 49 set one word each and 0 clears
  // all three. A negative position becomes 0, and a negative count empties the ring.
  const Step steps[] = {
      {17, 5, 3, 3, 1},   // a larger count changes nothing
      {33, 1, 3, 1, 1},   // the position within the count
      {33, 4, 3, 1, 1},   // past the count: nothing
      {17, 2, 2, 1, 1},   // the count cut; the position stays within it
      {49, -1, 2, 1, -1},
      {33, -7, 2, 0, -1},
      {17, -1, 0, 0, -1},
      {0, 0, 0, 0, 0},
  };
  for (const Step& k : steps) {
    SCOPED_TRACE(testing::Message() << k.op << " " << k.value);
    ImageWriter w;
    w.stmt("IQSaveCtrl", {Int(k.op), Int(k.value)});
    // Operations 16, 32 and 48 read the same words back into registers, so the steps check the
    // script's view as well as the fields.
    w.stmt("IQSaveCtrl", {Int(16), Int(400)}).stmt("IQSaveCtrl", {Int(32), Int(401)}).stmt("IQSaveCtrl", {Int(48), Int(402)});
    TESTrunMain(w);
    EXPECT_EQ(Saves.RingCount, k.count);
    EXPECT_EQ(Saves.RingPos, k.pos);
    EXPECT_EQ(Saves.RingPushedFlag, k.pushed);
    EXPECT_EQ(REGget(400), k.count);
    EXPECT_EQ(REGget(401), k.pos);
    EXPECT_EQ(REGget(402), k.pushed);
  }
  ImageWriter hookWord;
  hookWord.stmt("IQSaveCtrl", {Int(145), Int(0x55)}).stmt("IQSaveCtrl", {Int(144), Int(403)});
  TESTrunMain(hookWord);
  EXPECT_EQ(REGget(403), 0x55);
}

TEST_F(RoundTrip, ARingLoadKeepsThePageStartFromPushingTheRerunPageAgain) {
  SAVpushSnapshot();
  Engine.TriggerFlags = uint32_t(SAVE_RING_BIT) | TRIGGER_LOAD_PENDING;
  SCRrunFrame();  // the load, then the page start it resumes at
  EXPECT_EQ(Saves.RingPushedFlag, 1);
  EXPECT_EQ(SAVpushSnapshot(), -1);
  // A continued page leaves the flag; a page of its own allows the next push.
  addStory({{3, int32_t(PAGE_NO_SNAPSHOT)}, {4, 0}}, "story2");
  SCRrunFrame();
  EXPECT_EQ(Saves.RingPushedFlag, 1);
  // The main script sits in the long Wait of page 3. Clearing the wait and moving the counter to
  // instruction 5 lets the next frame run page 4.
  SCRcell(CELL_MAIN_SCRIPT)->waitMs = 0;
  SCRsetCellPc(*SCRcell(CELL_MAIN_SCRIPT), PageIndex.PageStartPos[4] / 8);
  SCRrunFrame();
  EXPECT_EQ(PageWords.CurPageEntry, 4);
  EXPECT_EQ(Saves.RingPushedFlag, 0);
  // IFileChk of ring entry 0 gives the newest entry's time; past the ring, none.
  ImageWriter w;
  w.stmt("IFileChk", {Int(SAVE_RING_BIT), Int(410)}).stmt("IFileChk", {Int(SAVE_RING_BIT | 1), Int(420)});
  // Set beforehand, so that the 0 expected below must have been written by the command. The month
  // goes into the second register from the one given.
  REGset(421, 9);
  TESTrunMain(w);
  EXPECT_EQ(REGget(411), Saves.RingTimes[0].month);
  EXPECT_NE(REGget(411), 0);
  EXPECT_EQ(REGget(421), 0);
}

// ---- commands: bounds and the replay guard ----

TEST_F(RoundTrip, SlotCommandsKeepTheirIndicesInBounds) {
  ASSERT_EQ(SAVwriteSlot(1), 1);
  REGset(4000, -5);
  ImageWriter w;
  // ILoadReg from saved register 1998 on: only 1998 and 1999 exist.
  w.stmt("ILoadReg", {Int(3000), Int(1), Int(1998), Int(10)}).stmt("ILoadReg", {Int(3100), Int(1), Int(-4), Int(3)});
  w.stmt("IHistGet", {Int(-1), Int(3200), Int(3201)}).stmt("IHistGet", {Int(0), Int(3202), Int(3203)});
  w.stmt("IFileChk", {Int(-2), Int(3300)}).stmt("IFileChk", {Int(1), Int(3310)});
  REGset(3002, 55);
  REGset(3100, 66);
  REGset(3200, 77);
  TESTrunMain(w);
  EXPECT_EQ(REGget(3000), saved->registers[1998]);
  EXPECT_EQ(REGget(3002), 55);
  EXPECT_EQ(REGget(3100), 66);
  EXPECT_EQ(REGget(3200), 77);
  EXPECT_EQ(REGget(3202), 10);
  EXPECT_EQ(REGget(3301), 0);
  EXPECT_NE(REGget(3311), 0);
}

TEST_F(RoundTrip, TheReplayingThreadsSaveCommandsLeaveNoTrace) {
  ImageWriter w;
  // Each of these commands would leave a trace in the main script: a file, a ring entry, a pending
  // load, an emptied history, a changed saved register, a changed ring flag or cleared music. A
  // replay only shows old pages again and must not alter the game's state.
  w.stmt("ISave", {Int(3)}).stmt("ISave", {Int(0x800000)}).stmt("ILoad", {Int(1)}).stmt("IHistReset");
  w.stmt("IChgSaveReg", {Int(5), Int(1)}).stmt("IQSaveCtrl", {Int(49), Int(7)}).stmt("IMStop", {Int(0)});
  REGset(5, 4321);
  Sound.pageMusic.registryKey = 3;
  TESTrunMain(w, true);
  EXPECT_FALSE(exists("Save/KZR_s03.dat"));
  EXPECT_EQ(Saves.RingCount, 0);
  EXPECT_EQ(Engine.TriggerFlags & TRIGGER_LOAD_PENDING, 0u);
  EXPECT_EQ(History.Count, 1);
  EXPECT_EQ(PageBlock.registers[5], 1234);
  EXPECT_EQ(Saves.RingPushedFlag, 0);
  EXPECT_EQ(Sound.pageMusic.registryKey, 3);
}

// ---- the history ----

TEST_F(PageStateTest, HistoryCutsBackOnARevisitUpToABarrierAndDropsTheOldestRun) {
  // A visit is recognised by page and script together, so the pages need the key that
  // HSTappendPage is given.
  PageIndex.PageScriptKey[1] = PageIndex.PageScriptKey[2] = PageIndex.PageScriptKey[3] = kStoryKey;
  PageIndex.PageScriptKey[4] = kStoryKey;
  PageIndex.PageFlags[3] = PAGE_HIST_BARRIER;
  // The second visit to page 2 turns 1, 2, 3, 4 into 1, 4, 2. The cut starts at the old entry and
  // ends with the barrier, page 3.
  for (uint32_t p : {1u, 2u, 3u, 4u}) HSTappendPage(p, kStoryKey);
  HSTappendPage(2, kStoryKey);  // removes 2 and 3 (the barrier) but keeps 4
  ASSERT_EQ(History.Count, 3);
  EXPECT_EQ(History.Entries[0], 1u);
  EXPECT_EQ(History.Entries[1], 4u);
  EXPECT_EQ(History.Entries[2], 2u);
  HSTappendPage(4, kStoryKey);  // no barrier after 4: 4 and 2 go
  ASSERT_EQ(History.Count, 2);
  EXPECT_EQ(History.Entries[1], 4u);
  EXPECT_EQ(History.Cursor, 2);

  // Full: the oldest goes with the run of continued pages behind it.
  History.reset();
  PageIndex.PageFlags[2] = PAGE_NO_SNAPSHOT;
  // The other entries are page 9, which is not continued, so the run behind the oldest entry ends
  // there. Page 1 and the two entries of page 2 go and page 5 comes in: HIST_CAPACITY - 3 + 1.
  for (int32_t i = 0; i < HIST_CAPACITY; ++i) History.Entries[i] = 9;
  History.Entries[0] = 1;
  History.Entries[1] = History.Entries[2] = 2;
  History.Count = HIST_CAPACITY;
  HSTappendPage(5, kStoryKey);
  EXPECT_EQ(History.Count, HIST_CAPACITY - 2);
  EXPECT_EQ(History.Entries[0], 9u);
  EXPECT_EQ(History.Entries[History.Count - 1], 5u);
}

TEST_F(PageStateTest, HistoryCommandsReadTheHistoryAndAnswerTheReplayQuestion) {
  addStory({{1, 0}});
  PageIndex.PageScriptKey[8] = kStoryKey;
  PageIndex.PageFlags[8] = 0x40;
  // Entry 0 is page 8 of kind 3. IHistGet splits it: the page alone goes to register 100, and
  // register 101 gets the kind moved down to bit 12 together with the page's flags, 0x3000 + 0x40.
  for (uint32_t e : {8u | (3u << 28), 9u, 8u, 10u}) History.Entries[History.Count++] = e;
  ImageWriter w;
  w.stmt("IHistGet", {Int(0), Int(100), Int(101)}).stmt("IHistCntGet", {Int(102)}).stmt("IHistChk", {Int(103)});
  TESTrunMain(w);
  EXPECT_EQ(REGget(100), 8);
  EXPECT_EQ(REGget(101), 0x3040);
  EXPECT_EQ(REGget(102), 4);
  EXPECT_EQ(REGget(103), 0);
  ImageWriter check;
  check.stmt("IHistChk", {Int(104)});
  TESTrunMain(check, true);
  EXPECT_EQ(REGget(104), 1);
}

TEST_F(PageStateTest, IHistRewindCutsBackToTheLaterOfTwoVisits) {
  FREGcmdFileSet(1, "rew.gks", {}, {});  // stored key 2
  PageIndex.PageScriptKey[8] = 2;
  PageIndex.PageScriptKey[9] = 2;
  // The search runs from the newest entry back, so it meets the visit at index 2 first. The count
  // becomes that index, which takes the entry itself out as well, and CurPageEntry keeps it with
  // its kind, 2.
  for (uint32_t e : {8u, 9u, 8u | (2u << 28), 9u}) History.Entries[History.Count++] = e;
  ImageWriter w;
  w.stmt("IHistRewind", {Int(8)});
  TESTaddScript("rew", w.build());
  ASSERT_TRUE(TESTstartMain("rew.gks"));
  SCRrunFrame();
  EXPECT_EQ(History.Count, 2);
  EXPECT_EQ(PageWords.CurPageEntry, int32_t(8u | (2u << 28)));
  // A page of another script is not found: the count stays.
  PageIndex.PageScriptKey[9] = 5;
  ImageWriter other;
  other.stmt("IHistRewind", {Int(9)});
  TESTaddScript("rew2", other.build());
  FREGcmdFileSet(2, "rew2.gks", {}, {});
  ASSERT_TRUE(TESTstartMain("rew2.gks"));
  SCRrunFrame();
  EXPECT_EQ(History.Count, 2);
  EXPECT_EQ(PageWords.CurPageEntry, 9);
}

// The backlog replays page 1 and the continued page 2 behind it, then goes back.
TEST_F(PageStateTest, AReplayRunsOnThroughContinuedPagesAndGoesBackBehindIMsgDisp) {
  ImageWriter story;
  story.stmt("IPageStart", {Int(1)}).stmt("IGblFlgSet", {Int(50)}).stmt("Wait", {Int(1000)});
  story.stmt("IPageStart", {Int(2), Int(1)}).stmt("Wait", {Int(1000)});
  TESTaddScript("story", story.build());
  // Loaded only so that its pages can be indexed. The main script has to be the backlog, which
  // calls into the story.
  ASSERT_NE(SCRload(-1, "story.gks"), 0);
  const ScriptSlot* s = SCRslot(SCRfindLoaded(-1, "story.gks"));
  PAGEindexCode(kStoryKey, reinterpret_cast<const uint8_t*>(s->code.data()),
                static_cast<uint32_t>(s->code.size() * sizeof(Instruction)));
  PageIndex.PageFlags[2] = PAGE_NO_SNAPSHOT;
  History.Entries[0] = 1;
  History.Entries[1] = 2;
  History.Count = 2;
  History.Cursor = 0;

  ImageWriter backlog;
  backlog.stmt("IMsgDisp", {Int(1), Int(600), Int(1)}).stmt("RegSet", {Int(300), Int(1)});
  TESTaddScript("backlog", backlog.build());
  ASSERT_TRUE(TESTstartMain("backlog.gks"));
  // Stands for the text area of page 1. When that page ends, the replay has to copy it to the
  // first history target, where its right edge, 3, is looked for below.
  Text.PageTextRect.r[0] = {1, 2, 3, 4};
  SCRrunFrame();
  EXPECT_TRUE(Engine.EngineFlags & ENG_REPLAY);
  EXPECT_EQ(Interp.ReplayThread, SCRcell(CELL_MAIN_SCRIPT));
  EXPECT_EQ(Text.ReplayWindowId, 600);
  // During the replay the bits 0xCC are off, which leaves 0x03. They are expected back once the
  // replay has ended.
  EXPECT_EQ(MsgKeys.MsgKeyOptions, 0xCFu & 0x33u);
  EXPECT_EQ(Interp.CallDepths[CALLSTACK_MAIN], 1);
  EXPECT_EQ(SAVtestGlobalFlag(50), 0);  // the replayed page changed nothing

  // The page end of page 1: page 2 is continued, so the replay runs on.
  EXPECT_EQ(HSTendReplay(), 0);
  EXPECT_EQ(Text.HistReplayCount, 1);
  EXPECT_EQ(Text.TextColorTable, TEXT_TABLE_REPLAY);  // target 1 is the page now replayed
  EXPECT_EQ(Text.HistoryTextRects[0].r[0].right, 3);
  EXPECT_EQ(Text.HistoryVoiceRecords[0][0], -1);
  // The page end of page 2 ends it: back behind IMsgDisp, keys on again.
  EXPECT_EQ(HSTendReplay(), 1);
  EXPECT_FALSE(Engine.EngineFlags & ENG_REPLAY);
  EXPECT_EQ(Interp.ReplayThread, nullptr);
  EXPECT_EQ(Interp.CallDepths[CALLSTACK_MAIN], 0);
  EXPECT_EQ(Text.TextColorTable, TEXT_TABLE_AFTER_PAGE);
  EXPECT_EQ(MsgKeys.MsgKeyOptions & 0xCCu, 0xCCu);
  EXPECT_STREQ(SCRcell(CELL_MAIN_SCRIPT)->scriptName, "backlog");
  EXPECT_EQ(Interp.StatementPc, 4);  // the RegSet after IMsgDisp's three operands and itself
}

TEST_F(PageStateTest, FailedStartsLeakNoCallFrame) {
  addStory({{1, 0}});
  // IMsgDisp of a page whose script is not registered.
  ImageWriter w;
  // Page 7 has no script key. The call has to fail before the replay bit is set or a frame is
  // pushed, since nothing would take them back.
  w.stmt("IMsgDisp", {Int(7), Int(0), Int(0)});
  {
    DiagCapture diag;
    TESTrunMain(w);
    EXPECT_TRUE(mentions(diag, "page 7"));
  }
  EXPECT_EQ(Interp.CallDepths[CALLSTACK_MAIN], 0);
  EXPECT_FALSE(Engine.EngineFlags & ENG_REPLAY);
  // A page hook whose label is missing.
  ImageWriter hook;
  hook.stmt("Wait", {Int(1)});
  TESTaddScript("hook", hook.build());
  std::strcpy(PageWords.HookFile, "hook.gks");
  std::strcpy(PageWords.HookLabel, "absent");
  REGset(REG_PAGE_HOOK, 1);
  // The top byte of the page flags holds the hook classes; this is class 1, which the register
  // asks for. The script is found but its label is not, so the frame for the way back must not
  // stay. The page itself still enters the history.
  PageIndex.PageFlags[1] = 0x01000000;
  ASSERT_TRUE(TESTstartMain("story.gks"));
  SCRrunFrame();
  EXPECT_EQ(Interp.CallDepths[CALLSTACK_MAIN], 0);
  EXPECT_EQ(History.Count, 1);
}

TEST_F(PageStateTest, APageStartOnAFullMainStackTakesNoState) {
  addStory({{1, 0}});
  // The state includes a frame for the page on the main stack. With no room for it the page could
  // not be resumed, so no state is taken and the depth stays as it is.
  Interp.CallDepths[CALLSTACK_MAIN] = CALLSTACK_DEPTH;
  REGset(7, 5);
  DiagCapture diag;
  SCRrunFrame();
  EXPECT_EQ(PageBlock.registers[7], 0);
  EXPECT_EQ(Interp.CallDepths[CALLSTACK_MAIN], CALLSTACK_DEPTH);
  EXPECT_TRUE(mentions(diag, "call stack is full"));
}

TEST_F(PageStateTest, APageStartStopsSkipAtAnUnreadPageAndDropsCancelledModes) {
  struct Case {
    bool read, prevRead, unreadOnly;
    bool skipStays;
  };
  const Case cases[] = {
      {true, false, false, true},   // a read page never stops skip
      {false, true, false, false},  // an unread one does
      {false, false, true, true},   // unless only unread pages after read ones stop it
      {false, true, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.read << k.prevRead << k.unreadOnly);
    // The read marks live in the global data. Without this, page 5, marked as read in the first
    // case, would count as read in all the others.
    GlobalData.reset();
    if (k.read) SAVmarkPageRead(5);
    // Stands for the page before. The page start moves it to PrevPageWasRead and then sets the
    // flag for page 5.
    PageReadFlag = k.prevRead;
    Engine.EngineFlags = ENG_SKIP_MODE | ENG_SKIP_ACTIVE | (k.unreadOnly ? uint32_t(ENG_SKIP_UNREAD) : 0u);
    addStory({{5, 0}});
    SCRrunFrame();
    EXPECT_EQ(PageReadFlag, k.read ? 1 : 0);
    EXPECT_EQ(PageWords.PrevPageWasRead, k.prevRead ? 1 : 0);
    EXPECT_EQ((Engine.EngineFlags & ENG_SKIP_MODE) != 0, k.skipStays);
  }
  // A pending auto cancel drops the auto bits and its key mask from the button words.
  Engine.EngineFlags = ENG_AUTO_CANCEL | ENG_AUTO_MODE | ENG_AUTO_ACTIVE | ENG_KEY_HELD | ENG_SKIP_UNREAD;
  // With all buttons set, each bit missing afterwards was cleared by the cancel, so the words show
  // exactly its key mask.
  Input.BtnHeld = Input.BtnPressed = 0xFFFFFFFFu;
  addStory({{5, 0}});
  SCRrunFrame();
  EXPECT_EQ(Engine.EngineFlags, uint32_t(ENG_SKIP_UNREAD));
  EXPECT_EQ(Input.BtnHeld, ~MsgKeys.MsgKeyMasks[MSGKEY_AUTO_CANCEL]);
  EXPECT_EQ(Input.BtnPressed, ~MsgKeys.MsgKeyMasks[MSGKEY_AUTO_CANCEL]);
}

TEST_F(PageStateTest, APageOfTheHookClassesGoesIntoThePageHookAndComesBack) {
  ImageWriter hook;
  hook.label("onpage").stmt("RegSet", {Int(300), Int(9)}).stmt("Return");
  TESTaddScript("hook", hook.build());
  ImageWriter ctl;
  ctl.stmt("IQSaveCtrl", {Int(128), Str("hook"), Str("onpage")});
  TESTrunMain(ctl);
  EXPECT_STREQ(PageWords.HookFile, "hook.gks");
  // The hook runs if the page has a class from the first register and none from the second. Page 5
  // has class 2: 2 & 3 is set and 2 & 4 is not. Page 6 has 6, which also matches 3, but 6 & 4
  // refuses it.
  REGset(REG_PAGE_HOOK, 0x03);
  REGset(REG_PAGE_HOOK_MASK, 0x04);
  addStory({{5, 0x02000000}, {6, 0x06000000}});
  SCRrunFrame();  // page 5: class 2 asked for, none refused; the hook runs and returns
  EXPECT_EQ(REGget(300), 9);
  EXPECT_EQ(Interp.CallDepths[CALLSTACK_MAIN], 0);
  // Cleared so that a second run of the hook would show.
  REGset(300, 0);
  Cell* main = SCRcell(CELL_MAIN_SCRIPT);
  main->waitMs = 0;
  SCRsetCellPc(*main, PageIndex.PageStartPos[6] / 8);  // page 6 carries the refused class 4
  SCRrunFrame();
  EXPECT_EQ(PageWords.CurPageEntry, 6);
  EXPECT_EQ(REGget(300), 0);
}

TEST_F(PageStateTest, TheTextEngineSeesTheCurrentPagesFlags) {
  uint32_t flags = 0;
  EXPECT_FALSE(TXTcurrentPageFlags(&flags));
  addStory({{5, 0x0301}});
  PageWords.PageModeFlags = 0x40;
  SCRrunFrame();
  ASSERT_TRUE(TXTcurrentPageFlags(&flags));
  // The page's own flags joined with the mode flags: 0x0301 | 0x40. Before the first page start
  // there is no current page, and the call returns false.
  EXPECT_EQ(flags, 0x0341u);
}

TEST_F(PageStateTest, TheThumbnailRefreshDrawsGroupsOneAndTwoOnSurface309) {
  EXPECT_EQ(SAVrefreshThumbnail(), 0);  // no page state taken yet
  addStory({{5, 0}});
  SCRrunFrame();
  static int32_t madeOf = -1;
  static int32_t shownThen = -1;
  // Notes whether the cell is shown at the very moment the thumbnail is made, which cannot be seen
  // afterwards, as the cell is hidden again by then.
  PageHooks.MakeThumbnail = [](int32_t surface, uint8_t* out) {
    madeOf = surface;
    shownThen = SCRcell(60)->visible;
    out[0] = 0xAB;
  };
  Cell* c = SCRallocCell(60);
  c->dependMask = 2;
  REGset(REG_THUMB_ENABLE, 0);
  // Switched off, the refresh still returns 1 but does not call the hook. A result of 0 is kept
  // for the case without a page state.
  EXPECT_EQ(SAVrefreshThumbnail(), 1);
  EXPECT_EQ(madeOf, -1);
  REGset(REG_THUMB_ENABLE, 1);
  EXPECT_EQ(SAVrefreshThumbnail(), 1);
  EXPECT_EQ(madeOf, 309);
  EXPECT_EQ(shownThen, 1);
  EXPECT_EQ(SCRcell(60)->visible, 0);
  // Surface 309 is used just for this drawing; the source stays at the back surface.
  EXPECT_EQ(PageWords.ThumbSource, SURF_BACK);
  EXPECT_EQ(PageBlock.thumbnail[0], 0xAB);
}

// ---- the music record ----

TEST_F(PageStateTest, IMPlayRecordsOnlyRegisteredMusicAndIMStopClearsIt) {
  write("bgm01.wav", {'R', 'I', 'F', 'F'});
  write("bgm02.wav", {'R', 'I', 'F', 'F'});
  FREGcmdFileSet(4, "bgm01.wav", {}, {});
  ImageWriter w;
  w.stmt("IMPlay", {Int(2), Str("bgm01"), Int(10), Int(20), Int(90), Int(80)});
  TESTrunMain(w);
  // The key is 5 because the file is registered at index 4. The volumes and times follow in the
  // order of the operands.
  const PageMusicRecord want{5, SND_KIND_WAV, 2, 10, 20, 90, 80};
  EXPECT_EQ(std::memcmp(&Sound.pageMusic, &want, sizeof want), 0);
  ImageWriter other;
  other.stmt("IMPlay", {Int(2), Str("bgm02"), Int(0), Int(0), Int(100), Int(100)});
  TESTrunMain(other);
  EXPECT_EQ(Sound.pageMusic.registryKey, 0);
  EXPECT_EQ(Sound.pageMusic.kind, 0);
  // Plays the registered piece again, because the stop of the replaying thread can only prove
  // something while there is a record to clear.
  TESTrunMain(w);
  ImageWriter stop;
  stop.stmt("IMStop", {Int(0)});
  TESTrunMain(stop, true);
  EXPECT_EQ(Sound.pageMusic.registryKey, 5);
  TESTrunMain(stop);
  EXPECT_EQ(Sound.pageMusic.registryKey, 0);
}

}  // namespace
