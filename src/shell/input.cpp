// Input devices, key tables and virtual buttons.
//
// Sections: tables; devices; the poll; button words; the per-tick update.
#include "shell/input.h"

#include <array>
#include <cstring>

#include "gamestate/choices.h"
#include "script/register_file.h"
#include "host/clock.h"
#include "host/input.h"
#include "script/engine_flags.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/window.h"
#include "text/msg_keys.h"


// ---- tables

const uint16_t ButtonBindings[BUTTON_COUNT][BINDINGS_PER_BUTTON] = {
    {0xCB, 0x4B, 0x120},
    {0xCD, 0x4D, 0x121},
    {0xC8, 0x48, 0x122},
    {0xD0, 0x50, 0x123},
    {0x1C, 0x9C, 0x39, 0x130, 0x110, 0x2C},
    {0x52, 0x131, 0x111, 0x2D},
    {0x3B, 0x138},
    {0x01, 0x139},
    {0x1C, 0x9C, 0x39, 0x130, 0x110, 0x2C},
    {0x01, 0x52, 0x131, 0x111, 0x2D},
    {0x132, 0x2E},
    {0x133, 0x1E},
    {0x113, 0xB5, 0xD2, 0x134, 0x1F},
    {0x115, 0x4A, 0xD3, 0x135, 0x20},
    {0x114, 0x37, 0xC7, 0x136, 0x11},
    {0x112, 0x4E, 0xCF, 0x137, 0x12},
    {0x110},
    {0x111},
    {},
    {},
    {},
    {},
    {0x11, 0x1D, 0x9D},
    {0x10, 0x2A, 0x36},
    {0xD3},
    {0x0E},
    {0x112, 0x0F, 0x137},
    {0x1C, 0x9C},
    {0x01},
    {},
    {0x106, 0xC9, 0x132},
    {0x107, 0xD1, 0x133},
};

namespace {

// Codes not listed stay 0, which makeKeyVk reads as "no key". Several virtual keys may share one
// key code: 0x10 and 0xA0 both give 0x2A.
constexpr std::array<uint8_t, 256> makeDikFromVk() {
  std::array<uint8_t, 256> t{};
  const std::pair<int, int> single[] = {
      {0x03, 0x95}, {0x08, 0x0E}, {0x09, 0x0F}, {0x0D, 0x1C}, {0x10, 0x2A}, {0x11, 0x1D}, {0x12, 0x38},
      {0x14, 0x3A}, {0x15, 0x70}, {0x19, 0x94}, {0x1B, 0x01}, {0x1D, 0x7B}, {0x20, 0x39}, {0x21, 0xC9},
      {0x22, 0xD1}, {0x23, 0xCF}, {0x24, 0xC7}, {0x25, 0xCB}, {0x26, 0xC8}, {0x27, 0xCD}, {0x28, 0xD0},
      {0x2C, 0xB7}, {0x2D, 0xD2}, {0x2E, 0xD3}, {0x5B, 0xDB}, {0x5C, 0xDC}, {0x5D, 0xDD}, {0x6A, 0x37},
      {0x6B, 0x4E}, {0x6C, 0xB3}, {0x6D, 0x4A}, {0x6E, 0x53}, {0x6F, 0xB5}, {0x90, 0x45}, {0x91, 0x46},
      {0x92, 0x8D}, {0xA0, 0x2A}, {0xA1, 0x36}, {0xA2, 0x1D}, {0xA3, 0x9D}, {0xA4, 0x38}, {0xA5, 0xB8},
      {0xBA, 0x92}, {0xBB, 0x27}, {0xBC, 0x33}, {0xBD, 0x0C}, {0xBE, 0x34}, {0xBF, 0x35}, {0xC0, 0x91},
      {0xDB, 0x1A}, {0xDC, 0x7D}, {0xDD, 0x1B}, {0xDE, 0x90}, {0xDF, 0x93}, {0xE1, 0x2B}};
  for (auto [vk, dik] : single) t[vk] = static_cast<uint8_t>(dik);
  // Virtual codes run from 0 to 9, but key codes run 1 to 9 and then 0, so 0x30 takes 0x0B and
  // 0x31 takes 0x02.
  const uint8_t digits[] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
  for (int i = 0; i < 10; ++i) t[0x30 + i] = digits[i];
  const uint8_t letters[] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                             0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  for (int i = 0; i < 26; ++i) t[0x41 + i] = letters[i];
  const uint8_t pad[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  for (int i = 0; i < 10; ++i) t[0x60 + i] = pad[i];
  // The key codes are not contiguous: F10 is 0x44 and F11 jumps to 0x57, so they cannot be
  // computed from the virtual code.
  const uint8_t fkeys[] = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57, 0x58, 0x64, 0x65, 0x66};
  for (int i = 0; i < 15; ++i) t[0x70 + i] = fkeys[i];
  return t;
}


// Virtual keys stay below 256, so a tag in the top byte cannot collide with one.
constexpr uint32_t kReadTables = 0x01000000;    // mouse axes and the unused mouse range
constexpr uint32_t kReadJoystick = 0x02000000;  // joystick ranges

}  // namespace

