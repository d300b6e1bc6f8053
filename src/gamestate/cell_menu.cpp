// Cell menus: the script waits until the player picks one of several highlight cells with the
// pointer or the keyboard. Two tables with the same commands: Menu, which the page state
// saves, and SMenu.
#include "gamestate/cell_menu.h"

#include <algorithm>
#include <cstring>

#include "host/bytes.h"
#include "host/diag.h"
#include "render/cursor_state.h"
#include "script/cells.h"
#include "script/command_api.h"
#include "script/engine_flags.h"
#include "script/input_state.h"
#include "sound/sound.h"
#include "text/msg_commands.h"
#include "text/msg_window.h"

// Runs a wait in which the player picks one of a table's items. Commands fill the table first;
// then runMenu calls MENUstep for each frame, which refreshes the items' cells, looks for a decide
// or a cancel and lastly lets the keyboard move the pointer. A finished step puts its result in a
// register, an unfinished one keeps the script waiting. Both menus share this code, and the flag
// full turns on what Menu alone has: message window hiding, the cancel rectangle and polling. The
// fields started and pressed carry a wait from one frame to the next.
CellMenusState CellMenus;
void (*MENUsetMousePosHook)(int32_t x, int32_t y) = nullptr;

namespace {

constexpr uint32_t kChoosing = (1u << 4) | (1u << 14) | (1u << 15);
constexpr uint32_t kBack = (1u << 0) | (1u << 2) | (1u << 30);
constexpr uint32_t kForward = (1u << 1) | (1u << 3) | (1u << 31);
constexpr uint32_t kCancelButton = 1u << 5;

bool validItem(int32_t item) { return item >= 0 && item < MENU_ITEMS; }
bool validCell(int32_t cell) { return cell >= -1 && cell < CELL_COUNT; }

// A cleared item has status 0 and cannot be chosen until defineItem() sets its defined bit.
bool choosable(const MenuItem& it) { return (it.status & MENU_DEFINED) && !(it.status & MENU_NOT_CHOOSABLE); }

// show() and hide() change the status bits and the cell together, keeping exactly one of shown and
// hidden set.
void show(MenuItem& it, Cell* c) {
  it.status = (it.status & ~MENU_HIDDEN) | MENU_SHOWN;
  c->visible = 1;
  c->changed = 1;
}

void hide(MenuItem& it, Cell* c) {
  it.status = (it.status & ~MENU_SHOWN) | MENU_HIDDEN;
  c->visible = 0;
  c->changed = 1;
}

bool pointerOn(const Cell& c) {
  const int64_t mx = Input.MousePos[0], my = Input.MousePos[1];
  // The origin shifts the cell's rectangle: x 100, origin 20 and width 50 cover 80 to 129. 64-bit
  // sums keep extreme positions from overflowing.
  const int64_t left = int64_t(c.x) - c.originX, top = int64_t(c.y) - c.originY;
  return left <= mx && mx < left + c.srcW && top <= my && my < top + c.srcH;
}

void playSelect(const char* name) { SNDplayFile(name, SND_CH_SE_SELECT, -1, -1, 100, 100); }

// Hides every active item's cell (a decide, or the windows hiding).
void hideActive(CellMenu& m, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    MenuItem& it = m.table.items[i];
    // A value of 0 marks an inactive item, whose cell the menu leaves alone.
    if (it.value == 0) continue;
    if (Cell* c = SCRcell(it.cell)) hide(it, c);
  }
}

void setCompanions(CellMenu& m, int32_t visible) {
  for (int32_t i = 0; i < m.table.companionCount; ++i) {
    Cell* c = SCRcell(m.table.companions[i]);
    if (!c || c->visible == visible) continue;
    c->visible = visible;
    c->changed = 1;
  }
}

// Only the lowest and highest bytes of CursorHideFlag and the lowest byte of MsgHideState count.
bool windowsHidden() { return (Engine.CursorHideFlag & 0xFF0000FFu) || (Engine.MsgHideState & 0xFF); }

