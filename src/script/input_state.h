// The input words: key tables, button words and the mouse position as the last logic tick
// left them. The shell's input layer fills them; every subsystem reads them.
#pragma once
#include <cstdint>

#include "host/window.h"

enum : int32_t {
  KEY_INDEX_COUNT = 352,
  KEY_MOUSE_AXIS4_NEG = 0x104,
  KEY_MOUSE_AXIS4_POS = 0x105,
  KEY_WHEEL_UP = 0x106,
  KEY_WHEEL_DOWN = 0x107,
  KEY_MOUSE_BUTTONS = 0x110,  // left, right, middle, X1, X2
  KEY_JOY0 = 0x120,
  KEY_JOY1 = 0x140,
  KEY_JOY_BUTTONS = 16,  // offset of button 0 in a joystick's range
  BUTTON_COUNT = 32,
  BINDINGS_PER_BUTTON = 8,
};

struct MouseState {
  uint32_t buttons = 0;  // bit 0 left, 1 right, 2 middle, 3 X1, 4 X2
  int32_t clientX = 0, clientY = 0;
  int32_t screenX = 0, screenY = 0;
  int32_t outside = 0;  // outside the window where the system does not say: the last place kept
};

struct RepeatCounter {
  int32_t delay = 0;
  int32_t rate = 0;
};

struct InputState {
  // Key tables: 0x80 when set.
  uint8_t KeyHeld[KEY_INDEX_COUNT] = {};
  uint8_t KeyPressed[KEY_INDEX_COUNT] = {};
  uint8_t KeyReleased[KEY_INDEX_COUNT] = {};
  uint8_t KeyPrevHeld[KEY_INDEX_COUNT] = {};
  MouseState Mouse;
  uint32_t MouseTickButtons = 0;
  int32_t MouseClip[4] = {0, 0, 0, 0};  // x, y, width, height; full screen only
  int32_t MouseClipOn = 0;
  // Per joystick and axis (X, Y, Z, R): low and high thresholds.
  uint16_t AxisLow[2][4] = {{0x4000, 0x4000, 0x4000, 0x4000}, {0x4000, 0x4000, 0x4000, 0x4000}};
  uint16_t AxisHigh[2][4] = {{0xC000, 0xC000, 0xC000, 0xC000}, {0xC000, 0xC000, 0xC000, 0xC000}};
  HostWindow DeviceWindow = nullptr;
  int32_t KeyboardDevice = 0, MouseDevice = 0, JoystickDevices = 0;
  int32_t DevicesAcquired = 0;
  int32_t ProbeStarted = 0;
  uint32_t NextProbeTime = 0;

  // Button words.
  uint32_t BtnHeld = 0, BtnPressed = 0, BtnReleased = 0, BtnRepeat = 0, BtnRepeatSlow = 0;
  uint32_t BtnRaw[5] = {};  // the same five before the button filter
  uint32_t MouseBtnPressed = 0, MouseBtnReleased = 0, MouseBtnHeld = 0, MouseBtnRepeat = 0;
  RepeatCounter FastRepeat{41, 6}, SlowRepeat{62, 20}, MouseRepeat{41, 6};
  uint32_t FastPrevHeld = 0, SlowPrevHeld = 0;
  int32_t MousePos[2] = {0, 0};
  int32_t PrevMousePos[2] = {0, 0};
  int32_t MouseOutside = 0;  // MousePos is the last known place of a pointer gone from the window
  int32_t KeyboardPointer = 0;

  void reset() { *this = InputState{}; }
};
extern InputState Input;

// The input snapshot the script GUI windows read: KeyReset takes it from the live input, the
// GUI update rebuilds it every tick, from virtual input alone while GuiVirtualInput is set.
struct KeyBaselineState {
  uint8_t KeyHeld[KEY_INDEX_COUNT] = {};
  uint8_t KeyPressed[KEY_INDEX_COUNT] = {};
  uint8_t KeyReleased[KEY_INDEX_COUNT] = {};
  uint32_t MouseBtn[4] = {};  // pressed, released, repeat, held-or-pressed
  uint32_t Buttons[5] = {};   // pressed, released, held, repeat, slow repeat
};

struct GuiInputState {
  KeyBaselineState KeyBaseline;
  int32_t GuiVirtualInput = 0;
  void reset() { *this = GuiInputState{}; }
};
extern GuiInputState GuiInput;
