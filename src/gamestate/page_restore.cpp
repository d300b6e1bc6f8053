// The page state restore: brings the game back to the start of a saved page.
#include "gamestate/page_restore.h"

#include <cstring>
#include <string>

#include "gamestate/file_registry.h"
#include "gamestate/history.h"
#include "gamestate/page_index.h"
#include "gamestate/saves.h"
#include "host/bytes.h"
#include "host/diag.h"
#include "platform/display/blend_load.h"
#include "platform/display/copy.h"
#include "platform/display/surface.h"
#include "render/clip_rects.h"
#include "render/compositor.h"
#include "render/cursor_state.h"
#include "render/kernels/kernels.h"
#include "render/surface_commands.h"
#include "script/command_api.h"
#include "script/engine_flags.h"
#include "script/math.h"
#include "script/slots.h"
#include "text/fonts.h"
#include "text/msg_commands.h"

namespace {

// Turns a saved page state back into a running game in three stages: field checks, script loading,
// then the steps that change the game. The checks and the loading share one Refusal, which
// remembers the first fault and stops the restore before apply runs. Loading fills a Plan with
// slots and program counters that the cell and main script steps use later. apply works from
// PageBlock, not from the caller's state, and its order matters: registers and call stacks must be
// back before the looping sound and the main script are restarted from them.
constexpr int32_t kMaxShowDepth = 3;
constexpr int32_t kLoopingSoundBytes = 20;  // registers 40 to 44

// What the checks found out, for the restore to use without looking again.
struct Plan {
  // Stays 0 for an entry that is not restored or that ran no script.
  int32_t cellSlot[PAGE_CELL_ENTRIES] = {};
  int32_t mainSlot = 0;
  int32_t mainPc = -1;  // instruction index
  bool loadCall = false;
};

// Looks no further than the capacity, so a field filled to its last byte without a zero is refused
// instead of being read past its end.
bool terminated(const char* text, size_t capacity) { return std::memchr(text, 0, capacity) != nullptr; }

bool inRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

int32_t rawWord(const uint8_t* area, uint32_t offset) { return HOSTreadI32(area + offset); }

// The cells the restore makes: a listed position whose saved cell shows or draws an effect.
bool restoresCell(const PageState& s, int32_t i) {
  // An entry that saveCells left empty fails here by itself: it holds source -1 and zeros
  // elsewhere. The list is the live one, not a part of the state.
  const Cell& c = s.cells[i].cell;
  return RestoreLists.Lists[RST_CELLS][i] > 0 && (c.effect == 1 || c.source != -1);
}

// A masked blend names its mask picture; its alpha surface may stand at list position 0.
bool masked(const SurfOpRecord& r) { return r.Words[4] != 0 || r.Words[5] != 0; }

// The first fault found is reported, with the entry and the value it lies about.
struct Refusal {
  const char* name;
  bool refused = false;
  void operator()(const char* what) { report(what, ""); }
  void operator()(const char* what, int32_t value) { report(what, (" (" + std::to_string(value) + ")").c_str()); }
  void operator()(const char* what, int32_t entry, int32_t value) {
    report(what, (" (" + std::to_string(entry) + ": " + std::to_string(value) + ")").c_str());
  }
  void report(const char* what, const char* detail) {
    // Later faults are dropped, so the checks may run on after a refusal and still report one
    // line. Their loops must therefore stay in bounds even when a count was just refused.
    if (!refused) DIAGreport("save", "\"%s\" refused: %s%s; nothing was changed", name, what, detail);
    refused = true;
  }
};

void checkCell(const Cell& c, int32_t i, Refusal& refuse) {
  if (!inRange(c.source, -1, SURFACE_SLOTS - 1)) refuse("a cell's source surface", i, c.source);
  if (!inRange(c.target, 0, SURFACE_SLOTS - 1)) refuse("a cell's target surface", i, c.target);
  if (!inRange(c.clipIndex, 0, CLIP_RECT_COUNT - 1)) refuse("a cell's clip rectangle", i, c.clipIndex);
  if (c.effect != 0 && !inRange(c.effect, 1 - KERNEL_EFFECT_BASE, KERNEL_TABLE_SIZE - KERNEL_EFFECT_BASE))
    refuse("a cell's effect", i, c.effect);
  if (!inRange(c.follow, -1, CELL_COUNT - 1)) refuse("a cell's followed cell", i, c.follow);
  if (!inRange(c.msgWindow, 0, MSG_WINDOWS - 1)) refuse("a cell's message window", i, c.msgWindow);
  if (!inRange(c.showDepth, 0, kMaxShowDepth)) refuse("a cell's show depth", i, c.showDepth);
  // -1 stands for a cell without a script. Any other value is a byte offset and must fall on a
  // whole instruction, because restoreCells divides it by PAGE_INSTRUCTION_BYTES.
  if (c.pc != -1 && (c.pc < 0 || c.pc % PAGE_INSTRUCTION_BYTES != 0)) refuse("a cell's program counter", i, c.pc);
  if (!terminated(c.scriptName, sizeof c.scriptName)) refuse("a cell's script name", i);
}

void checkWindow(const MsgWindow& w, int32_t i, Refusal& refuse) {
  if (!inRange(w.id, -1, CELL_COUNT - 1)) refuse("a message window's cell", i, w.id);
  for (int32_t f : {w.defFont, w.defRubyFont, w.font, w.rubyFont})
    if (!inRange(f, -FONT_NUMBERS, FONT_NUMBERS - 1)) refuse("a message window's font", i, f);
  const int32_t* lists[] = {w.defColours, w.defRubyColours, w.colours, w.rubyColours};
  for (const int32_t* colours : lists)
    for (int k = 0; k < 5; ++k)
      if (!inRange(colours[k], -1, TEXT_COLORS - 1)) refuse("a message window's colour", i, colours[k]);
  for (int side = 0; side < 2; ++side) {
    if (!inRange(w.face.faceSurface[side], -1, SURFACE_SLOTS - 1)) refuse("a message window's face surface", i, side);
    if (!inRange(w.face.faceCell[side], -1, CELL_COUNT - 1)) refuse("a message window's face cell", i, side);
  }
}

void checkFields(const PageState& s, Refusal& refuse) {
  if (!inRange(s.histCount, 0, HIST_CAPACITY)) refuse("the history count", s.histCount);
  for (int32_t k = 0; k < CALLSTACK_COUNT; ++k) {
    if (!inRange(s.callDepths[k], 0, CALLSTACK_DEPTH)) refuse("a call depth", k, s.callDepths[k]);
    // The depth may have been refused one line earlier, so the loop also stops at CALLSTACK_DEPTH
    // to stay inside the array.
    for (int32_t d = 0; d < s.callDepths[k] && d < CALLSTACK_DEPTH; ++d)
      if (!terminated(s.callStacks[k][d].name, sizeof s.callStacks[k][d].name)) refuse("a call frame's name", k, d);
  }
  // loadScripts reads the frame at depth - 1 and resumeMain takes one frame off, so both need at
  // least one.
  if (s.callDepths[CALLSTACK_MAIN] < 1) refuse("the main call stack holds no page");
  for (int32_t i = 0; i < RST_LIST_SIZE; ++i) {
    if (!inRange(s.surfOps.Counts[i], 0, SURF_OP_RECORDS)) refuse("a surface's operation count", i, s.surfOps.Counts[i]);
    for (int32_t k = 0; k < SURF_OP_RECORDS; ++k) {
      const SurfOpRecord& r = s.surfOps.Records[i][k];
      // The condition below matches the one by which replayRecord picks a masked blend. There
      // Words[4] is a list position that also indexes the log's counts, so it must lie below
      // RST_LIST_SIZE.
      const int32_t key = static_cast<int32_t>(s.surfOps.FileKeys[i][k]);
      if (key > 0 && (r.Words[0] >> 16 || r.Words[1] >> 16) && masked(r) && r.Words[4] >= RST_LIST_SIZE)
        refuse("a masked blend's alpha surface", i, static_cast<int32_t>(r.Words[4]));
    }
  }
  const int32_t menuLength = rawWord(s.menu, PAGE_MENU_LIST_LENGTH);
  if (!inRange(menuLength, 0, PAGE_MENU_ENTRIES)) refuse("the menu list length", menuLength);
  for (int32_t q = 0; q < PAGE_QUEUES; ++q) {
    const int32_t n = rawWord(s.events, PAGE_EVENT_QUEUE_COUNTS + 4 * q);
    if (!inRange(n, 0, PAGE_QUEUE_SLOTS)) refuse("an event queue's count", q, n);
  }
  const int32_t items = rawWord(s.events, PAGE_EVENT_MAP_ITEM_COUNT);
  if (!inRange(items, 0, PAGE_MAP_ITEMS)) refuse("the map item count", items);
  for (int32_t i = 0; i < PAGE_CELL_ENTRIES; ++i)
    if (restoresCell(s, i)) checkCell(s.cells[i].cell, i, refuse);
  for (int32_t i = 0; i < MSG_WINDOWS; ++i) checkWindow(s.msgWindows[i], i, refuse);
  if (!inRange(s.msgHideWords[0], 0, MSG_HIDE_CELLS)) refuse("the hidden-cell count", s.msgHideWords[0]);
  if (!terminated(s.cursorFile, sizeof s.cursorFile)) refuse("the cursor file name");
  if (!inRange(s.thumbSource, 0, SURFACE_SLOTS - 1)) refuse("the thumbnail surface", s.thumbSource);
  // The bits above the page number are masked off before the range test; -1 means that no page was
  // open and is accepted.
  if (s.curPageEntry != -1 && !inRange(int32_t(uint32_t(s.curPageEntry) & HIST_PAGE_MASK), 0, PAGE_COUNT - 1))
    refuse("the current page", s.curPageEntry);
  const PageAreaHooks* areas[] = {&PageHooks.Menu, &PageHooks.Events, &PageHooks.Chip};
  const uint8_t* bytes[] = {s.menu, s.events, s.chip};
  const char* names[] = {"the menu table", "the event queues", "the emitter chip"};
  for (int k = 0; k < 3; ++k)
    if (areas[k]->check && !areas[k]->check(bytes[k])) refuse(names[k]);
}

// The IPageStart to resume at: the saved page's, or the nearest page below it without
// PAGE_NO_SNAPSHOT; -1 when none is found in the script.
int32_t resumePc(int32_t slot, int32_t entry) {
  const ScriptSlot* s = SCRslot(slot);
  if (!s) return -1;
  const uint8_t* code = reinterpret_cast<const uint8_t*>(s->code.data());
  const uint32_t bytes = static_cast<uint32_t>(s->code.size() * sizeof(Instruction));
  // If page 12 has PAGE_NO_SNAPSHOT and page 11 does not, the result is the instruction index of
  // page 11's start. A page that is not found ends the search with -1 instead of being stepped
  // over.
  for (int32_t page = static_cast<int32_t>(uint32_t(entry) & HIST_PAGE_MASK); page >= 0; --page) {
    int32_t flags = 0;
    const uint8_t* at = PAGEfindLocation(code, bytes, page, &flags);
    if (!at) return -1;
    if (!(uint32_t(flags) & PAGE_NO_SNAPSHOT)) return static_cast<int32_t>((at - code) / PAGE_INSTRUCTION_BYTES);
  }
  return -1;
}

bool codeHolds(int32_t slot, int32_t offset) {
  const ScriptSlot* s = SCRslot(slot);
  // The offset is in bytes and the code size in instructions, hence the division. It rounds down,
  // so this tests only the range and not the alignment.
  return s && offset >= 0 && size_t(offset / PAGE_INSTRUCTION_BYTES) < s->code.size();
}

// The load call's script file: a name the script gave gets ".gks"; the running script's own
// name, taken when none was given, has it already.
void loadCallFile(char* out) {
  size_t n = 0;
  // Copies at most 255 characters, which leaves five of the 260 bytes for ".gks" and its zero.
  for (; n + 5 < 260 && Saves.LoadCallFile[n]; ++n) out[n] = Saves.LoadCallFile[n];
  out[n] = 0;
  SCRnormalizePath(out);
  // Only the base name is searched, so a dot in a folder name does not count as an extension.
  if (!std::strchr(SCRbaseName(out), '.')) std::memcpy(out + std::strlen(out), ".gks", 5);
}

// Needs a state that checkFields has passed, since it uses the names and the main call depth
// without testing them again. It records slots and counters in the plan and writes no cell or call
// stack itself, so a refusal here can still leave the game as it was.
bool loadScripts(const PageState& s, Plan& plan, Refusal& refuse) {
  for (int32_t i = 0; i < PAGE_CELL_ENTRIES && !refuse.refused; ++i) {
    if (!restoresCell(s, i) || s.cells[i].cell.pc == -1) continue;
    const Cell& c = s.cells[i].cell;
    plan.cellSlot[i] = SCRload(-1, c.scriptName);
    if (!plan.cellSlot[i]) refuse("a cell's script does not load", i);
    else if (!codeHolds(plan.cellSlot[i], c.pc)) refuse("a cell's program counter lies past its script", i, c.pc);
  }
  if (refuse.refused) return false;
  const CallFrame& top = s.callStacks[CALLSTACK_MAIN][s.callDepths[CALLSTACK_MAIN] - 1];
  plan.mainSlot = SCRload(-1, top.name);
  if (!plan.mainSlot) {
    refuse("the page's script does not load");
    return false;
  }
  // With no page open there is no page start to look for, so the saved return frame's own offset
  // is used if the script still reaches that far.
  plan.mainPc = s.curPageEntry == -1 ? (codeHolds(plan.mainSlot, top.offset) ? top.offset / PAGE_INSTRUCTION_BYTES : -1)
                                     : resumePc(plan.mainSlot, s.curPageEntry);
  if (plan.mainPc < 0) {
    refuse("the page's start is not in its script", s.curPageEntry);
    return false;
  }
  // A load call that cannot be made is no reason to refuse: the fault is reported, loadCall stays
  // false and resumeMain goes on at the page start.
  if (Saves.LoadCallLabel[0]) {
    char file[260];
    loadCallFile(file);
    plan.loadCall = SCRload(-1, file) != 0;
    if (!plan.loadCall) DIAGreportSjis("save", "load call: \"%s\" does not load; the page is restored", file);
  }
  return true;
}

// ---- the restore steps ----

void freeUnkept() {
  // The surfaces from SURF_WORK up and the main script's cell are outside these loops and survive
  // whatever the kept lists say.
  for (int32_t n = 0; n < SURF_WORK; ++n)
    if (!RSTisKeptSurface(n)) DXGLfreeSurf(n);
  for (int32_t n = 0; n < CELL_MAIN_SCRIPT; ++n)
    if (!RSTisKeptCell(n)) SCRfreeCell(n);
}

void restoreMusic(const PageState& s) {
  // The record is set again after the play call, so the saved one stands whatever that call writes
  // there. It also stands when the key has no registered name and nothing is played.
  Sound.pageMusic = s.music;
  const PageMusicRecord& m = s.music;
  if (const char* name = FREGfindName(m.registryKey)) SNDplayMusic(name, m.channel, m.loopStart, m.loopEnd, m.left, m.right);
  Sound.pageMusic = s.music;
}

int32_t surfaceAt(int32_t position) {
  if (position < 0 || position >= RST_LIST_SIZE) return -1;
  // List entries are numbers plus one, with 0 for an unused position: an entry of 6 gives surface
  // 5 and an entry of 0 gives -1.
  const int32_t n = RestoreLists.Lists[RST_SURFACES][position] - 1;
  return n >= 0 && n < SURF_PRIMARY ? n : -1;
}

// Positions are signed 16-bit values in the low half of a word: 0x0040FFF0 gives -16.
int32_t lowSigned(uint32_t word) { return static_cast<int16_t>(word & 0xFFFF); }

// Repeats one logged operation, told apart by its key and words. A positive key is a picture:
// loaded whole when both high halves are 0, otherwise blended in at a position, with or without a
// mask. Without such a key, two nonzero low halves are a size to create; failing that, key -1 is a
// colour filter, and the rest only clears the surface's names.
void replayRecord(const PageState& s, int32_t i, int32_t k) {
  const int32_t surface = surfaceAt(i);
  const SurfOpRecord& r = s.surfOps.Records[i][k];
  const int32_t key = static_cast<int32_t>(s.surfOps.FileKeys[i][k]);
  const bool placed = (r.Words[0] >> 16) || (r.Words[1] >> 16);
  const char* name = key > 0 ? FREGfindName(key) : nullptr;
  if (key > 0 && !placed) {
    if (!name) return SURclearNames(surface);
    DXGLloadSurf(surface, name, 0);
    SURsetName(surface, 0, name);
  } else if (key > 0 && masked(r)) {
    const int32_t alpha = surfaceAt(static_cast<int32_t>(r.Words[4]));
    const char* mask = FREGfindName(static_cast<int32_t>(r.Words[5]));
    if (!name || !mask || alpha < 0) return;
    DXGLloadSurfMask(surface, alpha, lowSigned(r.Words[0]), lowSigned(r.Words[1]), name, mask, 0);
    // The load has just been noted again in SurfOpLog, so count - 1 is the record that this name
    // belongs to. The mask's name goes to the alpha surface's latest record in the same way.
    SURsetName(surface, SurfOpLog.Counts[i] - 1, name);
    SURsetName(alpha, SurfOpLog.Counts[r.Words[4]] - 1, mask);
  } else if (key > 0) {
    if (!name) return;
    DXGLloadSurfAdd(surface, lowSigned(r.Words[0]), lowSigned(r.Words[1]), name, static_cast<int32_t>(r.Words[3]));
    SURsetName(surface, SurfOpLog.Counts[i] - 1, name);
  } else if ((r.Words[0] & 0xFFFF) && (r.Words[1] & 0xFFFF)) {
    DXGLcreateSurf(surface, r.Words[0] & 0xFFFF, r.Words[1] & 0xFFFF, static_cast<int32_t>(r.Words[2]));
    SURclearNames(surface);
  } else if (key == -1) {
    uint8_t curves[12];
    // Twelve curve bytes are packed low byte first into Words[3] to Words[5]: byte 5 comes from
    // Words[4] shifted right by 8.
    for (int b = 0; b < 12; ++b) curves[b] = static_cast<uint8_t>(r.Words[3 + b / 4] >> (8 * (b % 4)));
    if (PageHooks.ColourFilter)
      PageHooks.ColourFilter(surface, r.Words[2] & 0xFF, (r.Words[2] >> 8) & 0xFF, curves);
    SURclearNames(surface);
  } else {
    SURclearNames(surface);
  }
}

void restoreSurfaces(const PageState& s) {
  std::memcpy(&SurfOpLog, &s.surfOps, sizeof SurfOpLog);
  // The surface layer notes each replayed operation again, so a replayed log starts empty.
  for (int32_t i = 0; i < RST_LIST_SIZE; ++i)
    if (surfaceAt(i) >= 0 && s.surfOps.Counts[i] > 0) {
      // Zeroing the live count loses nothing, since the replay and the second pass take their
      // records and counts from the saved state.
      SurfOpLog.Counts[i] = 0;
      replayRecord(s, i, 0);
    }
  // Later operations wait until the first one of each listed surface is done, because a masked
  // blend also works on a second surface from the list.
  for (int32_t i = 0; i < RST_LIST_SIZE; ++i)
    for (int32_t k = 1; k < s.surfOps.Counts[i] && surfaceAt(i) >= 0; ++k) replayRecord(s, i, k);
}

// A hook takes over the whole start. Without one, the cell gets its slot and counter and joins the
// thread list with an empty call stack, unless it is already listed or the list is full.
void startCellScript(int32_t n, int32_t slot, int32_t pc) {
  if (PageHooks.StartCellScript) return PageHooks.StartCellScript(n, slot, pc);
  Cell* c = SCRcell(n);
  if (!c) return;
  c->scriptSlot = slot;
  SCRsetCellPc(*c, pc);
  for (int32_t i = 0; i < Interp.ThreadCount; ++i)
    if (Interp.ThreadList[i] == n) return;
  if (Interp.ThreadCount < THREAD_LIST_SIZE) {
    Interp.CallDepths[Interp.ThreadCount] = 0;
    Interp.ThreadList[Interp.ThreadCount++] = n;
  }
}

void restoreCells(const PageState& s, const Plan& plan) {
  for (int32_t i = 0; i < PAGE_CELL_ENTRIES; ++i) {
    if (!restoresCell(s, i)) continue;
    const int32_t n = RestoreLists.Lists[RST_CELLS][i] - 1;
    Cell* c = SCRallocCell(n);
    if (!c) continue;
    const PageCellEntry& e = s.cells[i];
    *c = e.cell;
    // The copied counter and slot number belong to the saved game. They are cleared first, and
    // startCellScript then sets them from the slot that loadScripts obtained.
    c->pc = 0;
    c->scriptSlot = 0;
    if (e.cell.pc != -1) startCellScript(n, plan.cellSlot[i], e.cell.pc / PAGE_INSTRUCTION_BYTES);
    if (e.cell.effectHandle != 0) {
      // The saved handle only tells that the cell had an effect record. A new one is acquired, and
      // the parameters alone are copied into it.
      c->effectHandle = EFPacquire(n);
      if (EffectRecord* r = EFPrecord(c->effectHandle)) std::memcpy(r->params, e.effect.params, sizeof r->params);
    }
    if (c->overlay == OVL_LINKED) c->changed = c->visible = 0;
    else c->changed = 1;
  }
}

void restoreText(const PageState& s) {
  std::memcpy(Text.MsgWindowTable, s.msgWindows, sizeof Text.MsgWindowTable);
  std::memcpy(MsgHide.MsgHideList, s.msgHideList, sizeof MsgHide.MsgHideList);
  MsgHide.MsgHideCount = s.msgHideWords[0];
  MsgHide.MsgHideRequest = s.msgHideWords[1];
  MsgHide.MsgShowRequest = s.msgHideWords[2];
  Engine.MsgHideState = s.msgHideWords[3];
  MsgHide.SavedTextScaleLock = s.msgHideWords[4];
  std::memcpy(Text.FaceConvTable, s.faceConv, sizeof Text.FaceConvTable);
  if (PageHooks.Menu.restore) PageHooks.Menu.restore(s.menu);
  std::memset(Cursor.CursorFile, 0, sizeof Cursor.CursorFile);
  std::memcpy(Cursor.CursorFile, s.cursorFile, sizeof Cursor.CursorFile);
  // The saved name fills the whole field, so the last byte is forced to zero whatever was copied.
  Cursor.CursorFile[sizeof Cursor.CursorFile - 1] = 0;
  Cursor.CursorForced = s.cursorForced;
  std::memcpy(PageWords.RestoreRect, s.restoreRect, sizeof PageWords.RestoreRect);
  Compositor.OverlayMerge = s.overlayMerge;
  Text.RestoreWord = s.textRestoreWord;
}

void restartLoopingSound() {
  char name[kLoopingSoundBytes + 1] = {};
  // Each register holds four characters, low byte first: character 6 is in register 41, shifted
  // right by 16. The array has one byte more than is filled, which keeps the name terminated.
  for (int32_t i = 0; i < kLoopingSoundBytes; ++i)
    name[i] = static_cast<char>(static_cast<uint32_t>(REGget(40 + i / 4)) >> (8 * (i % 4)));
  if (!name[0]) return;
  SNDplayFile(name, REGget(45), REGget(46), REGget(47), REGget(48), REGget(49));
}

void resumeMain(const Plan& plan) {
  Cell* main = SCRcell(CELL_MAIN_SCRIPT);
  if (!main) main = SCRallocCell(CELL_MAIN_SCRIPT);
  // Takes off the frame that saveCallStacks added for this page start. Its place is now the main
  // cell's own counter, so the depth is again what it was when the page was saved.
  --Interp.CallDepths[CALLSTACK_MAIN];
  const ScriptSlot* s = SCRslot(plan.mainSlot);
  PAGEcopyText(main->scriptName, sizeof main->scriptName, s->baseName);
  main->scriptSlot = plan.mainSlot;
  SCRsetCellPc(*main, plan.mainPc);
  main->textCursor = 0;
  if (Saves.LoadCallLabel[0] && plan.loadCall && Interp.CallDepths[CALLSTACK_MAIN] < CALLSTACK_DEPTH) {
    char file[260];
    loadCallFile(file);
    CallFrame frame{};
    PAGEcopyText(frame.name, sizeof frame.name, s->fileName);
    // The load call returns to the page start itself, so the page runs from its beginning once the
    // called script is done.
    frame.offset = plan.mainPc * PAGE_INSTRUCTION_BYTES;
    int32_t slot = 0;
    const int32_t pc = SCRfindExtLabel(&slot, -1, file, Saves.LoadCallLabel, 1);
    if (const ScriptSlot* target = SCRslot(slot); pc >= 0 && target) {
      // The frame is pushed only after the label was found; otherwise the main script stays at the
      // page start set above.
      Interp.CallStacks[CALLSTACK_MAIN][Interp.CallDepths[CALLSTACK_MAIN]++] = frame;
      main->scriptSlot = slot;
      SCRsetCellPc(*main, pc);
      PAGEcopyText(main->scriptName, sizeof main->scriptName, target->baseName);
    }
  }
  // When the main script is the running thread, the interpreter's own copies of name, slot and
  // counter must follow the cell, or it would go on in the old script.
  if (SCRthreadId() == CELL_MAIN_SCRIPT) {
    PAGEcopyText(Interp.CurScriptName, sizeof Interp.CurScriptName, SCRslot(main->scriptSlot)->fileName);
    Interp.CurScriptSlot = main->scriptSlot;
    Interp.StatementPc = SCRcellPc(*main);
  }
  // The load call serves one restore only, whether or not it could be made.
  Saves.LoadCallFile[0] = Saves.LoadCallLabel[0] = 0;
}

void apply(const PageState& s, const Plan& plan) {
  // Uses the rectangle of the game being left, so it has to come before restoreText puts the saved
  // one in its place.
  const Rect r{PageWords.RestoreRect[0], PageWords.RestoreRect[1], PageWords.RestoreRect[2], PageWords.RestoreRect[3]};
  if (r.right > r.left && r.bottom > r.top) DXGLcopyRect(SURF_BACK, r, SURF_WORK, r, COLORKEY_NONE);
  SNDstopMusic(0);
  freeUnkept();
  restoreMusic(s);
  restoreSurfaces(s);
  restoreCells(s, plan);
  if (PageHooks.Chip.restore) PageHooks.Chip.restore(s.chip);

  std::memcpy(History.Entries, s.histEntries, sizeof History.Entries);
  std::memcpy(History.Choices, s.histChoices, sizeof History.Choices);
  History.Count = s.histCount;
  PageWords.PageStartOffset = s.pageStartOffset;
  Text.PageKind = s.histTag;
  PageWords.CurPageEntry = s.curPageEntry;
  // The resumed page start appends its page again, so the saved entry is taken off first. A saved
  // count of 8 becomes 7 here and 8 again once the page start has run; without this the page would
  // be listed twice.
  if (s.curPageEntry != -1 && History.Count > 0 &&
      !(PAGEflagsOf(int32_t(uint32_t(s.curPageEntry) & HIST_PAGE_MASK)) & PAGE_NO_HISTORY))
    --History.Count;

  restoreText(s);
  std::memcpy(Interp.CallStacks, s.callStacks, sizeof Interp.CallStacks);
  std::memcpy(Interp.CallDepths, s.callDepths, sizeof Interp.CallDepths);
  std::memcpy(Registers.RegisterFile, s.registers, sizeof s.registers);
  if (PageHooks.Events.restore) PageHooks.Events.restore(s.events);
  PageWords.ThumbSource = s.thumbSource;
  if (PageHooks.Thumbnail.restore) PageHooks.Thumbnail.restore(s.thumbnail);
  if (PageHooks.Preview.restore) PageHooks.Preview.restore(s.spare);
  // Reads its file name and settings from registers 40 to 49, so the register file must be back by
  // now.
  restartLoopingSound();
  resumeMain(plan);

  // Skip and auto modes of the game being left do not carry over into the loaded page.
  Engine.EngineFlags &= ~(ENG_SKIP_MODE | ENG_AUTO_MODE | ENG_SKIP_ACTIVE | ENG_AUTO_ACTIVE);
  for (int32_t n = 0; n < CELL_MAIN_SCRIPT; ++n)
    if (Cell* c = SCRcell(n)) c->changed = 1;
  if (PageHooks.ReloadCursor) PageHooks.ReloadCursor(Cursor.CursorFile);
}

}  // namespace

// Runs the field checks only. A state that passes can still be refused by PAGErestoreState when
// one of its scripts does not load or does not hold the page start.
int PAGEcheckState(const PageState& state, const char* shownName) {
  Refusal refuse{shownName ? shownName : ""};
  checkFields(state, refuse);
  return refuse.refused ? 0 : 1;
}

int PAGErestoreState(const PageState& state, const char* shownName) {
  Refusal refuse{shownName ? shownName : ""};
  checkFields(state, refuse);
  if (refuse.refused) return 0;
  Plan plan;
  if (!loadScripts(state, plan, refuse)) return 0;
  // The block of the running game becomes the loaded one: its areas without a live owner and
  // its spare area travel on to the next save.
  if (&state != &PageBlock) std::memcpy(static_cast<void*>(&PageBlock), &state, sizeof PageBlock);
  // apply is given PageBlock because state may be that very block, in which case the copy above
  // was skipped.
  apply(PageBlock, plan);
  return 1;
}
