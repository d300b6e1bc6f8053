// Keyboard, mouse and joystick input as the engine's devices see it.
#include "host/input.h"

#include <SDL.h>

#include <cstring>
#include <deque>

#include "host/display.h"
#include "host/sdl_input.h"
#include "host/window.h"

namespace {

// Counted separately for the key, wheel and joystick queues, which each keep up to this many
// entries.
constexpr size_t kQueueLimit = 4096;  // a stalled engine must not grow the queues for ever

struct InputState {
  uint8_t held[256] = {};
  // Set when a key goes from up to down and cleared by the query of that key, so a tap shorter
  // than the time between two queries is still seen.
  uint8_t pressedSinceQuery[256] = {};
  std::deque<HostKeyEvent> keys;
  std::deque<int32_t> wheel;
  int32_t mouseX = 0, mouseY = 0;
  bool outsideWindow = false;
  bool placeUnknown = false;  // outside the window where nothing tells: the last position kept
  uint32_t buttons = 0;
  uint32_t buttonsPressedSinceQuery = 0;
  HostJoyState joy[2];
  std::deque<HostJoyEvent> joyEvents;
  SDL_Joystick* sticks[2] = {nullptr, nullptr};
  bool joysticksChanged = false;
};

InputState I;

// Drops the oldest entry when the queue is full, so after a long stall the newest 4096 events
// remain, still in order.
template <typename T>
void pushBounded(std::deque<T>& q, const T& v) {
  if (q.size() >= kQueueLimit) q.pop_front();
  q.push_back(v);
}

// Joystick events name a device by its instance id, not by its slot, so the open handles are
// compared. -1 means the event belongs to a stick that is not open here.
int stickIndex(SDL_JoystickID id) {
  for (int i = 0; i < 2; ++i)
    if (I.sticks[i] && SDL_JoystickInstanceID(I.sticks[i]) == id) return i;
  return -1;
}

// Shifts the signed SDL range to unsigned: -32768 becomes 0, 0 becomes 32768 (0x8000, the resting
// value in HostJoyState) and 32767 becomes 65535.
uint16_t axisValue(int16_t v) { return static_cast<uint16_t>(int32_t(v) + 32768); }

uint32_t mouseBit(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return HOST_MOUSE_LEFT;
    case SDL_BUTTON_RIGHT: return HOST_MOUSE_RIGHT;
    case SDL_BUTTON_MIDDLE: return HOST_MOUSE_MIDDLE;
    case SDL_BUTTON_X1: return HOST_MOUSE_X1;
    case SDL_BUTTON_X2: return HOST_MOUSE_X2;
    // A button without a bit gives 0, which HOSTinputMouseButton takes without changing anything.
    default: return 0;
  }
}

}  // namespace

void HOSTinputKey(uint8_t dik, bool down) {
  if (dik == 0) return;
  // Must run before held is updated: a repeated down for a key already held queues another event
  // but does not count as a new press.
  if (down && !I.held[dik]) I.pressedSinceQuery[dik] = 1;
  I.held[dik] = down ? 0x80 : 0;
  pushBounded(I.keys, HostKeyEvent{dik, down});
}

void HOSTinputMouseMove(int32_t x, int32_t y) {
  I.mouseX = x;
  I.mouseY = y;
  I.outsideWindow = I.placeUnknown = false;
}

void HOSTinputMouseLeave() { I.outsideWindow = I.placeUnknown = true; }

void HOSTinputMouseOutside(int32_t x, int32_t y) {
  I.mouseX = x;
  I.mouseY = y;
  I.outsideWindow = true;
  I.placeUnknown = false;
}

void HOSTinputMouseButton(uint32_t bit, bool down) {
  if (down) {
    if (!(I.buttons & bit)) I.buttonsPressedSinceQuery |= bit;
    I.buttons |= bit;
  } else {
    I.buttons &= ~bit;
  }
}

void HOSTinputWheel(int32_t delta) {
  if (delta != 0) pushBounded(I.wheel, delta);
}

void HOSTinputReset() {
  // The handles must be closed while the state still holds them; assigning a fresh state first
  // would leak them.
  HOSTcloseJoysticks();
  I = InputState{};
}

int HOSTfetchKeyEvents(std::span<HostKeyEvent> out) {
  size_t n = 0;
  while (n < out.size() && !I.keys.empty()) {
    out[n++] = I.keys.front();
    I.keys.pop_front();
  }
  return static_cast<int>(n);
}

void HOSTkeyState(uint8_t state[256]) { std::memcpy(state, I.held, 256); }

// A key tapped between two queries gives 1. One pressed and still held gives 0x8001 on the first
// query and 0x8000 on the next, because reading clears the press mark of that key.
uint32_t HOSTasyncKeyState(uint8_t dik) {
  uint32_t r = (I.held[dik] ? 0x8000u : 0u) | (I.pressedSinceQuery[dik] ? 1u : 0u);
  I.pressedSinceQuery[dik] = 0;
  return r;
}

uint32_t HOSTasyncMouseState(uint32_t bit) {
  uint32_t r = ((I.buttons & bit) ? 0x8000u : 0u) | ((I.buttonsPressedSinceQuery & bit) ? 1u : 0u);
  // Only the queried bits lose their press mark, so asking about the left button keeps a right
  // click waiting.
  I.buttonsPressedSinceQuery &= ~bit;
  return r;
}

