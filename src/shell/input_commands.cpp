// Key, mouse and cursor script commands: the button words, the pointer and the cursors.
#include "shell/input_commands.h"

#include <cstring>

#include "script/register_file.h"
#include "host/cursor.h"
#include "platform/display/surface.h"
#include "script/command_api.h"
#include "script/flow.h"
#include "shell/app.h"
#include "shell/cursor.h"

namespace {

enum : int32_t { CURCTRL_LOAD = 257, CURCTRL_FRAME = 259, CURCTRL_STATE = 515 };

// The word a KeyStsSet selector names: 1 repeat, 2 pressed, 3 released, 4 slow repeat, else held.
uint32_t& selectedWord(int32_t selector) {
  // Returns a reference so that KeyStsSet can change the word in place. The raw words cannot be
  // reached this way and stay read-only to scripts.
  InputState& in = Input;
  switch (selector) {
    case 1: return in.BtnRepeat;
    case 2: return in.BtnPressed;
    case 3: return in.BtnReleased;
    case 4: return in.BtnRepeatSlow;
    default: return in.BtnHeld;
  }
}

// KeyStsGet also reads the words as they were before the button filter (128 to 132).
uint32_t readWord(int32_t selector) {
  const uint32_t* raw = Input.BtnRaw;  // held, pressed, released, repeat, slow repeat
  switch (selector) {
    case 128: return raw[0];
    // The selectors keep the order of 0 to 4 while BtnRaw has the order INPupdate stored, so 129
    // (repeat) reads index 3, not 1.
    case 129: return raw[3];
    case 130: return raw[1];
    case 131: return raw[2];
    case 132: return raw[4];
    default: return selectedWord(selector);
  }
}

// The operands of a cursor frame, in the statement's order.
struct FrameOperands {
  int32_t number = 0, frame = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;  // in the cursor picture
  int32_t hotX = 0, hotY = 0;
  int32_t duration = 0, skip = 0;
};

}  // namespace

void INPcmdKeyJump(ArgCursor* cursor) {
  int32_t mask = 0, mode = 0;
  char label[256] = {};
  SCRreadArgs(cursor, mask, mode, SCRtext(label));
  const uint32_t word = mode ? Input.BtnHeld : Input.BtnPressed;
  // One shared bit is enough, and a mask of 0 never jumps. There is no replay guard here.
  if (word & static_cast<uint32_t>(mask)) SCRlocalJump(label, 1);
}

void INPcmdKeyStsGet(ArgCursor* cursor) {
  int32_t selector = 0, reg = -1;
  // Operands are read before the guard, here and in the other commands, so that the cursor moves
  // past them even when the command does nothing.
  SCRreadArgs(cursor, selector, reg);
  if (SCRreplayGuard()) return;
  REGset(reg, static_cast<int32_t>(readWord(selector)));
}

void INPcmdKeyStsSet(ArgCursor* cursor) {
  int32_t selector = 0, op = 0, value = 0;
  SCRreadArgs(cursor, selector, op, value);
  if (SCRreplayGuard()) return;
  uint32_t& word = selectedWord(selector);
  const uint32_t v = static_cast<uint32_t>(value);
  // Op 1 adds bits, 2 removes them, and any other value replaces the word: 0x30 with op 2 and
  // value 0x10 leaves 0x20. The change lasts until INPupdate rebuilds the words in the next tick.
  if (op == 1) word |= v;
  else if (op == 2) word &= ~v;
  else word = v;
}

void INPcmdKeyMouse(ArgCursor* cursor) {
  int32_t on = 0;
  SCRreadArgs(cursor, on);
  if (SCRreplayGuard()) return;
  Input.KeyboardPointer = on;
}

void INPcmdKeyReset(ArgCursor*) {
  if (SCRreplayGuard()) return;
  INPresetRepeat();
  INPclearButtons(1, 1);
  KeyBaselineState& b = GuiInput.KeyBaseline;
  // Under virtual input the baseline is simply empty; otherwise it records which keys are down
  // now.
  if (GuiInput.GuiVirtualInput) {
    b = KeyBaselineState{};
    return;
  }
  const InputState& in = Input;
  std::memcpy(b.KeyHeld, in.KeyHeld, sizeof b.KeyHeld);
  std::memcpy(b.KeyPressed, in.KeyPressed, sizeof b.KeyPressed);
  std::memcpy(b.KeyReleased, in.KeyReleased, sizeof b.KeyReleased);
  // INPclearButtons has just zeroed these words and the button words below, so only the key tables
  // above carry live state into the baseline.
  const uint32_t mouse[4] = {in.MouseBtnPressed, in.MouseBtnReleased, in.MouseBtnRepeat, in.MouseBtnHeld};
  std::memcpy(b.MouseBtn, mouse, sizeof mouse);
  const uint32_t words[5] = {in.BtnPressed, in.BtnReleased, in.BtnHeld, in.BtnRepeat, in.BtnRepeatSlow};
  std::memcpy(b.Buttons, words, sizeof words);
}