// The extern declaration in the header gives this table external linkage, which constexpr alone
// would not. It must stand before makeKeyVk, which reads it at compile time.
constexpr std::array<uint8_t, 256> DikFromVk = makeDikFromVk();

namespace {

// Inverts DikFromVk. Key codes that no virtual key reaches stay 0, and INPbuttonsAsync does not
// query those.
constexpr std::array<uint32_t, KEY_INDEX_COUNT> makeKeyVk() {
  std::array<uint32_t, KEY_INDEX_COUNT> t{};
  // Ascending virtual keys: where two give one key code, the side-specific one (higher) wins.
  for (int vk = 1; vk < 256; ++vk)
    if (DikFromVk[vk]) t[DikFromVk[vk]] = static_cast<uint32_t>(vk);
  // Code 3 is skipped because it is VK_CANCEL, not a mouse button. The order must match
  // kMouseBits: left, right, middle, X1, X2.
  const uint32_t mouseVk[] = {1, 2, 4, 5, 6};
  for (int i = 0; i < 5; ++i) t[KEY_MOUSE_BUTTONS + i] = mouseVk[i];
  for (int i = KEY_MOUSE_AXIS4_NEG; i <= KEY_WHEEL_DOWN; ++i) t[i] = kReadTables;
  for (int i = 0x115; i <= 0x11F; ++i) t[i] = kReadTables;
  for (int i = KEY_JOY0; i < KEY_INDEX_COUNT; ++i) t[i] = kReadJoystick;
  return t;
}

}  // namespace

constexpr std::array<uint32_t, KEY_INDEX_COUNT> KeyVkTable = makeKeyVk();