int HOSTfetchWheelEvents(std::span<int32_t> out) {
  size_t n = 0;
  while (n < out.size() && !I.wheel.empty()) {
    out[n++] = I.wheel.front();
    I.wheel.pop_front();
  }
  return static_cast<int>(n);
}

bool HOSTmousePosition(int32_t& x, int32_t& y) {
  x = I.mouseX;
  y = I.mouseY;
  return !I.placeUnknown;
}

bool HOSTmouseOutsideWindow() { return I.outsideWindow; }

uint32_t HOSTmouseButtons() { return I.buttons; }

void HOSTwarpMouse(int32_t x, int32_t y) {
  // Recorded at once, so HOSTmousePosition answers with the new place without waiting for SDL's
  // motion event, and also when no window has the pointer.
  HOSTinputMouseMove(x, y);
  if (HOSTvirtualVideoDriver()) return;  // no pointer to move
  // Positions are logical; in full screen the window shows them scaled and letter-boxed.
  int32_t wx = x, wy = y;
  HOSTlogicalToWindow(x, y, wx, wy);
  if (SDL_Window* w = SDL_GetMouseFocus()) SDL_WarpMouseInWindow(w, wx, wy);
}

void HOSTinputJoyAxis(int stick, int axis, uint16_t value) {
  // Axis numbers start at 1 because HostJoyEvent uses kind 0 for a button; the check also keeps
  // the null slot[0] from being written through.
  if (stick < 0 || stick > 1 || axis < 1 || axis > 4) return;
  HostJoyState& j = I.joy[stick];
  j.present = true;
  uint16_t* slot[] = {nullptr, &j.x, &j.y, &j.z, &j.r};
  *slot[axis] = value;
  pushBounded(I.joyEvents, HostJoyEvent{uint8_t(stick), uint8_t(axis), 0, false, value});
}

void HOSTinputJoyButton(int stick, int button, bool down) {
  if (stick < 0 || stick > 1 || button < 0 || button > 15) return;
  HostJoyState& j = I.joy[stick];
  j.present = true;
  if (down) j.buttons |= 1u << button;
  else j.buttons &= ~(1u << button);
  pushBounded(I.joyEvents, HostJoyEvent{uint8_t(stick), 0, uint8_t(button), down, 0});
}

HostJoyState HOSTjoyState(int stick) { return stick >= 0 && stick < 2 ? I.joy[stick] : HostJoyState{}; }

int HOSTfetchJoyEvents(std::span<HostJoyEvent> out) {
  size_t n = 0;
  while (n < out.size() && !I.joyEvents.empty()) {
    out[n++] = I.joyEvents.front();
    I.joyEvents.pop_front();
  }
  return static_cast<int>(n);
}

bool HOSTjoysticksChanged() {
  const bool c = I.joysticksChanged;
  I.joysticksChanged = false;
  return c;
}

void HOSTopenJoysticks() {
  HOSTcloseJoysticks();
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;  // no SDL: nothing to open (tests, tools)
  if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0 && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
  int opened = 0;
  // d counts devices and opened counts filled slots, so a device that fails to open leaves no gap:
  // if device 0 fails, device 1 lands in slot 0.
  for (int d = 0; d < SDL_NumJoysticks() && opened < 2; ++d) {
    if (SDL_Joystick* j = SDL_JoystickOpen(d)) {
      I.sticks[opened] = j;
      I.joy[opened] = HostJoyState{};
      I.joy[opened].present = true;
      ++opened;
    }
  }
}

void HOSTcloseJoysticks() {
  for (int i = 0; i < 2; ++i) {
    if (I.sticks[i]) SDL_JoystickClose(I.sticks[i]);
    I.sticks[i] = nullptr;
    I.joy[i] = HostJoyState{};
  }
  // Queued events carry slot numbers, which may mean another device after the next open, so they
  // go with the sticks.
  I.joyEvents.clear();
}

int32_t HOSTwheelDelta(const SDL_MouseWheelEvent& wheel) {
  const int32_t delta = wheel.y * 120;
  return wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -delta : delta;
}

bool HOSTinputFromSdl(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      HOSTinputMouseMove(e.motion.x, e.motion.y);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // A button event carries its own position, so the click is recorded where it happened even
      // if no motion event came first.
      HOSTinputMouseMove(e.button.x, e.button.y);
      HOSTinputMouseButton(mouseBit(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
      return true;
    case SDL_MOUSEWHEEL:
      HOSTinputWheel(HOSTwheelDelta(e.wheel));
      return false;  // the window procedure accumulates it too
    case SDL_JOYAXISMOTION: {
      // X, Y, Z and the fourth axis (read as Rz) of the first four SDL axes.
      const int s = stickIndex(e.jaxis.which);
      if (s >= 0 && e.jaxis.axis < 4) HOSTinputJoyAxis(s, e.jaxis.axis + 1, axisValue(e.jaxis.value));
      return true;
    }
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
      const int s = stickIndex(e.jbutton.which);
      if (s >= 0) HOSTinputJoyButton(s, e.jbutton.button, e.type == SDL_JOYBUTTONDOWN);
      return true;
    }
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
      // Only notes the change; the slots stay as they are until HOSTopenJoysticks is called.
      I.joysticksChanged = true;
      return true;
    default:
      return false;
  }
}