void INPcmdMouse(ArgCursor* cursor) {
  int32_t value = 0;
  char file[256] = {};
  SCRreadArgs(cursor, value, SCRtext(file));
  if (SCRreplayGuard()) return;
  // 255 and -255 switch CursorForced and leave CursorWanted as it is; any other value is the
  // wanted cursor.
  if (value == 255) Cursor.CursorForced = 1;
  else if (value == -255) Cursor.CursorForced = 0;
  else Cursor.CursorWanted = value;
  // An empty name keeps the current picture.
  if (file[0]) INPloadCursor(file);
  INPupdateCursor(0);
}

void INPcmdMPos(ArgCursor* cursor) {
  int32_t x = 0, y = 0;
  SCRreadArgs(cursor, x, y);
  if (SCRreplayGuard()) return;
  INPsetMousePos(x, y);
}

void INPcmdMClip(ArgCursor* cursor) {
  int32_t x = 0, y = 0, width = 0, height = 0;
  SCRreadArgs(cursor, x, y, width, height);
  if (SCRreplayGuard()) return;
  // Outside full screen neither the rectangle nor the pointer changes, in line with clampToClip,
  // which ignores the clip there.
  if (!App.FullScreen) return;
  const int32_t rect[4] = {x, y, width, height};
  INPsetMouseClip(rect, 1);
  // Puts the pointer near the middle of the top edge: x 100, y 50 and width 200 give 200, 58.
  INPplaceMouse(x + width / 2, y + 8);
}

void INPresetMouse() {
  INPdropCursor();
  std::memset(Cursor.CursorFile, 0, sizeof Cursor.CursorFile);
  Cursor.CursorWanted = 0;
  Cursor.CursorForced = 0;
  HOSTsetCursor(0);
  // Kept in step with the 0 just handed to the host.
  Cursor.LastShown = 0;
}

void INPcmdMouseReset(ArgCursor*) { INPresetMouse(); }

void INPcmdCurCtrl(ArgCursor* cursor) {
  int32_t first = 0, sub = 0;
  SCRreadArgs(cursor, first, sub);
  char file[256] = {};
  FrameOperands f;
  int32_t state = 0, number = 0;
  if (sub == CURCTRL_LOAD) {
    SCRreadArgs(cursor, SCRtext(file));
  } else if (sub == CURCTRL_FRAME) {
    SCRreadArgs(cursor, f.number, f.frame, f.x, f.y, f.width, f.height, f.hotX, f.hotY, f.duration, f.skip);
  } else if (sub == CURCTRL_STATE) {
    SCRreadArgs(cursor, state, number);
  }
  // Operands are read completely before anything acts, and the rest is skipped, so an unknown
  // sub-command also leaves the cursor at the end of the statement.
  SCRskipRest(cursor);
  if (SCRreplayGuard()) return;

  if (sub == CURCTRL_LOAD) {
    // The old cursor and its settings are dropped before the same picture goes into both cursor
    // surfaces.
    INPresetMouse();
    DXGLloadSurf(SURF_CURSOR, file, 0);
    DXGLloadSurf(SURF_CURSOR_UNDER, file, 0);
    INPupdateCursor(1);
  } else if (sub == CURCTRL_FRAME) {
    // Both indices come straight from the script, so a frame outside the table is ignored instead
    // of written past its end.
    if (f.number < 0 || f.number >= ENGINE_CURSORS || f.frame < 0 || f.frame >= CURSOR_FRAMES) return;
    int32_t* row = Cursor.CursorFrameTable[f.number][f.frame];
    // The table's order differs from the statement's: duration and skip come first, then the
    // rectangle and the hot spot.
    const int32_t stored[CURSOR_FRAME_WORDS] = {f.duration, f.skip, f.x, f.y, f.width, f.height, f.hotX, f.hotY};
    std::memcpy(row, stored, sizeof stored);
    INPupdateCursor(1);
  } else if (sub == CURCTRL_STATE) {
    if (state < 0 || state >= CURSOR_STATES || number < 0 || number >= ENGINE_CURSORS) return;
    Cursor.CursorOfState[state] = number;
  }
}
