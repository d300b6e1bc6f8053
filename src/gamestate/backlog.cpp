// The backlog window's controls.
#include "gamestate/backlog.h"

#include "gamestate/global_data.h"
#include "gamestate/hover.h"
#include "platform/display/pattern.h"
#include "platform/display/surface.h"
#include "script/command_api.h"
#include "script/register_file.h"
#include "sound/dsl.h"
#include "text/characters.h"
#include "text/msg_window.h"
#include "text/voice_settings.h"

// Carries out the script's backlog operations on one state word: HISTcmdHistoryCtrl fetches it
// from a register, HISTcontrol applies the operation and the new word goes back. Operation 0 has
// to set the elements up before operation 64 runs frame(), which turns pointer and buttons into at
// most one request a call. The entry count, current entry and visible range stay in script
// registers, while Backlog keeps button states between frames and the values the indicators were
// last placed with.
BacklogState Backlog;

namespace {

enum : int32_t { kPosition = 0, kRange = 1, kClose = 2, kVoice = 3, kPrevious = 4, kNext = 5 };
constexpr uint32_t kDecide = 1u << 4, kCancel = 1u << 5;
constexpr uint32_t kUpKeys = 0x40000004, kDownKeys = 0x80000008;

BacklogElement& element(int32_t k) { return Backlog.Elements[k]; }
// Each element has a run of five patterns, one for each state 0 to 4: the close button, element 2,
// starts at 10 + 5 * 2 = 20 and shows pattern 22 while pointed at.
int32_t firstPattern(int32_t k) { return 10 + 5 * k; }

// Pattern n of the bar surface, within its run of patterns.
bool barRect(int32_t n, PatternRect& out) {
  const Surface* s = DXGLsurf(BACKLOG_BAR_SURFACE);
  if (!s || !s->patternTable) return false;
  // An owned table knows its length. Any other table is taken to end at its first pattern with no
  // width or height, so every pattern up to n has to be checked.
  if (s->patternFlags & PATTERN_OWNED) {
    if (n >= s->patternCount) return false;
  } else {
    for (int32_t i = 0; i <= n; ++i)
      if (s->patternTable[i].width == 0 || s->patternTable[i].height == 0) return false;
  }
  out = s->patternTable[n];
  return true;
}

bool inBar(int32_t n) {
  PatternRect r;
  if (!barRect(n, r)) return false;
  const int64_t mx = Input.MousePos[0], my = Input.MousePos[1];
  return r.x <= mx && mx < int64_t(r.x) + r.width && r.y <= my && my < int64_t(r.y) + r.height;
}

// Multiplies in 64 bits before dividing, so rounding does not add up: 3 entries on a bar 100 high
// have edges at 0, 33, 66 and 100. n must not be 0.
int32_t boundary(const PatternRect& r, int64_t i, int32_t n) { return int32_t(r.y + i * r.height / n); }

// An indicator covers entries first to last of n on bar pattern bar.
void place(int32_t k, int32_t bar, int32_t first, int32_t last, int32_t n) {
  PatternRect r;
  Cell* c = SCRcell(element(k).cell);
  if (n == 0 || !c || !barRect(bar, r)) return;
  c->x = r.x;
  c->y = boundary(r, first, n);
  c->srcW = r.width;
  // The height is the distance between two edges, so neighbouring entries meet without a gap; in
  // the 100 high bar above, entry 1 is 33 high and entry 2 is 34.
  c->srcH = boundary(r, int64_t(last) + 1, n) - c->y;
  c->originX = c->originY = 0;
  c->changed = 1;
}

void placePosition() {
  const int32_t p = REGget(REG_HIST_CURRENT), n = REGget(REG_HIST_COUNT);
  place(kPosition, 0, p, p, n);
  // Noted even when place() returned early, so frame() tries again only after one of the registers
  // changes.
  Backlog.PlacedPosition[0] = p;
  Backlog.PlacedPosition[1] = n;
}

void placeRange() {
  const int32_t first = REGget(REG_HIST_FIRST), last = REGget(REG_HIST_LAST), n = REGget(REG_HIST_COUNT);
  place(kRange, 1, first, last, n);
  Backlog.PlacedRange[0] = first;
  Backlog.PlacedRange[1] = last;
  Backlog.PlacedRange[2] = n;
}

bool pointerOnElement(int32_t k) {
  const Cell* c = SCRcell(element(k).cell);
  return c && HOVpointerOn(*c);
}

// Hover states of an enabled button and its pattern; true when the pointer is on it.
bool hover(int32_t k) {
  BacklogElement& e = element(k);
  const bool on = pointerOnElement(k);
  // State 0 is disabled and stays so. 1 and 2 are idle without and with the pointer, 3 and 4 the
  // same while a voice plays, so a 3 becomes 4 under the pointer and falls back to 3.
  if (e.state >= 1) e.state = on ? (e.state >= 3 ? 4 : 2) : (e.state >= 3 ? 3 : 1);
  if (e.state != e.shown && SCRcell(e.cell)) {
    DXGLselectPattern(e.cell, firstPattern(k) + e.state, -1);
    if (Cell* c = SCRcell(e.cell)) c->changed = 1;
    // Set only once the cell exists, so a missing cell gets its pattern on a later frame.
    e.shown = e.state;
  }
  return on;
}

void enable(int32_t k, bool enabled) {
  BacklogElement& e = element(k);
  // Only a disabled button is raised to 1; one already enabled keeps its state for hover() to
  // update.
  if (!enabled) e.state = 0;
  else if (e.state == 0) e.state = 1;
}

bool voiceOn() {
  const int32_t slot = REGget(REG_HIST_VOICE_SLOT), ch = REGget(REG_HIST_VOICE_CHARACTER);
  // These checks also guard voicePlaying(), which uses the slot as an index unchecked and so may
  // be called only after voiceOn() has returned true.
  if (slot < 0 || slot >= VOICE_SLOTS || ch < 0 || ch >= CHARACTERS) return false;
  return SAVtestGlobalFlag(Characters.CharacterVoiceFlags[ch]) != 0;
}

bool voicePlaying() {
  uint32_t status = 0;
  DSLgetStatus(VoiceSettings.VoiceChannels[REGget(REG_HIST_VOICE_SLOT)], &status);
  return (status & CH_PLAYING) != 0;
}

enum class Request { None, Entry, Previous, Next, Close, Voice };

uint32_t frame() {
  Request req = Request::None;
  int32_t entry = 0;
  const int32_t current = REGget(REG_HIST_CURRENT), n = REGget(REG_HIST_COUNT);

  // hover() comes before the test of state 2, so a press counts for the place the pointer has in
  // this frame. The first request found wins: close, previous, next, bar, then voice.
  enable(kClose, true);
  const bool onClose = hover(kClose);
  if ((element(kClose).state == 2 && (Input.BtnPressed & kDecide)) || (Input.BtnPressed & kCancel))
    req = Request::Close;

  enable(kPrevious, current > 0);
  const bool onPrevious = hover(kPrevious);
  if (req == Request::None && element(kPrevious).state != 0 &&
      ((Input.BtnRepeat & kUpKeys) || (element(kPrevious).state == 2 && (Input.BtnRepeat & kDecide))))
    req = Request::Previous;

  enable(kNext, current < n - 1);
  const bool onNext = hover(kNext);
  if (req == Request::None && element(kNext).state != 0 &&
      ((Input.BtnRepeat & kDownKeys) || (element(kNext).state == 2 && (Input.BtnRepeat & kDecide))))
    req = Request::Next;

  if (Backlog.PlacedPosition[0] != current || Backlog.PlacedPosition[1] != n) placePosition();
  const bool onBar = inBar(0);
  PatternRect bar;
  // Held rather than pressed, so dragging along the bar keeps choosing entries. With 4 entries on
  // a bar from 0 to 100, a pointer at 60 passes the edges 25 and 50 and picks entry 2.
  if (req == Request::None && onBar && (Input.BtnHeld & kDecide) && barRect(0, bar)) {
    int32_t i = 0;
    while (i < n && Input.MousePos[1] >= boundary(bar, int64_t(i) + 1, n)) ++i;
    // Holding still on the current entry asks for nothing.
    if (i != current) {
      req = Request::Entry;
      entry = i;
    }
  }

  if (Backlog.PlacedRange[0] != REGget(REG_HIST_FIRST) || Backlog.PlacedRange[1] != REGget(REG_HIST_LAST) ||
      Backlog.PlacedRange[2] != n)
    placeRange();

  BacklogElement& v = element(kVoice);
  if (voiceOn()) {
    if (voicePlaying()) {
      // States are replaced only when playback starts or stops, so the hover half of the state
      // survives from frame to frame.
      if (v.state < 3) v.state = 3;
    } else if (v.state != 1 && v.state != 2) {
      v.state = 1;
    }
  } else {
    v.state = 0;
  }
  hover(kVoice);
  // The pointer need not be on the voice button: a decide press anywhere off the other buttons and
  // the bar asks for the voice. A disabled previous or next button still blocks it, as hover()
  // reports the pointer regardless of state.
  if (req == Request::None && !onClose && !onPrevious && !onNext && !onBar && v.state != 0 &&
      (Input.BtnPressed & kDecide))
    req = Request::Voice;

  // The new current entry is written after the indicator was checked, so the indicator follows on
  // the next frame.
  switch (req) {
    case Request::Entry:
      REGset(REG_HIST_CURRENT, entry);
      return BACKLOG_REQ_ENTRY;
    case Request::Previous:
      REGset(REG_HIST_CURRENT, current - 1);
      return BACKLOG_REQ_ENTRY;
    case Request::Next:
      REGset(REG_HIST_CURRENT, current + 1);
      return BACKLOG_REQ_ENTRY;
    case Request::Close:
      return BACKLOG_REQ_CLOSE;
    case Request::Voice:
      return BACKLOG_REQ_VOICE;
    case Request::None:
      break;
  }
  return 0;
}

void showAll(int32_t visible) {
  for (const BacklogElement& e : Backlog.Elements) {
    if (!e.controlled) continue;
    if (Cell* c = SCRcell(e.cell)) {
      c->visible = visible;
      c->changed = 1;
    }
  }
}

}  // namespace