// The message windows' hide and show requests, as the page waits carry them out.
void followHiding(CellMenu& m, int32_t count) {
  // Read once, before either branch changes the hide state, so a show request is taken only while
  // hidden and a hide request only while not.
  const bool hidden = windowsHidden();
  if (hidden && MsgHide.MsgShowRequest) {
    setCompanions(m, 1);
    for (int32_t i = 0; i < count; ++i) {
      MenuItem& it = m.table.items[i];
      Cell* c = SCRcell(it.cell);
      if (it.value == 0 || !c) continue;
      // Only pinned cells come back here; an ordinary highlight reappears in MENUstep when the
      // pointer is on it.
      if (c->visible && (it.status & MENU_NO_HIGHLIGHT)) hide(it, c);
      else if (!c->visible && (it.status & MENU_PINNED)) show(it, c);
    }
    MsgHide.MsgShowRequest = 0;
    Engine.MsgHideState = 0;
    TXTscaleLock() = MsgHide.SavedTextScaleLock;
  } else if (!hidden && MsgHide.MsgHideRequest) {
    setCompanions(m, 0);
    hideActive(m, count);
    // Kept for the show request, which puts this value back.
    MsgHide.SavedTextScaleLock = TXTscaleLock();
    Engine.MsgHideState = MsgHide.MsgHideRequest;
    MsgHide.MsgHideRequest = 0;
  } else {
    return;
  }
  // Reached only when the hiding changed. A press begun before is forgotten, and the next step
  // marks the companion cells changed again.
  m.pressed = MENU_PRESSED_NONE;
  m.started = 0;
}

// The nearest choosable item from start in steps of dir, wrapping; -1 for none.
int32_t nearest(const CellMenu& m, int32_t count, int32_t start, int32_t dir) {
  for (int32_t k = 1; k <= count; ++k) {
    // % keeps the sign in C++, so count is added before the second %: from 0 going back in 5
    // items, -1 becomes 4. k runs up to count, so start itself is tried last. count must be above
    // 0, which keyboardMove() sees to.
    const int32_t i = ((start + dir * k) % count + count) % count;
    if (choosable(m.table.items[i])) return i;
  }
  return -1;
}

void keyboardMove(CellMenu& m, int32_t count, int32_t hovered) {
  const uint32_t keys = Input.BtnRepeat;
  if (count <= 0 || !(keys & (kBack | kForward))) return;
  const bool both = (keys & kBack) && (keys & kForward);
  int32_t target = -1;
  if (keys & kBack) target = nearest(m, count, hovered >= 0 ? hovered : 0, -1);
  // With nothing pointed at, back begins at the last item and forward at item 0. When both
  // directions are down, forward overwrites the back target and begins at item 1.
  if (keys & kForward) target = nearest(m, count, hovered >= 0 ? hovered : both ? 0 : -1, 1);
  if (target < 0 || target == hovered) return;
  const Cell* c = SCRcell(m.table.items[target].cell);
  if (!c) return;
  // A quarter of the shorter side in from the cell's x and y: a cell of 80 by 40 gives 10 each
  // way.
  const int32_t d = std::min(c->srcW, c->srcH) / 4;
  const int32_t x = c->x + d, y = c->y + d;
  if (MENUsetMousePosHook) MENUsetMousePosHook(x, y);
  // The items have already been gone through in this frame, so the highlight follows on the next
  // step.
  Input.MousePos[0] = x;
  Input.MousePos[1] = y;
}

MenuStep cancel(CellMenu& m, uint32_t flags, uint32_t soundFlag) {
  if (flags & soundFlag) playSelect("SEcancel");
  // The wait's state is put back for the next menu, but the items' cells stay as they are, unlike
  // after a decide.
  m.started = 0;
  m.pressed = MENU_PRESSED_NONE;
  return {false, MENU_RESULT_CANCELLED};
}

void runMenu(CellMenu& m, bool full, ArgCursor* cursor) {
  int32_t count = 0, reg = -1, flags = 0;
  // The arguments are read before the replay guard, here and in the other commands, so that the
  // cursor passes them during a replay too.
  SCRreadArgs(cursor, count, reg, flags);
  if (SCRreplayGuard()) return;
  // Set again on every waiting frame of SMenu and cleared when it ends; Menu leaves it alone.
  if (!full) Cursor.CursorForced = 1;
  const MenuStep s = MENUstep(m, full, count, uint32_t(flags));
  if (s.waiting) {
    SCRstepWait();
    return;
  }
  if (!full) Cursor.CursorForced = 0;
  REGset(reg, s.result);
}