namespace {

constexpr uint32_t kMouseBits[5] = {HOST_MOUSE_LEFT, HOST_MOUSE_RIGHT, HOST_MOUSE_MIDDLE, HOST_MOUSE_X1,
                                    HOST_MOUSE_X2};

bool set(const uint8_t* table, int i) { return table[i] != 0; }

// pressed = held and not previously held; released = previously held and not held.
void deriveEdges(int from, int to) {
  // Both bounds are inclusive. Marks are only added here, so INPbeginTick must have cleared the
  // edge tables and KeyHeld must already be complete for the range.
  InputState& in = Input;
  for (int i = from; i <= to; ++i) {
    if (in.KeyHeld[i] && !in.KeyPrevHeld[i]) in.KeyPressed[i] = 0x80;
    if (in.KeyPrevHeld[i] && !in.KeyHeld[i]) in.KeyReleased[i] = 0x80;
  }
}

void pollKeyboard() {
  InputState& in = Input;
  // INPshutdown zeroes KeyboardDevice, so a poll after it takes the state-only path below.
  if (App.UseDiKeyboard && in.KeyboardDevice) {
    HostKeyEvent events[256];
    const int n = HOSTfetchKeyEvents(events);
    uint8_t state[256];
    HOSTkeyState(state);
    std::memcpy(in.KeyHeld, state, 256);
    // A key tapped and let go between two ticks is up in the state, yet its events mark it both
    // pressed and released, so the tap is not lost.
    for (int k = 0; k < n; ++k) (events[k].down ? in.KeyPressed : in.KeyReleased)[events[k].dik] = 0x80;
    return;
  }
  // Without the buffered device only the state is seen: edges come from the previous tick.
  uint8_t state[256];
  HOSTkeyState(state);
  for (int i = 1; i < 256; ++i) in.KeyHeld[i] |= state[i] & 0x80;
  deriveEdges(1, 255);
}

// The rectangle is x, y, width, height, and the last pixel inside it is the limit: x 100 with
// width 50 allows 100 to 149.
void clampToClip(int32_t& x, int32_t& y) {
  const InputState& in = Input;
  if (!App.FullScreen || !in.MouseClipOn) return;
  const int32_t* c = in.MouseClip;
  if (x < c[0]) x = c[0];
  if (x > c[0] + c[2] - 1) x = c[0] + c[2] - 1;
  if (y < c[1]) y = c[1];
  if (y > c[1] + c[3] - 1) y = c[1] + c[3] - 1;
}

void pollMouseButtons() {
  InputState& in = Input;
  // While the application is inactive no button is marked held. deriveEdges still runs, so a
  // button that was down when focus went away gives a release.
  if (Frame.AppActive) {
    const uint32_t b = HOSTmouseButtons();
    for (int n = 0; n < 5; ++n)
      if (b & kMouseBits[n]) {
        in.KeyHeld[KEY_MOUSE_BUTTONS + n] = 0x80;
        in.MouseTickButtons |= 1u << n;
      }
  }
  deriveEdges(KEY_MOUSE_BUTTONS, 0x11F);
}

void pollMousePosition() {
  int32_t x = 0, y = 0;
  Input.Mouse.outside = HOSTmousePosition(x, y) ? 0 : 1;
  clampToClip(x, y);
  // Both pairs get the same clamped point, so the choice INPupdate makes by FullScreen gives the
  // same position either way.
  Input.Mouse.clientX = Input.Mouse.screenX = x;
  Input.Mouse.clientY = Input.Mouse.screenY = y;
}

void pollMouse() {
  InputState& in = Input;
  if (App.UseDiMouse && in.MouseDevice) {
    pollMouseButtons();
    int32_t wheel[256];
    const int n = HOSTfetchWheelEvents(wheel);
    // The wheel has no resting state, so a movement marks its index held for this tick only. That
    // gives a press now and a release in the first tick without movement; several notches in one
    // tick make one press.
    for (int k = 0; k < n; ++k) in.KeyHeld[wheel[k] < 0 ? KEY_WHEEL_DOWN : KEY_WHEEL_UP] = 0x80;
    deriveEdges(KEY_MOUSE_AXIS4_NEG, KEY_WHEEL_DOWN);
    pollMousePosition();
    return;
  }
  pollMousePosition();
  // Without the buffered device the sign of the movement gathered since the last poll decides the
  // direction. INPpollDevices zeroes the sum afterwards.
  if (Window.WheelAccum < 0) in.KeyHeld[KEY_WHEEL_DOWN] = 0x80;
  if (Window.WheelAccum > 0) in.KeyHeld[KEY_WHEEL_UP] = 0x80;
  deriveEdges(KEY_WHEEL_UP, KEY_WHEEL_DOWN);
  pollMouseButtons();
}

void clearJoystickRanges() {
  InputState& in = Input;
  // KeyPrevHeld is left alone, so for a stick that has gone pollJoystick can still turn what was
  // held into releases.
  for (int i = KEY_JOY0; i < KEY_INDEX_COUNT; ++i) in.KeyHeld[i] = in.KeyPressed[i] = in.KeyReleased[i] = 0;
}

// Plugging or unplugging is looked for once a second; a change rebuilds the joysticks.
void probeJoysticks() {
  InputState& in = Input;
  if (!App.UseDiJoystick) return;
  const uint32_t now = HOSTnowMs();
  // The first call makes the probe due at once.
  if (!in.ProbeStarted) {
    in.ProbeStarted = 1;
    in.NextProbeTime = now;
  }
  // The signed difference survives the wrap of the 32-bit millisecond clock: with now 5 and the
  // probe due at 0xFFFFFFF0 it is 21, so the probe is due.
  if (static_cast<int32_t>(now - in.NextProbeTime) < 0) return;
  if (HOSTjoysticksChanged()) {
    HOSTopenJoysticks();
    clearJoystickRanges();
  }
  // Counted from the planned time, not from now, so the rhythm does not drift. After a long stall
  // successive calls probe until the schedule has caught up.
  in.NextProbeTime += 1000;
}

void pollJoystick(int stick, const HostJoyEvent* events, int count) {
  InputState& in = Input;
  const int base = stick == 0 ? KEY_JOY0 : KEY_JOY1;
  const HostJoyState js = HOSTjoyState(stick);
  // An absent stick adds nothing to KeyHeld, so the edges derived here release whatever it held in
  // the last tick.
  if (!js.present || !App.UseDiJoystick) {
    deriveEdges(base, base + 31);
    return;
  }
  const uint16_t axes[4] = {js.x, js.y, js.z, js.r};  // X, Y, Z, R: indices +0/+1, +2/+3, +6/+7, +4/+5
  const int lowIndex[4] = {0, 2, 6, 4};
  for (int a = 0; a < 4; ++a) {
    // The limits themselves count as centred. Axis 2 (Z) marks base + 6 when below its low limit
    // and base + 7 when above its high one.
    if (axes[a] < in.AxisLow[stick][a]) in.KeyHeld[base + lowIndex[a]] = 0x80;
    if (axes[a] > in.AxisHigh[stick][a]) in.KeyHeld[base + lowIndex[a] + 1] = 0x80;
  }
  for (int b = 0; b < 16; ++b)
    if (js.buttons & (1u << b)) in.KeyHeld[base + KEY_JOY_BUTTONS + b] = 0x80;
  for (int k = 0; k < count; ++k) {
    const HostJoyEvent& e = events[k];
    // Both sticks are handed the same event list, so each call picks out its own.
    if (e.stick != stick) continue;
    if (e.kind == 0) {
      (e.down ? in.KeyPressed : in.KeyReleased)[base + KEY_JOY_BUTTONS + e.button] = 0x80;
      continue;
    }
    // Kind 0 is a button; kinds 1 to 4 are the axes X, Y, Z, R in the order of lowIndex, and a
    // larger kind would index past that array.
    const int a = e.kind - 1;
    const int lo = base + lowIndex[a], hi = lo + 1;
    if (e.value < in.AxisLow[stick][a]) {
      // An axis reports many values while it is pushed over. Checking the previous tick keeps
      // those from counting as new presses.
      if (!in.KeyPrevHeld[lo]) in.KeyPressed[lo] = 0x80;
    } else if (e.value > in.AxisHigh[stick][a]) {
      if (!in.KeyPrevHeld[hi]) in.KeyPressed[hi] = 0x80;
    } else {
      if (in.KeyPrevHeld[lo]) in.KeyReleased[lo] = 0x80;
      if (in.KeyPrevHeld[hi]) in.KeyReleased[hi] = 0x80;
    }
  }
}

}  // namespace

