// The GUI windows' per-tick update: the pointer glide, the input snapshot and its virtual
// channels, the windows' handler, hold and release requests, then per control the hit test,
// hover and press level, the actions bound to buttons and the picture animation.
#include <cmath>
#include <cstring>

#include "gamestate/cell_menu.h"
#include "gamestate/gui.h"
#include "platform/display/pattern.h"
#include "render/screen_commands.h"
#include "script/cells.h"
#include "script/input_state.h"
#include "script/math.h"
#include "sound/sound.h"

namespace {

// Runs the windows once per tick. The pointer and the input snapshot are settled first, since the
// later steps read them; then each window in number order handles its requests, resets its
// per-tick state and, if defined and unlocked, goes through two passes. The first finds hits,
// hover and look level and fires actions, the second turns the finished states into pictures. The
// passes talk through the control state words and a PassState that lasts for one window, while the
// button snapshot and the glide are shared by them all.
constexpr uint32_t kFrameClear = 0x1 | 0x2 | 0x8 | 0x100 | 0x200 | 0x1000000 | 0x2000000 | 0x10000000;
constexpr uint32_t kWindowClear = 0x100 | 0x200 | 0x10000000;
constexpr uint32_t kPointerSwitch = 0x80000000;

// The floating root can be off by rounding for large values, so the two loops correct it until r *
// r <= v < (r + 1) * (r + 1); 10 gives 3.
int64_t isqrt(int64_t v) {
  int64_t r = int64_t(std::sqrt(double(v)));
  while (r > 0 && r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// A weighted mean in 64 bits, so the products do not overflow. The callers pass weights that add
// up to d, and d must not be 0.
int32_t mix(int64_t a, int64_t wa, int64_t b, int64_t wb, int64_t d) { return int32_t((wa * a + wb * b) / d); }

void advanceGlide(GuiGlide& g) {
  const uint32_t kind = g.kind & 0xFFFF;
  // Nothing to do without a kind, or once the high half repeats it as the finished mark that
  // finish() sets.
  if (kind == 0 || kind == (g.kind >> 16)) return;
  const int64_t n = g.steps;
  const auto finish = [&](uint32_t done) {
    g.x = g.targetX;
    g.y = g.targetY;
    g.kind |= done;
  };
  switch (kind) {
    case 1:
      // From 0 to 100 in 4 steps the pointer passes 25, 50, 75 and 100, and the fifth tick marks
      // the end. A step count of 0 ends at once, which also keeps the division away from 0.
      if (g.step < n) {
        ++g.step;
        g.x = mix(g.startX, n - g.step, g.targetX, g.step, n);
        g.y = mix(g.startY, n - g.step, g.targetY, g.step, n);
      } else {
        finish(0x10000);
      }
      break;
    case 2:
      if (g.step < n) {
        ++g.step;
        // The sine is the target's share out of 65536, its angle growing to 16384 at the last
        // step.
        const int64_t t = MTHsin16(int32_t(int64_t(g.step) * 16384 / n));
        g.x = mix(g.startX, 65536 - t, g.targetX, t, 65536);
        g.y = mix(g.startY, 65536 - t, g.targetY, t, 65536);
      } else {
        finish(0x20000);
      }
      break;
    case 4:
      if (g.step < n) {
        ++g.step;
        // The cosine shifts weight from start to target as the angle grows to 32768; the two
        // weights always add up to 131072.
        const int64_t c = MTHcos16(int32_t(int64_t(g.step) * 32768 / n));
        g.x = mix(g.startX, 65536 + c, g.targetX, 65536 - c, 131072);
        g.y = mix(g.startY, 65536 + c, g.targetY, 65536 - c, 131072);
      } else {
        finish(0x40000);
      }
      break;
    case 16: {
      const int64_t dx = int64_t(g.targetX) - g.startX, dy = int64_t(g.targetY) - g.startY;
      const int64_t d = isqrt(dx * dx + dy * dy);
      ++g.step;
      // For this kind the step count is a distance per tick. From (0, 0) to (30, 40) at 20 the
      // distance is 50: the pointer passes (12, 16) and (24, 32), and the third tick ends on the
      // target. As d > s is required, a zero distance is never divided by.
      const int64_t s = n * g.step;
      if (d > s) {
        g.x = mix(g.startX, d - s, g.targetX, s, d);
        g.y = mix(g.startY, d - s, g.targetY, s, d);
      } else {
        finish(0x100000);
      }
      break;
    }
    default:
      break;
  }
}

void pointer() {
  uint32_t& sw = reinterpret_cast<uint32_t&>(Input.KeyboardPointer);
  if (Gui.GuiMode) {
    sw |= kPointerSwitch;
    advanceGlide(Gui.Glide);
    // While the mode is on the glide's position wins: a pointer moved by other means is put back
    // on the next tick.
    if (Gui.Glide.x != Input.MousePos[0] || Gui.Glide.y != Input.MousePos[1]) {
      Input.MousePos[0] = Gui.Glide.x;
      Input.MousePos[1] = Gui.Glide.y;
      if (MENUsetMousePosHook) MENUsetMousePosHook(Gui.Glide.x, Gui.Glide.y);
    }
  } else {
    sw &= ~kPointerSwitch;
  }
  // One copy for the whole tick, so hit positions do not shift when an action moves the pointer
  // midway.
  Gui.MouseX = Input.MousePos[0];
  Gui.MouseY = Input.MousePos[1];
}

void stepChannel(int32_t k) {
  int32_t* r = Gui.Channels[k];
  const uint32_t run = 1u << k, done = 1u << (16 + k);
  if (!(Gui.ChannelWord & run) || (Gui.ChannelWord & done) || r[1] >= r[2]) return;
  ++r[0];
  const int32_t step = r[1];
  // Steps 0 to 3 have their own durations; from step 4 on even steps share the fifth and odd steps
  // the sixth.
  const int32_t duration = step < 4 ? r[3 + step] : (step % 2 == 0 ? r[3 + 4] : r[3 + 5]);
  // With durations 3 and 2 and two steps, the third tick enters step 1 and the fifth ends the
  // channel. A duration of 0 still takes one tick.
  if (r[0] < duration) return;
  r[0] = 0;
  if (++r[1] >= r[2]) Gui.ChannelWord |= done;
}

void inject(KeyBaselineState& b, int32_t k) {
  // Even steps are pauses and odd steps press. The run and done bits are not looked at, so a
  // channel with an even step count ends released.
  if (Gui.Channels[k][1] % 2 == 0) return;
  const uint32_t mask = Gui.ChannelMasks[k];
  // Channels 0 to 4 feed the button words and 5 to 8 the mouse words, with the mask as bits.
  // Channel 9 feeds nothing; from 10 on the mask is a key index.
  if (k <= 4) {
    b.Buttons[k] |= mask;
  } else if (k <= 8) {
    b.MouseBtn[k - 5] |= mask;
  } else if (k >= 10) {
    // The mask word names a key entry: one past the tables is ignored.
    if (mask >= uint32_t(KEY_INDEX_COUNT)) return;
    // Channels 10 and 13 press a key, 11 and 14 release it, 12 and 15 hold it.
    const int32_t table = (k - 10) % 3;
    uint8_t* keys = table == 0 ? b.KeyPressed : table == 1 ? b.KeyReleased : b.KeyHeld;
    keys[mask] = 0x80;
  }
}

void snapshot() {
  KeyBaselineState& b = GuiInput.KeyBaseline;
  if (!GuiInput.GuiVirtualInput) {
    std::memcpy(b.KeyHeld, Input.KeyHeld, sizeof b.KeyHeld);
    std::memcpy(b.KeyPressed, Input.KeyPressed, sizeof b.KeyPressed);
    std::memcpy(b.KeyReleased, Input.KeyReleased, sizeof b.KeyReleased);
    const uint32_t mouse[4] = {Input.MouseBtnPressed, Input.MouseBtnReleased, Input.MouseBtnRepeat,
                               Input.MouseBtnHeld};
    std::memcpy(b.MouseBtn, mouse, sizeof mouse);
    // This order is fixed: actions() and inject() pick the words by index.
    const uint32_t words[5] = {Input.BtnPressed, Input.BtnReleased, Input.BtnHeld, Input.BtnRepeat,
                               Input.BtnRepeatSlow};
    std::memcpy(b.Buttons, words, sizeof words);
    return;
  }
  // With virtual input on, real buttons do not reach the snapshot. Channels advance only in this
  // branch.
  b = KeyBaselineState{};
  for (int32_t k = 0; k < GUI_CHANNELS; ++k) stepChannel(k);
  for (int32_t k = 0; k < GUI_CHANNELS; ++k) inject(b, k);
}

bool has(int32_t word, uint32_t bits) { return (uint32_t(word) & bits) == bits; }
bool active(const int32_t* r, int32_t flagsWord) {
  return has(r[flagsWord], GUI_ACTIVE) && !has(r[flagsWord], GUI_INACTIVE);
}
bool looksOn(const int32_t* r, int32_t flagsWord) {
  return has(r[flagsWord], GUI_LOOKS_ON) && !has(r[flagsWord], GUI_LOOKS_OFF);
}

// A record's cell while held: cells numbered above 0 that exist.
Cell* heldCell(int32_t n) { return n > 0 ? SCRcell(n) : nullptr; }

// The earlier visibility goes on the cell's stack of three, from which release() takes it back.
void hold(Cell* c) {
  if (c->showDepth >= 0 && c->showDepth < 3) c->showStack[c->showDepth++] = c->visible;
  c->visible = -1;
}

// If the cell's visibility was changed during the hold, the new value replaces the saved one, so
// that release() brings back the latest.
void keepHeld(Cell* c) {
  if (c->visible == -1) return;
  if (c->showDepth > 0 && c->showDepth <= 3) c->showStack[c->showDepth - 1] = c->visible;
  c->visible = -1;
}

void release(Cell* c) {
  if (c->showDepth > 0 && c->showDepth <= 3) c->visible = c->showStack[--c->showDepth];
}

void windowRequests(int32_t wi) {
  int32_t* w = GUIwindow(wi);
  w[GW_STATE] = int32_t(uint32_t(w[GW_STATE]) & ~kWindowClear);
  uint32_t f = uint32_t(w[GW_FLAGS]);
  // A locked window returns with its request flags untouched, so they wait until the lock is back
  // at 0.
  if (!(f & GUI_DEFINED) || (f & GUIW_LOCK)) return;
  if (f & GUIW_RUN_HANDLER) {
    const uint32_t k = (f & GUIW_HANDLER) >> 16;
    if (k < GUI_HANDLERS) {
      // One byte longer than the stored fields and filled with zeros, so the texts end even when a
      // field is full.
      char name[33] = {}, label[65] = {};
      std::memcpy(name, w + GW_HANDLER_NAMES + 8 * k, 32);
      std::memcpy(label, w + GW_HANDLER_LABELS + 16 * k, 64);
      if (name[0] && label[0]) CELstartScriptAt(w[GW_CELL], name, label, 1);
      f &= ~GUIW_RUN_HANDLER;
      w[GW_STATE] = int32_t(uint32_t(w[GW_STATE]) & ~GUIW_HANDLER);
    }
  }
  // Visits the window's own cell and those of all 64 controls, defined or not. Blank records hold
  // cell 0, which heldCell refuses, so they do not hide it.
  const auto eachRecord = [&](auto fn) {
    fn(w + GW_STATE, w[GW_CELL]);
    for (int32_t c = 0; c < GUI_CONTROLS; ++c) {
      int32_t* r = GUIcontrol(wi, c);
      fn(r + GC_STATE, r[GC_CELL]);
    }
  };
  // A window already held is not held again, as that would save the hidden state over the real
  // one.
  if ((f & GUIW_HOLD) && !has(w[GW_STATE], GUI_HELD)) {
    eachRecord([&](int32_t* state, int32_t cell) {
      if (Cell* c = heldCell(cell)) {
        hold(c);
        *state |= int32_t(GUI_HELD);
      }
    });
    // Set even when the window has no cell of its own, since this bit tells later ticks that the
    // hold is in force.
    w[GW_STATE] |= int32_t(GUI_HELD);
  }
  f &= ~GUIW_HOLD;
  if (has(w[GW_STATE], GUI_HELD))
    eachRecord([&](int32_t* state, int32_t cell) {
      Cell* c = heldCell(cell);
      if (c && has(*state, GUI_HELD)) keepHeld(c);
    });
  // Comes after the hold, so both requests in one tick cancel out. A record drops its held bit
  // even if its cell no longer exists.
  if (f & GUIW_RELEASE) {
    eachRecord([&](int32_t* state, int32_t cell) {
      if (!has(*state, GUI_HELD)) return;
      if (Cell* c = heldCell(cell)) release(c);
      *state = int32_t(uint32_t(*state) & ~GUI_HELD);
    });
    f &= ~GUIW_RELEASE;
  }
  w[GW_FLAGS] = int32_t(f);
}

// The linked control, or the control itself when the link lies outside the window.
int32_t* linked(int32_t wi, int32_t* c) {
  int32_t* l = GUIcontrol(wi, c[GC_LINK]);
  return l ? l : c;
}

bool hitTested(int32_t type) {
  switch (type) {
    case 2: case 3: case 99: case 101: case 102: case 103: case 104: case 201: case 202: case 203: case 204:
    case 301: case 302: case 401: case 501: case 502:
      return true;
    default:
      return false;
  }
}
// Each set narrows the one before: types 204, 301 and 302 are hit but never hover, and 401 hovers
// but gets no picture.
bool hovers(int32_t type) { return hitTested(type) && type != 204 && type != 301 && type != 302; }
bool pictured(int32_t type) { return hovers(type) && type != 401; }

uint32_t hitTest(const int32_t* c, Cell* cell) {
  if (c[GC_HIT_SURFACE] < 1) return CELpixelUnderMouse(c[GC_CELL]) & 0xFFFFFF;
  // The cell is borrowed for the hit picture and put back whole, so the test does not alter what
  // is drawn.
  const Cell saved = *cell;
  int32_t pattern = c[GC_HIT_PATTERN];
  if (c[GC_TYPE] == 501 || (c[GC_TYPE] == 502 && c[GC_VALUES] == 1)) ++pattern;
  cell->source = c[GC_HIT_SURFACE];
  DXGLselectPattern(c[GC_CELL], pattern, -1);
  cell->colourKey = 0;
  // Cut to 24 bits, so the value is never negative and 0 means a miss.
  const uint32_t h = CELpixelUnderMouse(c[GC_CELL]) & 0xFFFFFF;
  *cell = saved;
  return h;
}

struct PassState {
  bool hitsAllowed = true;
  uint32_t windowFired = 0, anyWindow = 0;
  uint32_t controlFired[GUI_CONTROLS] = {};
  int32_t prevState[GUI_CONTROLS] = {};
};

void frameStart(int32_t wi, PassState& ps) {
  for (int32_t i = 0; i < GUI_CONTROLS; ++i) {
    int32_t* c = GUIcontrol(wi, i);
    int32_t prev = c[GC_STATE];
    if (has(c[GC_FLAGS], GUIC_HOVER_LINK)) prev |= linked(wi, c)[GC_STATE] & int32_t(GUI_HOVERED);
    // Saved before the clear below; pass1 needs it to play the move sound just on the first tick
    // of a hover.
    ps.prevState[i] = prev;
    c[GC_STATE] = int32_t(uint32_t(c[GC_STATE]) & ~kFrameClear);
    std::memcpy(c + GC_PREV_HIT, c + GC_HIT, 4 * sizeof(int32_t));
    // Colour and position words read -1 unless this tick's hit fills them.
    c[GC_HIT] = c[GC_HIT + 1] = c[GC_HIT + 2] = -1;
    c[GC_HIT + 3] = 0;
  }
}

void actions(int32_t wi, int32_t i, int32_t* c, PassState& ps) {
  const KeyBaselineState& b = GuiInput.KeyBaseline;
  const bool imeOpen = GUIimeOpenHook && GUIimeOpenHook();
  bool mouseHeld = false;
  // Reads the real keys, not the snapshot, so a virtual mouse press does not count here.
  for (int32_t k = KEY_MOUSE_BUTTONS; k < KEY_MOUSE_BUTTONS + 5; ++k) mouseHeld = mouseHeld || Input.KeyHeld[k];
  for (int32_t k = 0; k < 32; ++k) {
    const int32_t* rec = c + GC_ACTIONS + 4 * k;
    // Record k answers to bit k of the button words, which is why there are 32; the trigger's high
    // byte picks the words that count.
    const uint32_t t = uint32_t(rec[0]), bit = 1u << k;
    uint32_t in = 0;
    if (t & 0x1000000) in |= b.Buttons[0];
    if (t & 0x2000000) in |= b.Buttons[2];
    if (t & 0x4000000) in |= b.Buttons[3];
    if (t & 0x8000000) in |= b.Buttons[4];
    if (t & 0x10000000) in |= b.Buttons[1];
    if (!(in & bit)) continue;
    if ((t & 0x10000) && !has(c[GC_STATE], GUI_HOVERED)) continue;
    // These tests let earlier actions block later ones, for the same button or for every button.
    // Controls run in number order, so the lower number goes first.
    if ((t & 0x100000) && (ps.windowFired & bit)) continue;
    if ((t & 0x200000) && ps.anyWindow) continue;
    if ((t & 0x400000) && (ps.controlFired[i] & bit)) continue;
    if ((t & 0x800000) && ps.controlFired[i]) continue;
    // While the input method editor is open, actions run only with a mouse button held.
    if (imeOpen && !mouseHeld) continue;
    int32_t args[8] = {rec[1], rec[2], rec[3]};
    int32_t taken = 0;
    int fired = GUIcontrolAction(wi, i, int32_t(t & 0xFF), args, &taken);
    // The second action takes its arguments where the first stopped: after a code that used one it
    // starts at rec[2]. Entries past the third are 0.
    if ((t >> 8) & 0xFF) fired |= GUIcontrolAction(wi, i, int32_t((t >> 8) & 0xFF), args + (taken < 3 ? taken : 3), nullptr);
    if (fired) {
      ps.windowFired |= bit;
      ps.anyWindow = 1;
      ps.controlFired[i] |= bit;
    }
  }
}

void pass1(int32_t wi, PassState& ps) {
  int32_t* w = GUIwindow(wi);
  for (int32_t i = 0; i < GUI_CONTROLS; ++i) {
    int32_t* c = GUIcontrol(wi, i);
    if (!has(c[GC_FLAGS], GUI_DEFINED)) continue;
    const uint32_t f = uint32_t(c[GC_FLAGS]);
    // A control that hovers through its link must have a higher number than the linked one, whose
    // hit value is still 0 until its own turn in this loop.
    int32_t* q = (f & GUIC_FROM_LINK) ? linked(wi, c) : c;
    int32_t* t = (f & GUIC_HOVER_LINK) ? linked(wi, c) : c;
    Cell* cell = SCRcell(c[GC_CELL]);
    const bool live = active(w, GW_FLAGS) && active(c, GC_FLAGS);
    if (live && ps.hitsAllowed && cell && hitTested(c[GC_TYPE])) {
      uint32_t h = hitTest(c, cell);
      // Turns a miss into a hit: the value is positive, but its three colour bytes are 0.
      if (h == 0 && (f & GUIC_MISS_HITS)) h = 0x7F000000;
      c[GC_HIT + 3] = int32_t(h);
      if (h != 0) {
        if (f & GUIC_POSITION) {
          // Relative to the cell's scaled position: pointer 150 and cell x 100 at scale 1 give 50.
          c[GC_HIT] = int32_t(Gui.MouseX - double(cell->x) * cell->posScale);
          c[GC_HIT + 1] = int32_t(Gui.MouseY - double(cell->y) * cell->posScale);
        } else {
          // A hit value of 0x102030 gives blue 48, green 32 and red 16.
          if (f & GUIC_BLUE) c[GC_HIT] = int32_t(h & 0xFF);
          if (f & GUIC_GREEN) c[GC_HIT + 1] = int32_t((h >> 8) & 0xFF);
          if (f & GUIC_RED) c[GC_HIT + 2] = int32_t((h >> 16) & 0xFF);
        }
        // Ends hit testing for the later controls of this window; other windows have their own
        // PassState.
        if (f & GUIC_STOP_HITS) ps.hitsAllowed = false;
      }
    }
    if (cell && hovers(c[GC_TYPE])) {
      if (q[GC_HIT + 3] >= 1) {
        c[GC_STATE] |= int32_t(GUI_HOVERED);
        t[GC_STATE] |= int32_t(GUI_HOVERED);
        if (c[GC_TYPE] != 99 && (f & GUIC_SOUND_MOVE) && !has(ps.prevState[i], GUI_HOVERED))
          SNDplayLoaded("SEcmove", SND_CH_SE_MOVE, -1, -1, 100, 100);
      }
      if (c[GC_TYPE] == 99) {
        for (int32_t j = 0; j < GUI_CONTROLS; ++j) {
          const int32_t* o = GUIcontrol(wi, j);
          if (j == i || o[GC_TYPE] == 99 || has(o[GC_FLAGS], GUIC_FROM_LINK) || !has(o[GC_STATE], GUI_HOVERED))
            continue;
          // Copies group, column, row, layer and the four values of the hovered control. The loop
          // does not stop at a match, so the highest numbered one wins.
          std::memcpy(c + GC_GROUP, o + GC_GROUP, 8 * sizeof(int32_t));
          std::memcpy(c + GC_HIT, o + GC_HIT, 4 * sizeof(int32_t));
        }
      }
      int32_t level = 0;
      // Level 0 means the looks are off. Otherwise it is 1 to 3, with GUIC_PRESS3 ahead of
      // GUIC_PRESS2, and goes into state bits 24 and 25.
      if (looksOn(w, GW_FLAGS) && looksOn(c, GC_FLAGS)) {
        const uint32_t qf = uint32_t(q[GC_FLAGS]);
        level = (qf & GUIC_PRESS3) ? 3 : (qf & GUIC_PRESS2) ? 2 : 1;
      }
      c[GC_STATE] |= level << 24;
    }
    // Not tied to a hit: a control away from the pointer still answers its buttons unless the
    // trigger asks for hover.
    if (live && cell) actions(wi, i, c, ps);
  }
}

void show(Cell* c) {
  if (c->visible == 0) c->changed = 1;
  c->visible = 1;
}
void hide(Cell* c) {
  if (c->visible) c->changed = 1;
  c->visible = 0;
}

// A separate pass, because a link may point to a higher numbered control whose state is complete
// only when pass1 has ended.
void pass2(int32_t wi) {
  const int32_t* w = GUIwindow(wi);
  for (int32_t i = 0; i < GUI_CONTROLS; ++i) {
    int32_t* c = GUIcontrol(wi, i);
    Cell* cell = SCRcell(c[GC_CELL]);
    if (!has(c[GC_FLAGS], GUI_DEFINED) || !cell || !pictured(c[GC_TYPE])) continue;
    const uint32_t f = uint32_t(c[GC_FLAGS]);
    const int32_t* s = (f & GUIC_FROM_LINK) ? linked(wi, c) : c;
    const uint32_t ss = uint32_t(s[GC_STATE]);
    // Hover plus twice the level gives looks 0 to 7. A hovered control at level 2 has look 5, and
    // its frame 3 starts at word 111 + 4 * 43 = 283.
    const int32_t look = int32_t((ss >> 28) & 1) + 2 * int32_t((ss >> 24) & 3);
    // A frame number that leaves the look's eight starts it again.
    const auto frame = [&](int32_t m) { return c + GC_FRAMES + 4 * (8 * look + (m >= 0 && m < 8 ? m : 0)); };
    int32_t m;
    if (f & GUIC_LINK_FRAME) {
      m = s[GC_FRAME_INDEX];
    } else {
      m = c[GC_FRAME_INDEX];
      // An index outside the look, or a frame without a duration, starts the animation again.
      if (m < 0 || m >= 8 || frame(m)[2] == 0) m = 0;
      const int32_t duration = frame(m)[2];
      if (++c[GC_FRAME_TICKS] >= duration && duration > 0) {
        c[GC_FRAME_TICKS] = 0;
        // A frame with duration 5 and skip 1 moves on by two at its fifth tick. The result may
        // reach 8 or more; frame() then shows the first frame.
        m += frame(m)[3] + 1;
      }
      c[GC_FRAME_INDEX] = m;
    }
    // Tested after the frame step, so the animation keeps its time while hidden.
    if (!looksOn(w, GW_FLAGS) || has(int32_t(ss), GUI_HELD)) {
      hide(cell);
      continue;
    }
    const int32_t pattern = frame(m)[0];
    if (pattern == -103 || pattern == -101) {
      show(cell);
    } else if (pattern == -102 || (pattern >= 0 && c[GC_PICTURE] >= 1)) {
      // Setting the changed mark only for a new picture avoids marking the cell on every tick.
      if (cell->source != c[GC_PICTURE]) {
        cell->source = c[GC_PICTURE];
        cell->changed = 1;
      }
      show(cell);
      if (pattern >= 0) DXGLselectPattern(c[GC_CELL], pattern, -1);
    } else {
      hide(cell);
    }
  }
}

}  // namespace

void GUIupdate() {
  pointer();
  snapshot();
  for (int32_t wi = 0; wi < GUI_WINDOWS; ++wi) {
    windowRequests(wi);
    PassState ps;
    // Runs for undefined and locked windows as well, so that no old hit or hover stays in their
    // records.
    frameStart(wi, ps);
    const int32_t* w = GUIwindow(wi);
    if (!has(w[GW_FLAGS], GUI_DEFINED) || (uint32_t(w[GW_FLAGS]) & GUIW_LOCK)) continue;
    pass1(wi, ps);
    pass2(wi);
  }
}