uint32_t HISTcontrol(int32_t op, uint32_t state) {
  // Request bits and the touched bit lie above the low half and are dropped here, so a request
  // lasts until the next operation.
  const uint32_t low = state & 0xFFFF;
  switch (op) {
    case 0:
      for (int32_t k = 0; k < BACKLOG_ELEMENTS; ++k) {
        BacklogElement& e = element(k);
        if (!e.controlled) continue;
        // The run's first pattern is selected directly, so shown must say 0 too; the next frame
        // then sees an enabled button as changed and gives it its proper pattern.
        e.state = e.shown = 0;
        if (SCRcell(e.cell)) {
          DXGLselectPattern(e.cell, firstPattern(k), -1);
          SCRcell(e.cell)->changed = 1;
        }
      }
      placePosition();
      placeRange();
      return BACKLOG_TOUCHED | BACKLOG_SET_UP;
    case 16:
      showAll(1);
      return low | BACKLOG_SHOWN | BACKLOG_TOUCHED;
    case 32:
      showAll(0);
      return (low & ~BACKLOG_SHOWN) | BACKLOG_TOUCHED;
    case 48:
      return (low & ~BACKLOG_SET_UP) | BACKLOG_TOUCHED;
    case 64:
      return low | frame();
    default:
      return low;
  }
}

void HISTcmdHistoryCtrl(ArgCursor* cursor) {
  int32_t op = -1, reg = -1, x = 0, y = 0, unused = 0;
  SCRreadArgs(cursor, op, reg, x, y, unused);
  SCRskipRest(cursor);
  // The state lives in a register: one outside the file has no state to work on.
  if (reg < 0 || reg >= REG_COUNT) return;
  // The operation then falls to HISTcontrol's default, which keeps just the low half of the state.
  if (op == 128) Text.DrawOffsetHistory = {x, y};
  REGset(reg, int32_t(HISTcontrol(op, uint32_t(REGget(reg)))));
}