// ---- devices

int INPinit(HostWindow window) {
  InputState& in = Input;
  in.DeviceWindow = window;
  in.KeyboardDevice = App.UseDiKeyboard;
  INPresetRepeat();
  in.MouseDevice = App.UseDiMouse;
  in.JoystickDevices = App.UseDiJoystick;
  if (App.UseDiJoystick) HOSTopenJoysticks();
  // KeyHeld is zeroed before INPbeginTick copies it, so KeyPrevHeld starts empty too and the first
  // poll derives no release from old contents.
  std::memset(in.KeyHeld, 0, sizeof in.KeyHeld);
  INPbeginTick();
  return 1;
}

void INPrecreate(HostWindow window) {
  Input.DeviceWindow = window;
  HOSTcloseJoysticks();
  INPresetRepeat();
  if (App.UseDiJoystick) HOSTopenJoysticks();
  std::memset(Input.KeyHeld, 0, sizeof Input.KeyHeld);
  INPbeginTick();
}

void INPshutdown() {
  HOSTcloseJoysticks();
  // With these at 0 pollKeyboard and pollMouse fall back to their unbuffered paths.
  Input.KeyboardDevice = Input.MouseDevice = Input.JoystickDevices = 0;
  Input.DevicesAcquired = 0;
}

void INPactivate(int acquire) { Input.DevicesAcquired = acquire ? 1 : 0; }

