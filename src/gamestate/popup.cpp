// Popup menus.
#include "gamestate/popup.h"

#include <algorithm>
#include <cstring>

#include "gamestate/cell_menu.h"
#include "gamestate/global_data.h"
#include "gamestate/hover.h"
#include "gamestate/saves.h"
#include "render/compositor.h"
#include "render/cursor_state.h"
#include "render/kernels/effect_records.h"
#include "render/kernels/kernels.h"
#include "render/soft_cursor.h"
#include "script/cells.h"
#include "script/command_api.h"
#include "script/engine_flags.h"
#include "script/frame_state.h"
#include "script/input_state.h"
#include "script/register_file.h"
#include "sound/movie.h"
#include "sound/sound.h"
#include "sound/system_voice.h"

// Runs stacked popup menus from a fixed table of integer lines and one short command queue shared
// by them. POPupdate first drains the queue, which opens and closes menus, then passes over the
// open ones in ascending number, testing the pointer and buttons. A decide or cancel goes back
// into the same queue, where a script can read it through the script command before a later update
// consumes it. Opening saves cursor, hide and overlay state that closing restores, so nested menus
// have to close in the reverse order of opening.
PopupState Popup;

namespace {

constexpr uint32_t kBackKeys = (1u << 0) | (1u << 2) | (1u << 30);
constexpr uint32_t kForwardKeys = (1u << 1) | (1u << 3) | (1u << 31);
constexpr uint32_t kDecide = 1u << 4, kCancel = 1u << 5;
constexpr uint32_t kHideWordBits = 0x808000;  // the wait icon and the message text's page wait
constexpr uint32_t kColourKey = 0xFF00FF00;
constexpr int32_t kScreenW = 800, kScreenH = 600;

int32_t* line(int32_t menu, int32_t l) { return Popup.Menus[menu][l]; }
uint32_t& flags(int32_t menu) { return reinterpret_cast<uint32_t&>(Popup.Menus[menu][0][0]); }

// Line 0 has room for seven items; a count outside 0 to 7 is taken as the nearest end.
int32_t itemCount(int32_t menu) { return std::clamp(line(menu, 0)[1], int32_t(0), int32_t(POP_ITEMS)); }
// A current item outside the seven is item 0.
int32_t currentItem(int32_t menu) {
  const int32_t j = line(menu, 0)[2];
  return j >= 0 && j < POP_ITEMS ? j : 0;
}

// A negative menu stands for the whole queue. Otherwise byte 1 decides: 0x0301 belongs to menu 3.
bool belongs(int32_t command, int32_t menu) { return menu < 0 || ((command >> 8) & 0xFF) == menu; }

int32_t countOf(int32_t menu) {
  int32_t n = 0;
  for (int32_t i = 0; i < Popup.QueueCount; ++i) n += belongs(Popup.Queue[i], menu);
  return n;
}

int32_t countBefore(int32_t menu, int32_t index) {
  int32_t n = 0;
  for (int32_t i = 0; i < index && i < Popup.QueueCount; ++i) n += belongs(Popup.Queue[i], menu);
  return n;
}

// Queue index of the k-th command of menu (a negative k is the first), or -1.
int32_t findKth(int32_t menu, int32_t k) {
  if (k < 0) k = 0;
  // k counts down only on this menu's commands, because belongs is tested first: with commands of
  // menus 2, 3, 2 queued, k = 1 for menu 2 gives index 2.
  for (int32_t i = 0; i < Popup.QueueCount; ++i)
    if (belongs(Popup.Queue[i], menu) && k-- == 0) return i;
  return -1;
}

int32_t findLast(int32_t menu) {
  for (int32_t i = Popup.QueueCount - 1; i >= 0; --i)
    if (belongs(Popup.Queue[i], menu)) return i;
  return -1;
}

// The command a k names, with the rule for a k past the end: the menu's last command when k
// reaches the whole queue's count, else none (-1).
int32_t target(int32_t menu, int32_t k, int firstOnlyForMinusOne) {
  // Operation 18 passes 1, so a k below -1 finds nothing; 20 and 21 pass 0 and take any negative k
  // as the first command.
  int32_t i = (firstOnlyForMinusOne && k < -1) ? -1 : findKth(menu, k);
  if (i < 0 && k >= Popup.QueueCount) i = findLast(menu);
  return i;
}

void insertAt(int32_t index, int32_t command) {
  if (index >= POP_QUEUE_SIZE) return;  // the end of a full queue
  // A full queue loses its last command to make room: with 16 queued, an insert at 3 moves entries
  // 3 to 14 up and drops entry 15.
  const int32_t keep = std::min(Popup.QueueCount, POP_QUEUE_SIZE - 1);
  for (int32_t i = keep; i > index; --i) Popup.Queue[i] = Popup.Queue[i - 1];
  Popup.Queue[index] = command;
  Popup.QueueCount = keep + 1;
}

void removeAt(int32_t index) {
  // index must be a live entry, as the count drops even when nothing moves.
  for (int32_t i = index; i + 1 < Popup.QueueCount; ++i) Popup.Queue[i] = Popup.Queue[i + 1];
  --Popup.QueueCount;
}

int32_t queueInsert(int32_t menu, int32_t k, int32_t command) {
  int32_t at = findKth(menu, k);
  if (at < 0) {
    const int32_t last = findLast(menu);
    // Without a k-th command the new one goes right behind the menu's last when k reaches the
    // whole queue's count, otherwise to the end of the queue.
    at = (k >= Popup.QueueCount && last >= 0) ? last + 1 : Popup.QueueCount;
  }
  const int32_t ahead = countBefore(menu, at);
  insertAt(at, command);
  return ahead;
}

void playVoice(int32_t v) {
  int32_t set = 0, selector = 0;
  if (POPvoiceChoice(v, SAVgetGlobalValue(SAV_VAL_EXIT_VOICE), set, selector))
    SNDplaySystemVoice(SND_CH_SYSVOICE, set, selector);
}

void playSelect(const char* name) { SNDplayFile(name, SND_CH_SE_SELECT, -1, -1, 100, 100); }

void moveMouse(int32_t x, int32_t y) {
  if (MENUsetMousePosHook) MENUsetMousePosHook(x, y);
}

void updateCursor() {
  if (DRWsystemCursorHook) DRWsystemCursorHook(1);
}

// Source surface, mask, rectangle and origin of a look line onto the cell.
void setUp(Cell* c, const int32_t* l) {
  c->drawFlags = 0x7030301;
  c->groupBits = 0xFFFFFFFFu;
  c->dependMask = 0xFFFFFFFFu;
  c->source = l[0];
  c->srcX = l[3];
  c->srcY = l[4];
  c->srcW = l[5];
  c->srcH = l[6];
  c->originX = l[7];
  c->originY = l[8];
  // A negative mask number means no mask, and the source is then cut out by the colour key. The
  // effect is stored plus one, leaving 0 for none.
  if (l[1] < 0) {
    c->effect = 0;
    c->colourKey = kColourKey;
  } else {
    c->effect = EFFECT_MASK + 1;
  }
  c->z = l[11];
  c->priority = l[12];
  c->visible = 1;
  c->changed = 1;
}

Cell* makeCell(const int32_t* l, int32_t x, int32_t y) {
  Cell* c = SCRallocCell(l[2]);
  // The caller ignores a failed allocation; later steps look cells up by number and skip one that
  // is absent.
  if (!c) return nullptr;
  setUp(c, l);
  if (l[1] >= 0) {
    c->effectHandle = EFPacquire(l[2]);
    EFPparamOp(c->effectHandle, 0, l[1], 0);
    EFPparamOp(c->effectHandle, 1, 1, 0);
    for (int32_t p = 2; p <= 4; ++p) EFPparamOp(c->effectHandle, p, 0, 0);
  }
  c->x = x;
  c->y = y;
  return c;
}

// The pointer onto the centre of an item's normal look, at the menu's position.
void warpToItem(int32_t menu, int32_t item, int32_t x, int32_t y) {
  const int32_t* l = line(menu, 2 + 2 * item);
  // The look's origin is subtracted to get its left edge: x 400, origin 50 and width 120 put the
  // pointer at 410.
  moveMouse(x - l[7] + l[5] / 2, y - l[8] + l[6] / 2);
}

void open(int32_t m) {
  if (flags(m) & POP_OPEN) return;
  const int32_t* frame = line(m, 1);
  int32_t x = frame[9], y = frame[10];
  if (flags(m) & POP_AT_MOUSE) {
    const int32_t* cur = line(m, 2 + 2 * currentItem(m));
    x = Input.MousePos[0] + cur[7] - cur[5] / 2 - frame[7];
    y = Input.MousePos[1] + cur[8] - cur[6] / 2 - frame[8];
  }
  // Keeps the frame's rectangle on the screen; the items follow because they share x and y. With
  // origin 0 and width 200, x 700 becomes 600. The right and bottom tests come last, so they win
  // for a frame larger than the screen.
  if (x - frame[7] < 0) x = frame[7];
  if (y - frame[8] < 0) y = frame[8];
  if (x - frame[7] + frame[5] >= kScreenW) x = frame[7] - frame[5] + kScreenW;
  if (y - frame[8] + frame[6] >= kScreenH) y = frame[8] - frame[6] + kScreenH;
  makeCell(frame, x, y);
  for (int32_t j = 0; j < itemCount(m); ++j) makeCell(line(m, 2 + 2 * j), x, y);
  MOVpushState();
  uint32_t& f = flags(m);
  // The old value has to go into the flag bit before it is forced to 1, since close reads only the
  // bit.
  f = (f & ~POP_HAD_CURSOR_FORCED) | (Cursor.CursorForced ? uint32_t(POP_HAD_CURSOR_FORCED) : 0u);
  Cursor.CursorForced = 1;
  updateCursor();
  // The whole word is saved, not just the two bits. If a lower menu closed before one opened on
  // top of it, the later close would put the bits back and leave them set.
  line(m, 0)[30] = int32_t(Engine.CursorHideFlag);
  Engine.CursorHideFlag |= kHideWordBits;
  // Done after the clamping, so the pointer lands where the item really is.
  if (f & POP_WARP_ON_OPEN) warpToItem(m, currentItem(m), x, y);
  f = (f & ~POP_HAD_OVERLAY_MERGE) | (Compositor.OverlayMerge ? uint32_t(POP_HAD_OVERLAY_MERGE) : 0u);
  Compositor.OverlayMerge = 1;
  Frame.FullRedrawRequest = 1;
  playVoice(line(m, 0)[3]);
  f |= POP_OPEN;
}

void close(int32_t m) {
  uint32_t& f = flags(m);
  // Without this test a second close would pop a state that was not pushed and restore stale
  // words.
  if (!(f & POP_OPEN)) return;
  SCRfreeCell(line(m, 1)[2]);
  // The item count and cell numbers are read from the table again, so they must still be those
  // used at opening.
  for (int32_t j = 0; j < itemCount(m); ++j) SCRfreeCell(line(m, 2 + 2 * j)[2]);
  MOVpopState();
  Cursor.CursorForced = (f & POP_HAD_CURSOR_FORCED) ? 1 : 0;
  updateCursor();
  Engine.CursorHideFlag = uint32_t(line(m, 0)[30]);
  Compositor.OverlayMerge = (f & POP_HAD_OVERLAY_MERGE) ? 1 : 0;
  Frame.FullRedrawRequest = 1;
  f &= ~POP_OPEN;
}

void closeFrom(int32_t m) {
  // Queues a close for each open menu, highest number first and m last. Position 1 keeps them
  // behind the command now running at the head and ahead of m's next command, so with menus 2 and
  // 4 open a close from 2 runs 4, then 2.
  for (int32_t c = POP_MENUS - 1; c >= m; --c) {
    if (!(flags(c) & POP_OPEN)) continue;
    int32_t command = c << 8;
    POPqueueOp(19, m, 1, &command);
  }
}

void execute(int32_t command) {
  const int32_t code = command & 0xFF, m = (command >> 8) & 0xFF;
  // The menu byte can reach 255 while the table has 16 menus. The quit and thumbnail codes do
  // their work even for a menu outside it; only the closing is skipped.
  const bool known = m < POP_MENUS;
  switch (code) {
    case POP_CMD_CLOSE:
      if (known) close(m);
      break;
    case POP_CMD_OPEN:
      if (known) open(m);
      break;
    case POP_CMD_CLOSE_FROM:
      if (known) closeFrom(m);
      break;
    case POP_CMD_QUIT_VOICE:
      // The voice set comes from menu 15's last line, which is also the hovered look of that
      // menu's item 6.
      Popup.ExitVoiceSet = line(15, 15)[0];
      REGset(REG_QUIT, 1);
      if (known) closeFrom(m);
      break;
    case POP_CMD_THUMBNAIL:
      SAVrefreshThumbnail();
      Engine.TriggerFlags |= TRIGGER_EVENT;
      if (known) closeFrom(m);
      break;
    case POP_CMD_QUIT:
      REGset(REG_QUIT, 1);
      if (known) closeFrom(m);
      break;
    // Other codes change nothing here; they are values meant for scripts and simply leave the
    // queue.
    default:
      break;
  }
}

void showCell(int32_t n, bool hide) {
  Cell* c = SCRcell(n);
  if (!c) return;
  // The cell is marked changed only on a real switch, so calling this every tick causes no
  // needless redraw.
  if (hide && c->visible) {
    c->visible = 0;
    c->changed = 1;
  } else if (!hide && !c->visible) {
    c->visible = 1;
    c->changed = 1;
  }
}

void applyLook(Cell* c, const int32_t* look) {
  if (c->source != look[0] || c->srcX != look[3] || c->srcY != look[4] || c->srcW != look[5] ||
      c->srcH != look[6] || c->originX != look[7] || c->originY != look[8]) {
    c->source = look[0];
    c->srcX = look[3];
    c->srcY = look[4];
    c->srcW = look[5];
    c->srcH = look[6];
    c->originX = look[7];
    c->originY = look[8];
    c->changed = 1;
  }
  // Only a cell created with a mask gets the new mask number. One created without keeps its colour
  // key even if the hovered look names a mask.
  if (c->effect == EFFECT_MASK + 1) EFPparamOp(c->effectHandle, 0, look[1], 0);
}

// A decide or cancel puts the menu's command value back into the queue.
void answer(int32_t m, int32_t command, int32_t voice) {
  playVoice(voice);
  // Position 0 puts the answer ahead of the menu's waiting commands. The queue was drained earlier
  // in this update, so the answer stays readable at least until the next one.
  POPqueueOp(19, m, 0, &command);
  line(m, 0)[31] = command;
}

// Carried from one menu to the next during an update, so a menu affects those with higher numbers.
struct Switches {
  bool noHover = false, hide = false;
  uint32_t result = 0;
};

void handle(int32_t m, Switches& s) {
  uint32_t& f = flags(m);
  const int32_t n = itemCount(m);
  showCell(line(m, 1)[2], s.hide);
  for (int32_t j = 0; j < n; ++j) showCell(line(m, 2 + 2 * j)[2], s.hide);

  const uint32_t oldHover = f & POP_HOVER_BITS;
  f &= ~0xFFu;
  int32_t hovered = -1;
  for (int32_t j = 0; j < n; ++j) {
    Cell* c = SCRcell(line(m, 2 + 2 * j)[2]);
    if (!c) continue;
    const bool on = !s.noHover && HOVpointerOn(*c);
    applyLook(c, line(m, on ? 3 + 2 * j : 2 + 2 * j));
    if (on) {
      f |= 1u << j;
      // Several overlapping items can show their hovered look at once, but the lowest one takes
      // the decide and is the start for key movement.
      if (hovered < 0) hovered = j;
    }
  }

  const uint32_t word = (f & POP_ON_PRESS) ? Input.BtnPressed : Input.BtnReleased;
  const int32_t* l0 = line(m, 0);
  // Decide comes before cancel and cancel before movement. A decide with no item under the pointer
  // does nothing, yet still keeps a cancel of the same tick from being seen.
  if (word & kDecide) {
    if (hovered >= 0) {
      if (f & POP_SOUND_OK) playSelect("SEok");
      answer(m, l0[6 + 2 * hovered], l0[7 + 2 * hovered]);
    }
  } else if (word & kCancel) {
    if (f & POP_SOUND_CANCEL) playSelect("SEcancel");
    answer(m, l0[4], l0[5]);
  } else if (Input.BtnRepeat & (kBackKeys | kForwardKeys)) {
    int32_t t = currentItem(m);
    if (hovered >= 0) {
      const bool back = (Input.BtnRepeat & kBackKeys) != 0;
      // Moves to the neighbour and wraps: of 3 items, back from 0 gives 2 and forward from 2 gives
      // 0. With keys of both directions down, back wins.
      t = back ? (hovered == 0 ? n - 1 : hovered - 1) : (hovered + 1 == n ? 0 : hovered + 1);
    }
    // The frame cell's own position is preferred because open may have moved the menu away from
    // the one in the table.
    const Cell* frame = SCRcell(line(m, 1)[2]);
    const int32_t x = frame ? frame->x : line(m, 1)[9], y = frame ? frame->y : line(m, 1)[10];
    warpToItem(m, t, x, y);
  }

  const uint32_t newHover = f & POP_HOVER_BITS;
  if ((f & POP_SOUND_MOVE) && newHover != oldHover && newHover != 0)
    SNDplayLoaded("SEcmove", SND_CH_SE_MOVE, -1, -1, 100, 100);

  // Set after this menu's own items are done, so it does not block or hide itself.
  if (f & POP_NO_HOVER_ABOVE) s.noHover = true;
  if (f & POP_HIDE_ABOVE) s.hide = true;
  if (f & POP_MODAL) s.result |= 1;
}

}  // namespace

