// Keyboard, mouse and joystick input as the engine's devices see it.
//
// Keys are DirectInput key codes (the scan code, 0x80 added for extended keys). Between two
// polls the layer keeps every key event in order, so a press and a release within one tick both
// reach the key tables; the current state answers "held now". SDL events come in through the
// window's event pump; a headless run injects the same events.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

struct HostKeyEvent {
  uint8_t dik = 0;
  bool down = false;
};

// The DirectInput key code of an SDL scancode, 0 for a key that has none.
uint8_t HOSTdikFromScancode(int scancode);
// Every scancode with a key code, for the table's own checks.
struct HostScancodeDik {
  int scancode;
  uint8_t dik;
};
std::span<const HostScancodeDik> HOSTscancodeTable();
// A scancode by SDL's name ("Left Shift", "Keypad Enter"), case-insensitively; 0 when unknown.
int HOSTscancodeFromName(std::string_view name);

// Mouse buttons as bits: 0 left, 1 right, 2 middle, 3 X1, 4 X2.
enum : uint32_t { HOST_MOUSE_LEFT = 1, HOST_MOUSE_RIGHT = 2, HOST_MOUSE_MIDDLE = 4, HOST_MOUSE_X1 = 8, HOST_MOUSE_X2 = 16 };

// Events as they arrive (from the SDL pump or injected by a headless run).
void HOSTinputKey(uint8_t dik, bool down);
void HOSTinputMouseMove(int32_t x, int32_t y);
// The pointer left the window: its last position stays until a move tells where it is.
void HOSTinputMouseLeave();
// The pointer outside the window, at a logical position the desktop pointer gave.
void HOSTinputMouseOutside(int32_t x, int32_t y);
void HOSTinputMouseButton(uint32_t bit, bool down);
void HOSTinputWheel(int32_t delta);
void HOSTinputReset();

// Takes the key events since the last call (at most out.size(); the rest wait for the next).
int HOSTfetchKeyEvents(std::span<HostKeyEvent> out);
// Key state now: 0x80 for each held key code.
void HOSTkeyState(uint8_t state[256]);
// Down now (0x8000) and pressed since the previous query of that key (0x0001).
uint32_t HOSTasyncKeyState(uint8_t dik);
uint32_t HOSTasyncMouseState(uint32_t bit);
// Takes the wheel movements since the last call, one entry per event.
int HOSTfetchWheelEvents(std::span<int32_t> out);
// Pointer in the logical 800x600 screen; outside it (or outside the window) it may lie beyond.
// False while the pointer is outside the window at a place nobody told: x, y are the last known.
bool HOSTmousePosition(int32_t& x, int32_t& y);
// True from the pointer leaving the window until a move inside reports it again.
bool HOSTmouseOutsideWindow();
uint32_t HOSTmouseButtons();
void HOSTwarpMouse(int32_t x, int32_t y);

// Joysticks: up to two, read as DirectInput joysticks were: axes 0..0xFFFF, 16 buttons.
struct HostJoyState {
  bool present = false;
  uint16_t x = 0x8000, y = 0x8000, z = 0x8000, r = 0x8000;
  uint32_t buttons = 0;
};
struct HostJoyEvent {
  uint8_t stick = 0;
  uint8_t kind = 0;  // 0 button, 1 X, 2 Y, 3 Z, 4 R
  uint8_t button = 0;
  bool down = false;
  uint16_t value = 0;
};
void HOSTinputJoyAxis(int stick, int axis, uint16_t value);
void HOSTinputJoyButton(int stick, int button, bool down);
HostJoyState HOSTjoyState(int stick);
int HOSTfetchJoyEvents(std::span<HostJoyEvent> out);
// True once since the set of attached joysticks changed.
bool HOSTjoysticksChanged();
// Opens the first two attached joysticks (closing any open ones).
void HOSTopenJoysticks();
void HOSTcloseJoysticks();