void INPbeginTick() {
  InputState& in = Input;
  // The copy must come before the clearing. The pollers mostly add marks to empty tables, so this
  // runs once before each poll; a second call without a poll between would empty KeyPrevHeld and
  // make held keys look newly pressed.
  std::memcpy(in.KeyPrevHeld, in.KeyHeld, sizeof in.KeyHeld);
  std::memset(in.KeyHeld, 0, sizeof in.KeyHeld);
  std::memset(in.KeyPressed, 0, sizeof in.KeyPressed);
  std::memset(in.KeyReleased, 0, sizeof in.KeyReleased);
  in.MouseTickButtons = 0;
}

// ---- the poll

void INPpollDevices() {
  InputState& in = Input;
  pollKeyboard();
  in.PrevMousePos[0] = in.MousePos[0];
  in.PrevMousePos[1] = in.MousePos[1];
  pollMouse();
  Window.WheelAccum = 0;
  // Probing comes before the events are fetched, so the fetch already works on the rebuilt set of
  // joysticks.
  probeJoysticks();
  HostJoyEvent events[256];
  const int n = HOSTfetchJoyEvents(events);
  pollJoystick(0, events, n);
  pollJoystick(1, events, n);
  // Index 0 means "no key" and ends the lists in ButtonBindings, so whatever the keyboard read
  // left there is wiped.
  in.KeyHeld[0] = in.KeyPressed[0] = in.KeyReleased[0] = 0;
}

void INPgetMouseState(MouseState& out) {
  out = Input.Mouse;
  out.buttons = Input.MouseTickButtons;
}

void INPsetMouseClip(const int32_t* rect, int32_t on) {
  // A null rectangle keeps the stored one and changes only the switch.
  if (rect) std::memcpy(Input.MouseClip, rect, sizeof Input.MouseClip);
  Input.MouseClipOn = on;
}

void INPresetRepeat() {
  InputState& in = Input;
  // INPupdate passes the same pairs to repeatStep, and mouseRepeatStep has its 6 built in, so
  // these values must be changed together.
  in.FastRepeat = {41, 6};
  in.SlowRepeat = {62, 20};
  in.MouseRepeat = {41, 6};
  // With the previous sets at 0, a button still held counts as a change in the next tick: it fires
  // once and waits out the full delay again.
  in.FastPrevHeld = in.SlowPrevHeld = 0;
}

// ---- button words