// The cancel rectangle and the wait's own state are not touched. Old companion numbers stay in the
// array, but a count of 0 puts them out of use.
void clearTable(CellMenu& m) {
  for (MenuItem& it : m.table.items) it = MenuItem{0, 0, 0};
  m.table.companionCount = 0;
}

void defineItem(CellMenu& m, ArgCursor* cursor) {
  int32_t item = -1, cell = 0, value = 0;
  SCRreadArgs(cursor, item, cell, value);
  if (SCRreplayGuard() || !validItem(item)) return;
  MenuItem& it = m.table.items[item];
  it.cell = cell;
  it.value = value;
  // Added to the status rather than replacing it, so flags set earlier, such as pinned, survive a
  // new definition.
  it.status |= MENU_DEFINED;
}

void addCompanion(CellMenu& m, ArgCursor* cursor) {
  int32_t cell = -1;
  SCRreadArgs(cursor, cell);
  if (SCRreplayGuard()) return;
  CellMenuRecord& t = m.table;
  if (t.companionCount >= MENU_COMPANIONS) return;
  // A cell is listed once at most; a repeat, like an addition to a full list, is ignored.
  if (std::find(t.companions, t.companions + t.companionCount, cell) != t.companions + t.companionCount) return;
  t.companions[t.companionCount++] = cell;
}

void removeCompanion(CellMenu& m, ArgCursor* cursor) {
  int32_t cell = -1;
  SCRreadArgs(cursor, cell);
  if (SCRreplayGuard()) return;
  CellMenuRecord& t = m.table;
  if (cell == -1) {
    t.companionCount = 0;
    return;
  }
  // Closes the gap and keeps the order: 5, 7, 9 without 7 becomes 5, 9 with a count of 2. The
  // removed cell's visibility does not change.
  int32_t* end = std::remove(t.companions, t.companions + t.companionCount, cell);
  t.companionCount = int32_t(end - t.companions);
}

void statusGet(CellMenu& m, ArgCursor* cursor) {
  int32_t item = -1, reg = -1;
  SCRreadArgs(cursor, item, reg);
  if (SCRreplayGuard() || !validItem(item)) return;
  // The defined bit is the sign bit, so a defined item reads as a negative number.
  REGset(reg, int32_t(m.table.items[item].status));
}

void statusSet(CellMenu& m, ArgCursor* cursor) {
  int32_t item = -1, value = 0, op = 0;
  SCRreadArgs(cursor, item, value, op);
  if (SCRreplayGuard() || !validItem(item)) return;
  uint32_t& s = m.table.items[item].status;
  // 1 adds bits, 2 removes them and any other operation replaces the whole word. A replacement
  // without the defined bit leaves the item unchoosable.
  if (op == 1) s |= uint32_t(value);
  else if (op == 2) s &= ~uint32_t(value);
  else s = uint32_t(value);
}

}  // namespace