uint32_t POPupdate() {
  while (Popup.QueueCount > 0) {
    const int32_t command = Popup.Queue[0];
    const int32_t m = (command >> 8) & 0xFF;
    execute(command);
    const bool stop = m < POP_MENUS && (flags(m) & POP_ONE_COMMAND);
    // The command stays at the head while it runs and is removed only now, which is what makes
    // position 1 right in closeFrom.
    int32_t i = findKth(m, 0);
    if (i >= 0) removeAt(i);
    if (stop) break;
  }
  Switches s;
  // Ascending order is needed for the switches to reach the menus above. Menu 0 can be opened by a
  // command but gets no pointer or button handling.
  for (int32_t m = 1; m < POP_MENUS; ++m)
    if ((flags(m) & (POP_DEFINED | POP_OPEN)) == (POP_DEFINED | POP_OPEN)) handle(m, s);
  return s.result;
}

int32_t POPqueueOp(int32_t operation, int32_t menu, int32_t k, int32_t* values) {
  const auto inTable = [&](int32_t index) {
    return menu >= 0 && menu < POP_MENUS && k >= 0 && k < POP_LINES && index >= 0 && index < POP_VALUES;
  };
  switch (operation) {
    case 0:
      // Frees no cells and restores no saved state, so open menus have to be closed before this.
      std::memset(Popup.Menus, 0, sizeof Popup.Menus);
      Popup.QueueCount = 0;
      return 0;
    case 1:
      if (values && inTable(0)) std::memcpy(line(menu, k), values, sizeof(int32_t) * POP_VALUES);
      return 0;
    case 2:
      return values && inTable(*values) ? line(menu, k)[*values] : 0;
    case 16:
      // Backwards, because a removal moves the later entries down.
      for (int32_t i = Popup.QueueCount - 1; i >= 0; --i)
        if (belongs(Popup.Queue[i], menu)) removeAt(i);
      return 0;
    case 17:
      return countOf(menu);
    case 18: {
      const int32_t i = target(menu, k, 1);
      // With no such command the result is the menu's command count, 0 when it has none.
      return i >= 0 ? Popup.Queue[i] : countOf(menu);
    }
    case 19:
      return values ? queueInsert(menu, k, *values) : 0;
    case 20:
    case 21: {
      const int32_t i = target(menu, k, 0);
      // Counted before a removal; when nothing is found it is the number of all the menu's
      // commands.
      const int32_t ahead = countBefore(menu, i < 0 ? Popup.QueueCount : i);
      if (i >= 0) {
        if (operation == 21) removeAt(i);
        else if (values) Popup.Queue[i] = *values;
      }
      return ahead;
    }
    default:
      return 0;
  }
}