namespace {

// The first bound key found down settles a button, and one key may serve several: 0x1C alone sets
// bits 4, 8 and 27, giving 0x08000110. The set argument has no influence on the result.
uint32_t buttonsOf(const uint8_t* table, int32_t) {
  uint32_t mask = 0;
  for (int b = 0; b < BUTTON_COUNT; ++b)
    for (uint16_t key : ButtonBindings[b]) {
      if (key == 0) break;
      if (key < KEY_INDEX_COUNT && set(table, key)) {
        mask |= 1u << b;
        break;
      }
    }
  return mask;
}

// A change of the held set restarts the delay; the rate counter runs on, so the first repeat
// comes delay + rate ticks after a change with a fresh counter.
uint32_t repeatStep(RepeatCounter& c, uint32_t held, uint32_t& prevHeld, int32_t delay, int32_t rate) {
  uint32_t repeat = 0;
  --c.delay;
  // Letting go of one of two held buttons is a change as well, so the remaining one fires again at
  // once.
  if (held != prevHeld) {
    c.delay = delay;
    repeat = held;
  } else if (c.delay <= 0) {
    // Traced with 41 and 6 from fresh counters: a pulse at the change, the next on the 46th tick
    // after it, then one every 6 ticks.
    if (--c.rate <= 0) {
      c.rate = rate;
      repeat = held;
    }
    // Puts the delay back to 1, so that the next tick brings it to 0 again and only the rate
    // counter matters.
    ++c.delay;
  }
  prevHeld = held;
  return repeat;
}

// Unlike repeatStep this does not notice changes: a press neither fires at once nor restarts the
// delay. Once the delay set by INPresetRepeat has run out, whatever is held passes through every
// sixth tick.
uint32_t mouseRepeatStep(RepeatCounter& c, uint32_t held) {
  uint32_t repeat = 0;
  --c.delay;
  if (c.delay <= 0) {
    if (--c.rate <= 0) {
      c.rate = 6;
      repeat = held;
    }
    ++c.delay;
  }
  return repeat;
}

// A pointer outside the window at a place the system does not tell counts as off the screen.
bool pointerOffScreen() {
  // The position must lie in 800 by 600. Off it INPbuttonsAsync answers 0 and INPupdate clears the
  // words, so keyboard buttons fall silent as well.
  const int32_t* pos = Input.MousePos;
  return Input.MouseOutside || pos[0] < 0 || pos[0] > 799 || pos[1] < 0 || pos[1] > 599;
}

// The system's key state of a virtual key: VK_RETURN stands for both Enter keys.
uint32_t asyncKeyState(uint32_t vk) {
  // vk indexes a table of 256, so the caller must sort out the tagged KeyVkTable entries first.
  uint32_t state = HOSTasyncKeyState(DikFromVk[vk]);
  // No virtual key maps to 0x9C, so INPbuttonsAsync never queries it by itself. Each binding that
  // lists 0x9C also lists 0x1C, and this brings it in.
  if (vk == 0x0D) state |= HOSTasyncKeyState(0x9C);
  return state;
}

void applyFilter() {
  InputState& in = Input;
  uint32_t* words[5] = {&in.BtnHeld, &in.BtnPressed, &in.BtnReleased, &in.BtnRepeat, &in.BtnRepeatSlow};
  uint32_t any = 0;
  for (uint32_t* w : words) any |= *w;
  // Bits 2, 3, 5, 13, 30 or 31 in any of the five words, even as a mere release, suppress bits 14
  // and 15 in all of them.
  if (any & 0xC000202Cu) {
    for (uint32_t* w : words) *w &= ~0xC000u;
    // Gathered anew because bits 14 and 15 may just have gone. With the old value, buttons 5 and
    // 14 together would lose both; this way 5 survives.
    any = 0;
    for (uint32_t* w : words) any |= *w;
  }
  // Button 4 beats button 5: a combined 0x30 becomes 0x10.
  if (any & 0xC010u)
    for (uint32_t* w : words) *w &= ~0x20u;
}

void skipAndAutoKeys() {
  InputState& in = Input;
  uint32_t& f = Engine.EngineFlags;
  // D is the state at this moment and bypasses applyFilter, while BtnHeld and BtnReleased below
  // are this tick's filtered words.
  const uint32_t D = INPbuttonsAsync(0, 0xFFFFFFFFu, 0x8001);
  const uint32_t opt = MsgKeys.MsgKeyOptions;
  const uint32_t SK = MsgKeys.MsgKeyMasks[MSGKEY_SKIP_TOGGLE], SC = MsgKeys.MsgKeyMasks[MSGKEY_SKIP_CANCEL];
  const uint32_t AK = MsgKeys.MsgKeyMasks[MSGKEY_AUTO_TOGGLE], AC = MsgKeys.MsgKeyMasks[MSGKEY_AUTO_CANCEL];
  const bool toggles = ((Engine.CursorHideFlag >> 16) & 0xFF) == 0 && Engine.MsgHideState == 0;
  // Toggles fire on release and cancels on a button that is down. The two tests built on this hold
  // the skip cancel back while a toggle button is still held or has just been released.
  const uint32_t heldOrReleased = in.BtnHeld | in.BtnReleased;
  const bool reg150 = REGget(150) == 0;

  const bool skipToggleUnderWay = (f & ENG_SKIP_KEY) && !(f & ENG_SKIP_KEY_LOCK) && (opt & 0x04) && toggles &&
                                  (heldOrReleased & SK);
  const bool autoToggleUnderWay = (f & ENG_AUTO_KEY) && !(f & ENG_AUTO_KEY_LOCK) && (f & ENG_AUTO_MODE) &&
                                  (opt & 0x40) && toggles && (heldOrReleased & AK);
  // At most one branch runs per tick, in this priority: cancel skip, start skip, cancel auto,
  // start auto. A nonzero register 150 blocks both cancels.
  if ((f & ENG_SKIP_MODE) && !(f & (ENG_SKIP_CANCEL | ENG_KEY_HELD)) && (opt & 0x08) && reg150 && (D & SC) &&
      !(skipToggleUnderWay || autoToggleUnderWay)) {
    SELsetSkipAuto(ENG_SKIP_CANCEL, 1);
  } else if ((f & ENG_SKIP_KEY) && !(f & (ENG_SKIP_KEY_LOCK | ENG_SKIP_MODE)) && (opt & 0x04) && toggles &&
             (in.BtnReleased & SK)) {
    uint32_t flags = f;
    if (flags & ENG_AUTO_ACTIVE) flags &= ~(ENG_AUTO_MODE | ENG_AUTO_ACTIVE);
    SELsetSkipAuto(flags | ENG_SKIP_MODE, 0);
  } else if ((f & ENG_AUTO_MODE) && !(f & (ENG_AUTO_CANCEL | ENG_KEY_HELD)) && (opt & 0x80) && reg150 &&
             (D & AC)) {
    SELsetSkipAuto(ENG_AUTO_CANCEL, 1);
  } else if ((f & ENG_AUTO_KEY) && !(f & (ENG_AUTO_KEY_LOCK | ENG_AUTO_MODE)) && (opt & 0x40) && toggles &&
             (in.BtnReleased & AK)) {
    if (f & ENG_SKIP_ACTIVE) SELsetSkipAuto(ENG_SKIP_MODE | ENG_SKIP_ACTIVE, 2);
    else SELsetSkipAuto(ENG_AUTO_MODE, 1);
  }

  if (f & ENG_KEY_HELD) {
    // ENG_KEY_HELD blocks both cancels until one of the enabled functions has its button up; the
    // others may still be down. With none of the four option bits set the flag stays.
    const bool released = ((opt & 0x04) && !(D & SK)) || ((opt & 0x40) && !(D & AK)) ||
                          ((opt & 0x08) && !(D & SC)) || ((opt & 0x80) && !(D & AC));
    if (released) f &= ~ENG_KEY_HELD;
  }
}

void keyboardPointer() {
  InputState& in = Input;
  if (!in.KeyboardPointer) return;
  int32_t step = 12;
  const auto held = [&](int i) { return in.KeyHeld[i] != 0; };
  if ((in.BtnHeld & (1u << 14)) || held(0x2A) || held(0x36) || held(0x10)) step = 4;
  // Tested last, so the fast step of 36 wins when both modifiers are held.
  if ((in.BtnHeld & (1u << 15)) || held(0x1D) || held(0x9D) || held(0x11)) step = 36;
  int32_t x = in.MousePos[0], y = in.MousePos[1];
  // Movement follows the repeat pulses, one step per pulse, and stops at the edge: x 5 with step
  // 12 gives 0.
  if (in.BtnRepeat & 1) x = x - step < 0 ? 0 : x - step;
  if (in.BtnRepeat & 4) y = y - step < 0 ? 0 : y - step;
  if (in.BtnRepeat & 2) x = x + step > App.DesktopSize[0] - 1 ? App.DesktopSize[0] - 1 : x + step;
  if (in.BtnRepeat & 8) y = y + step > App.DesktopSize[1] - 1 ? App.DesktopSize[1] - 1 : y + step;
  if (x == in.MousePos[0] && y == in.MousePos[1]) return;
  INPplaceMouse(x, y);
  // The host position is not read again until the next poll, so the state is set by hand.
  // MouseOutside is cleared for the off-screen test that ends INPupdate.
  in.MousePos[0] = x;
  in.MousePos[1] = y;
  in.MouseOutside = 0;
}

}  // namespace