MenuStep MENUstep(CellMenu& m, bool full, int32_t count, uint32_t flags) {
  // Keeps a script's count within the table.
  count = std::clamp(count, 0, int32_t(MENU_ITEMS));
  if (!m.started) {
    for (int32_t i = 0; i < m.table.companionCount; ++i)
      if (Cell* c = SCRcell(m.table.companions[i])) c->changed = 1;
    m.started = 1;
  }
  // Must run before the hide state is read below, so that a request takes effect in the same
  // frame.
  if (full) followHiding(m, count);
  const bool hidden = full && windowsHidden();
  int32_t hovered = -1;
  for (int32_t i = 0; i < count; ++i) {
    MenuItem& it = m.table.items[i];
    // Each item starts the frame as neither pointed at nor shown, even an inactive one; show()
    // sets the shown bit again.
    it.status = (it.status & ~(MENU_POINTED | MENU_SHOWN | 0x8000u)) | MENU_HIDDEN;
    if (hidden || it.value == 0) continue;
    Cell* c = SCRcell(it.cell);
    if (!c) continue;
    if (pointerOn(*c)) {
      it.status |= MENU_POINTED;
      // Where items overlap, the last one wins: with the pointer on items 2 and 5, both may light
      // up but 5 is the one chosen.
      hovered = i;
      if (it.status & MENU_NO_HIGHLIGHT) continue;
      // Taken before show() makes the cell visible, so the move sound plays once on entering and
      // not for a pinned cell already in view.
      const bool appears = !c->visible;
      show(it, c);
      if (appears && (flags & MENU_MOVE_SOUND)) SNDplayLoaded("SEcmove", SND_CH_SE_MOVE, -1, -1, 100, 100);
    } else if (it.status & MENU_PINNED) {
      if (!c->visible) show(it, c);
    } else if (c->visible) {
      hide(it, c);
    }
  }
  // While the windows are hidden, no press, cancel or key reaches the menu.
  if (hidden) return {true, 0};
  // A decide press on a message-window button is the button's.
  const uint32_t choosing = full && REGget(94) != 0 ? kChoosing & ~(1u << 4) : kChoosing;
  // 255 lies above the highest item, 31, so a press off the items differs from both an item and no
  // press at all.
  if (Input.BtnPressed & choosing) m.pressed = hovered >= 0 ? hovered : MENU_PRESSED_OFF_ITEMS;
  if (Input.BtnReleased & choosing) {
    // Press and release must fall on the same item: pressing on 3 and letting go on 4 decides
    // nothing.
    if (hovered >= 0 && hovered == m.pressed && choosable(m.table.items[hovered])) {
      if (flags & MENU_OK_SOUND) playSelect("SEok");
      hideActive(m, count);
      m.started = 0;
      m.pressed = MENU_PRESSED_NONE;
      return {false, hovered};
    }
    // Menu needs a press made during this wait, so letting go of a button held from before does
    // not cancel it. SMenu cancels on such a release too.
    if ((flags & MENU_CANCEL_RELEASE) && (!full || m.pressed != MENU_PRESSED_NONE))
      return cancel(m, flags, MENU_CANCEL_RELEASE_SOUND);
  }
  if ((flags & MENU_CANCEL_BUTTON) && (Input.BtnReleased & kCancelButton))
    return cancel(m, flags, MENU_CANCEL_BUTTON_SOUND);
  // SMenu has no cancel rectangle of its own, so it takes no outside cancel.
  if (full && (flags & MENU_CANCEL_OUTSIDE)) {
    const int32_t* r = m.table.cancelRect;
    const int32_t mx = Input.MousePos[0], my = Input.MousePos[1];
    // The pointer's position alone cancels; no button is needed.
    if (!(r[0] <= mx && mx < r[2] && r[1] <= my && my < r[3])) return cancel(m, flags, MENU_CANCEL_OUTSIDE_SOUND);
  }
  keyboardMove(m, count, hovered);
  // Started and pressed are kept, so the next poll carries on with a press begun in this one.
  if (full && (flags & MENU_POLL)) return {false, MENU_RESULT_NOTHING_YET};
  return {true, 0};
}

namespace {

// The page state's layout of the table: cells, values, the companion list (room for 32),
// its length, status words, the cancel rectangle.
enum : size_t { kCells = 0, kValues = 128, kList = 256, kListLength = 384, kStatus = 388, kCancel = 516 };

// Nothing is checked here, so the table may be used only after MENUcheckRecord() accepts it. The
// stored form keeps cells, values and status words in separate arrays, where the table in memory
// keeps them together per item.
CellMenuRecord readRecord(const uint8_t* in) {
  CellMenuRecord t{};
  for (int32_t i = 0; i < MENU_ITEMS; ++i)
    t.items[i] = MenuItem{HOSTreadI32(in + kCells + 4 * i), HOSTreadI32(in + kValues + 4 * i),
                          HOSTreadU32(in + kStatus + 4 * i)};
  for (int32_t i = 0; i < MENU_COMPANIONS; ++i) t.companions[i] = HOSTreadI32(in + kList + 4 * i);
  t.companionCount = HOSTreadI32(in + kListLength);
  for (int32_t i = 0; i < 4; ++i) t.cancelRect[i] = HOSTreadI32(in + kCancel + 4 * i);
  return t;
}

}  // namespace