int POPvoiceChoice(int32_t v, int32_t mode, int32_t& set, int32_t& selector) {
  if (v == 0) return 0;
  // A code from 100 up names both parts itself, whatever the mode: 305 is set 5, selector 3.
  if (v >= 100) {
    set = v % 100;
    selector = v / 100;
    return 1;
  }
  // In mode 1 the sign picks the selector: 7 and -7 both play set 7, the first at random. In other
  // modes a negative code is silent.
  if (mode == 1) {
    set = v > 0 ? v : -v;
    selector = v > 0 ? SYSVOICE_RANDOM : SYSVOICE_ANY_LAST;
    return 1;
  }
  if (v < 0) return 0;
  set = v;
  selector = mode;
  return 1;
}

int POPrecordInUse(int32_t menu) {
  if (menu < 0 || menu >= POP_MENUS) return 0;
  // A record filled with zeros counts as unused.
  for (const auto& l : Popup.Menus[menu])
    for (int32_t v : l)
      if (v != 0) return 1;
  return 0;
}

void POPcmdExCmdCtrl(ArgCursor* cursor) {
  int32_t reg = -1, op = 0;
  SCRreadArgs(cursor, reg, op);
  int32_t menu = 0, lineNo = 0, k = 0, values[POP_VALUES] = {};
  int32_t result = 0;
  bool call = true;
  switch (op) {
    case 0:
      break;
    case 1:
      SCRreadArgs(cursor, menu, lineNo);
      // Values not given stay 0, and more than 32 are left for SCRskipRest.
      for (int32_t i = 0; i < POP_VALUES && SCRargsLeft(cursor) > 0; ++i) SCRreadArg(cursor, values[i]);
      break;
    case 2:
      SCRreadArgs(cursor, menu, lineNo, values[0]);
      break;
    case 16:
    case 17:
      SCRreadArgs(cursor, menu);
      break;
    case 18:
    case 21:
      SCRreadArgs(cursor, menu, k);
      break;
    case 19:
    case 20:
      SCRreadArgs(cursor, menu, k, values[0]);
      break;
    default:
      call = false;
      break;
  }
  SCRskipRest(cursor);
  // Tested after the arguments are read, so the cursor has moved past them even when the table,
  // queue and register are left alone.
  if (SCRreplayGuard()) return;
  if (call) result = POPqueueOp(op, menu, op == 1 || op == 2 ? lineNo : k, values);
  if (reg >= 0 && reg < REG_COUNT) REGset(reg, result);
}