uint32_t INPbuttonsHeld(int32_t set) { return buttonsOf(Input.KeyHeld, set); }
uint32_t INPbuttonsPressed(int32_t set) { return buttonsOf(Input.KeyPressed, set); }
uint32_t INPbuttonsReleased(int32_t set) { return buttonsOf(Input.KeyReleased, set); }

uint32_t INPbuttonsAsync(int32_t, uint32_t mask, uint32_t query) {
  const InputState& in = Input;
  if (pointerOffScreen()) return 0;
  uint32_t result = 0;
  for (int b = 0; b < BUTTON_COUNT; ++b) {
    if (!(mask & (1u << b))) continue;
    for (uint16_t key : ButtonBindings[b]) {
      if (key == 0 || key >= KEY_INDEX_COUNT) continue;  // the whole list is looked at
      const uint32_t vk = KeyVkTable[key];
      bool down = false;
      // Tagged indices have no virtual key to ask for, so this tick's tables answer; KeyPressed is
      // included to catch short taps.
      if ((vk >> 24) == 1 || (vk >> 24) == 2) {
        down = in.KeyPressed[key] || in.KeyHeld[key];
      } else if (key >= KEY_MOUSE_BUTTONS && key < KEY_MOUSE_BUTTONS + 5) {
        // Must come before the virtual-key branch: mouse entries hold codes such as 1 and 2, for
        // which DikFromVk has only 0.
        down = (HOSTasyncMouseState(kMouseBits[key - KEY_MOUSE_BUTTONS]) & query) != 0;
      } else if (vk != 0) {
        down = (asyncKeyState(vk) & query) != 0;
      }
      if (down) result |= 1u << b;
    }
  }
  return result;
}