void MENUsaveRecord(uint8_t* out) {
  const CellMenuRecord& t = CellMenus.Menu.table;
  // The list has room for 32 companions but only 16 are written, so this leaves bytes 320 to 383
  // zero.
  std::memset(out, 0, MENU_STORED_BYTES);
  for (int32_t i = 0; i < MENU_ITEMS; ++i) {
    HOSTwriteU32(out + kCells + 4 * i, uint32_t(t.items[i].cell));
    HOSTwriteU32(out + kValues + 4 * i, uint32_t(t.items[i].value));
    HOSTwriteU32(out + kStatus + 4 * i, t.items[i].status);
  }
  for (int32_t i = 0; i < MENU_COMPANIONS; ++i) HOSTwriteU32(out + kList + 4 * i, uint32_t(t.companions[i]));
  HOSTwriteU32(out + kListLength, uint32_t(t.companionCount));
  for (int32_t i = 0; i < 4; ++i) HOSTwriteU32(out + kCancel + 4 * i, uint32_t(t.cancelRect[i]));
}

bool MENUcheckRecord(const uint8_t* in) {
  const CellMenuRecord t = readRecord(in);
  // Checked first, because the loop below uses the count to index the companions.
  if (t.companionCount < 0 || t.companionCount > MENU_COMPANIONS) {
    DIAGreport("menu", "the saved menu table counts %d companion cells", t.companionCount);
    return false;
  }
  // 0 can stand for nothing wrong because cell 0 is itself valid; -1 passes as well. Of several
  // bad cells the last is reported, and items that were never defined are checked too.
  int32_t bad = 0;
  for (int32_t i = 0; i < t.companionCount; ++i)
    if (!validCell(t.companions[i])) bad = t.companions[i];
  for (const MenuItem& it : t.items)
    if (!validCell(it.cell)) bad = it.cell;
  if (bad != 0) {
    DIAGreport("menu", "the saved menu table names cell %d", bad);
    return false;
  }
  return true;
}

bool MENUrestoreRecord(const uint8_t* in) {
  if (!MENUcheckRecord(in)) return false;
  CellMenus.Menu.table = readRecord(in);
  return true;
}

void MENUcmdMenuInit(ArgCursor*) {
  if (!SCRreplayGuard()) clearTable(CellMenus.Menu);
}
void MENUcmdSetMenu(ArgCursor* cursor) { defineItem(CellMenus.Menu, cursor); }
void MENUcmdMenu(ArgCursor* cursor) { runMenu(CellMenus.Menu, true, cursor); }
void MENUcmdMenuCSet(ArgCursor* cursor) { addCompanion(CellMenus.Menu, cursor); }
void MENUcmdMenuCReset(ArgCursor* cursor) { removeCompanion(CellMenus.Menu, cursor); }
void MENUcmdMenuStsGet(ArgCursor* cursor) { statusGet(CellMenus.Menu, cursor); }
void MENUcmdMenuStsSet(ArgCursor* cursor) { statusSet(CellMenus.Menu, cursor); }
void MENUcmdSetMenuRect(ArgCursor* cursor) {
  int32_t x = 0, y = 0, w = 0, h = 0;
  SCRreadArgs(cursor, x, y, w, h);
  if (SCRreplayGuard()) return;
  int32_t* r = CellMenus.Menu.table.cancelRect;
  r[0] = x;
  r[1] = y;
  // Edges are stored instead of sizes: x 10 and width 100 give a right edge of 110, just outside.
  // Unsigned addition wraps where a signed overflow would be undefined.
  r[2] = int32_t(uint32_t(x) + uint32_t(w));
  r[3] = int32_t(uint32_t(y) + uint32_t(h));
}
void MENUcmdSMenuInit(ArgCursor*) {
  if (!SCRreplayGuard()) clearTable(CellMenus.SMenu);
}
void MENUcmdSetSMenu(ArgCursor* cursor) { defineItem(CellMenus.SMenu, cursor); }
void MENUcmdSMenu(ArgCursor* cursor) { runMenu(CellMenus.SMenu, false, cursor); }
void MENUcmdSMenuCSet(ArgCursor* cursor) { addCompanion(CellMenus.SMenu, cursor); }
void MENUcmdSMenuCReset(ArgCursor* cursor) { removeCompanion(CellMenus.SMenu, cursor); }
void MENUcmdSMenuStsGet(ArgCursor* cursor) { statusGet(CellMenus.SMenu, cursor); }
void MENUcmdSMenuStsSet(ArgCursor* cursor) { statusSet(CellMenus.SMenu, cursor); }
