// Key, mouse and cursor script commands: the button words, the pointer and the cursors.
#include "shell/input_commands.h"

#include <cstring>

#include "script/register_file.h"
#include "host/cursor.h"
#include "platform/display/surface.h"
#include "script/flow.h"
#include "script/interpreter.h"
#include "script/operands.h"
#include "shell/app.h"
#include "shell/cursor.h"

InputCommandsState InputCommands;

namespace {

enum : int32_t { CURCTRL_LOAD = 257, CURCTRL_FRAME = 259, CURCTRL_STATE = 515 };

// The word a KeyStsSet selector names: 1 repeat, 2 pressed, 3 released, 4 slow repeat, else held.
uint32_t& selectedWord(int32_t selector) {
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
    case 129: return raw[3];
    case 130: return raw[1];
    case 131: return raw[2];
    case 132: return raw[4];
    default: return selectedWord(selector);
  }
}

void skipRest(ArgCursor* cursor) {
  while (cursor->next < cursor->count) SCRargRaw(cursor, nullptr);
}

}  // namespace

void INPcmdKeyJump(ArgCursor* cursor) {
  int32_t mask = 0, mode = 0;
  char label[256] = {};
  SCRargString(SCRargInt(SCRargInt(cursor, &mask), &mode), label, sizeof label);
  const uint32_t word = mode ? Input.BtnHeld : Input.BtnPressed;
  if (word & static_cast<uint32_t>(mask)) SCRlocalJump(label, 1);
}

void INPcmdKeyStsGet(ArgCursor* cursor) {
  int32_t selector = 0, reg = -1;
  SCRargInt(SCRargInt(cursor, &selector), &reg);
  if (SCRreplayGuard()) return;
  REGset(reg, static_cast<int32_t>(readWord(selector)));
}

void INPcmdKeyStsSet(ArgCursor* cursor) {
  int32_t selector = 0, op = 0, value = 0;
  SCRargInt(SCRargInt(SCRargInt(cursor, &selector), &op), &value);
  if (SCRreplayGuard()) return;
  uint32_t& word = selectedWord(selector);
  const uint32_t v = static_cast<uint32_t>(value);
  if (op == 1) word |= v;
  else if (op == 2) word &= ~v;
  else word = v;
}

void INPcmdKeyMouse(ArgCursor* cursor) {
  int32_t on = 0;
  SCRargInt(cursor, &on);
  if (SCRreplayGuard()) return;
  Input.KeyboardPointer = on;
}

void INPcmdKeyReset(ArgCursor*) {
  if (SCRreplayGuard()) return;
  INPresetRepeat();
  INPclearButtons(1, 1);
  KeyBaselineState& b = InputCommands.KeyBaseline;
  if (InputCommands.GuiVirtualInput) {
    b = KeyBaselineState{};
    return;
  }
  const InputState& in = Input;
  std::memcpy(b.KeyHeld, in.KeyHeld, sizeof b.KeyHeld);
  std::memcpy(b.KeyPressed, in.KeyPressed, sizeof b.KeyPressed);
  std::memcpy(b.KeyReleased, in.KeyReleased, sizeof b.KeyReleased);
  const uint32_t mouse[4] = {in.MouseBtnPressed, in.MouseBtnReleased, in.MouseBtnRepeat, in.MouseBtnHeld};
  std::memcpy(b.MouseBtn, mouse, sizeof mouse);
  const uint32_t words[5] = {in.BtnPressed, in.BtnReleased, in.BtnHeld, in.BtnRepeat, in.BtnRepeatSlow};
  std::memcpy(b.Buttons, words, sizeof words);
}

void INPcmdMouse(ArgCursor* cursor) {
  int32_t value = 0;
  char file[256] = {};
  SCRargString(SCRargInt(cursor, &value), file, sizeof file);
  if (SCRreplayGuard()) return;
  if (value == 255) Cursor.CursorForced = 1;
  else if (value == -255) Cursor.CursorForced = 0;
  else Cursor.CursorWanted = value;
  if (file[0]) INPloadCursor(file);
  INPupdateCursor(0);
}

void INPcmdMPos(ArgCursor* cursor) {
  int32_t x = 0, y = 0;
  SCRargInt(SCRargInt(cursor, &x), &y);
  if (SCRreplayGuard()) return;
  INPsetMousePos(x, y);
}

void INPcmdMClip(ArgCursor* cursor) {
  int32_t r[4] = {0, 0, 0, 0};
  SCRargInt(SCRargInt(SCRargInt(SCRargInt(cursor, &r[0]), &r[1]), &r[2]), &r[3]);
  if (SCRreplayGuard()) return;
  if (!App.FullScreen) return;
  INPsetMouseClip(r, 1);
  INPplaceMouse(r[0] + r[2] / 2, r[1] + 8);
}

void INPresetMouse() {
  INPdropCursor();
  std::memset(Cursor.CursorFile, 0, sizeof Cursor.CursorFile);
  Cursor.CursorWanted = 0;
  Cursor.CursorForced = 0;
  HOSTsetCursor(0);
  Cursor.LastShown = 0;
}

void INPcmdMouseReset(ArgCursor*) { INPresetMouse(); }

void INPcmdCurCtrl(ArgCursor* cursor) {
  int32_t first = 0, sub = 0;
  SCRargInt(SCRargInt(cursor, &first), &sub);
  char file[256] = {};
  int32_t v[10] = {};
  if (sub == CURCTRL_LOAD) {
    SCRargString(cursor, file, sizeof file);
  } else if (sub == CURCTRL_FRAME || sub == CURCTRL_STATE) {
    const int n = sub == CURCTRL_FRAME ? 10 : 2;
    for (int i = 0; i < n; ++i) SCRargInt(cursor, &v[i]);
  }
  skipRest(cursor);
  if (SCRreplayGuard()) return;

  if (sub == CURCTRL_LOAD) {
    INPresetMouse();
    DXGLloadSurf(SURF_CURSOR, file, 0);
    DXGLloadSurf(SURF_CURSOR_UNDER, file, 0);
    INPupdateCursor(1);
  } else if (sub == CURCTRL_FRAME) {
    // Cursor number, frame, source x, y, width, height, hot-spot x, y, duration, skip.
    const int32_t n = v[0], f = v[1];
    if (n < 0 || n >= ENGINE_CURSORS || f < 0 || f >= CURSOR_FRAMES) return;
    int32_t* row = Cursor.CursorFrameTable[n][f];
    const int32_t stored[CURSOR_FRAME_WORDS] = {v[8], v[9], v[2], v[3], v[4], v[5], v[6], v[7]};
    std::memcpy(row, stored, sizeof stored);
    INPupdateCursor(1);
  } else if (sub == CURCTRL_STATE) {
    if (v[0] < 0 || v[0] >= CURSOR_STATES || v[1] < 0 || v[1] >= ENGINE_CURSORS) return;
    Cursor.CursorOfState[v[0]] = v[1];
  }
}