void INPclearButtons(int current, int raw) {
  InputState& in = Input;
  if (current) {
    // The key tables are untouched, so a key still held fills these words again at the next
    // INPupdate.
    in.BtnHeld = in.BtnPressed = in.BtnReleased = in.BtnRepeat = in.BtnRepeatSlow = 0;
    in.MouseBtnPressed = in.MouseBtnReleased = in.MouseBtnHeld = in.MouseBtnRepeat = 0;
  }
  if (raw)
    for (uint32_t& w : in.BtnRaw) w = 0;
}

void INPplaceMouse(int32_t x, int32_t y) { HOSTwarpMouse(x, y); }
void INPsetMousePos(int32_t x, int32_t y) { INPplaceMouse(x, y); }

void INPprimeKeyStates() {
  for (int dik = 1; dik < 256; ++dik) HOSTasyncKeyState(static_cast<uint8_t>(dik));
  for (uint32_t bit : kMouseBits) HOSTasyncMouseState(bit);
}

// ---- the per-tick update

void INPupdate() {
  InputState& in = Input;
  INPbeginTick();
  INPpollDevices();
  MouseState mouse;
  INPgetMouseState(mouse);

  in.BtnPressed = INPbuttonsPressed(0);
  in.BtnReleased = INPbuttonsReleased(0);
  // A tap that began and ended within the tick is missing from KeyHeld, so the pressed buttons are
  // added and count as held for one tick.
  in.BtnHeld = INPbuttonsHeld(0) | in.BtnPressed;

  uint32_t mp = 0, mr = 0, mh = 0;
  for (int n = 0; n < 5; ++n) {
    if (in.KeyPressed[KEY_MOUSE_BUTTONS + n]) mp |= 1u << n;
    if (in.KeyReleased[KEY_MOUSE_BUTTONS + n]) mr |= 1u << n;
    if (in.KeyHeld[KEY_MOUSE_BUTTONS + n]) mh |= 1u << n;
  }
  in.MouseBtnPressed = mp;
  in.MouseBtnReleased = mr;
  in.MouseBtnHeld = mh | mp;

  in.BtnRepeat = repeatStep(in.FastRepeat, in.BtnHeld, in.FastPrevHeld, 41, 6);
  in.BtnRepeatSlow = repeatStep(in.SlowRepeat, in.BtnHeld, in.SlowPrevHeld, 62, 20);
  in.MouseBtnRepeat = mouseRepeatStep(in.MouseRepeat, in.MouseBtnHeld);

  // Stored before applyFilter so that KeyStsGet can still read the unfiltered words. Its readWord
  // relies on this order.
  in.BtnRaw[0] = in.BtnHeld;
  in.BtnRaw[1] = in.BtnPressed;
  in.BtnRaw[2] = in.BtnReleased;
  in.BtnRaw[3] = in.BtnRepeat;
  in.BtnRaw[4] = in.BtnRepeatSlow;
  applyFilter();
  // Needs the filtered words. MousePos is refreshed only below, so the off-screen test inside
  // INPbuttonsAsync still uses the last tick's position.
  skipAndAutoKeys();

  in.PrevMousePos[0] = in.MousePos[0];
  in.PrevMousePos[1] = in.MousePos[1];
  in.MousePos[0] = App.FullScreen ? mouse.screenX : mouse.clientX;
  in.MousePos[1] = App.FullScreen ? mouse.screenY : mouse.clientY;
  in.MouseOutside = mouse.outside;
  // Must follow the refresh of MousePos, which would otherwise overwrite the moved pointer.
  keyboardPointer();
  if (pointerOffScreen()) INPclearButtons(1, 1);
}
