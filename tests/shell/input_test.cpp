// Key tables and virtual buttons, tick by tick, from host input events.
#include <gtest/gtest.h>

#include <set>

#include "script/register_file.h"
#include "host/input.h"
#include "script/engine_flags.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/input.h"
#include "shell/window.h"
#include "text/msg_keys.h"

namespace {

// Each test queues host events with the HOSTinput calls, runs INPupdate as one tick, and reads the
// results from the global Input record. An event does nothing visible until that tick, so the
// order is event, update, check. Key tables are indexed by key code, button words have one bit per
// virtual button, and one key may drive several buttons. App, Frame, Engine, Window and Input are
// globals shared by the tests, which is why the fixture initialises input again before each one.
// The KeyTables tests at the end run no tick and check the lookup tables directly.
constexpr uint8_t DIK_RETURN = 0x1C, DIK_NUMPADENTER = 0x9C, DIK_X = 0x2D, DIK_UP = 0xC8, DIK_E = 0x12, DIK_LCONTROL = 0x1D,
                  DIK_RIGHT = 0xCD;
constexpr uint32_t bit(int n) { return 1u << n; }

class InputTick : public ::testing::Test {
 protected:
  // The pointer is placed inside the screen because a tick with the pointer outside discards every
  // button, which would make the button tests fail for an unrelated reason.
  void SetUp() override {
    App.UseDiKeyboard = App.UseDiMouse = 1;
    Frame.AppActive = 1;
    INPinit(nullptr);
    HOSTinputMouseMove(100, 100);
  }
};

TEST_F(InputTick, HoldingReturnRepeatsAfterTheDelays) {
  HOSTinputKey(DIK_RETURN, true);
  // Return alone drives three virtual buttons, 4, 8 and 27, so each word is compared with the
  // whole mask 0x08000110 and not with a single bit.
  const uint32_t ret = bit(4) | bit(8) | bit(27);
  std::vector<int> fast, slow;
  // 110 ticks reach the fast repeat at 107 and the slow one at 102; the next would come at 113 and
  // 122.
  for (int tick = 1; tick <= 110; ++tick) {
    INPupdate();
    if (tick == 1) {
      EXPECT_EQ(Input.BtnPressed, ret);
    }
    EXPECT_EQ(Input.BtnHeld, ret) << tick;
    if (Input.BtnRepeat) {
      fast.push_back(tick);
      EXPECT_EQ(Input.BtnRepeat, ret);
    }
    if (Input.BtnRepeatSlow) slow.push_back(tick);
  }
  // Delay 41, then a fresh rate counter of 6 runs out: 46 ticks after the change, then every 6.
  EXPECT_EQ(fast, (std::vector<int>{1, 47, 53, 59, 65, 71, 77, 83, 89, 95, 101, 107}));
  // Delay 62 and rate 20: 81 ticks after the change, then every 20.
  EXPECT_EQ(slow, (std::vector<int>{1, 82, 102}));
}

// Both events arrive before the tick, so the final key state is up. The two edges are recorded
// separately from that state, and a tap shorter than a tick is not lost.
TEST_F(InputTick, PressAndReleaseWithinOneTickBothCount) {
  HOSTinputKey(DIK_X, true);
  HOSTinputKey(DIK_X, false);
  INPupdate();
  EXPECT_TRUE(Input.KeyPressed[DIK_X]);
  EXPECT_TRUE(Input.KeyReleased[DIK_X]);
  EXPECT_FALSE(Input.KeyHeld[DIK_X]);
  EXPECT_EQ(Input.BtnHeld & bit(9), bit(9));  // pressed counts as held in that tick
  EXPECT_EQ(Input.BtnReleased & bit(9), bit(9));
}

TEST_F(InputTick, MiddleButtonLosesBit15NextToAnArrow) {
  HOSTinputMouseButton(HOST_MOUSE_MIDDLE, true);
  HOSTinputKey(DIK_UP, true);
  INPupdate();
  // BtnRaw[0] still shows both bits, so the loss of bit 15 happens after the raw word is built.
  // Bits 2 and 26 survive it, which shows that only bit 15 is masked.
  EXPECT_EQ(Input.BtnRaw[0] & (bit(15) | bit(26)), bit(15) | bit(26));
  EXPECT_EQ(Input.BtnHeld & bit(15), 0u);
  EXPECT_EQ(Input.BtnPressed & bit(15), 0u);
  EXPECT_EQ(Input.BtnHeld & (bit(2) | bit(26)), bit(2) | bit(26));
  EXPECT_EQ(Input.MouseBtnPressed, 4u);
}

// X drives buttons 5 and 9, Return drives button 4. With both down, bit 5 stays in the raw word
// but is taken out of the held, pressed and both repeat words, while bit 9 from the same key
// remains.
TEST_F(InputTick, CancelLosesToDecide) {
  HOSTinputKey(DIK_RETURN, true);
  HOSTinputKey(DIK_X, true);
  INPupdate();
  EXPECT_EQ(Input.BtnRaw[0] & bit(5), bit(5));
  for (uint32_t w : {Input.BtnHeld, Input.BtnPressed, Input.BtnRepeat, Input.BtnRepeatSlow})
    EXPECT_EQ(w & bit(5), 0u);
  EXPECT_EQ(Input.BtnHeld & bit(9), bit(9));
}

TEST_F(InputTick, PointerOutsideTheScreenDiscardsButtons) {
  HOSTinputKey(DIK_RETURN, true);
  HOSTinputMouseLeave();
  INPupdate();
  EXPECT_EQ(Input.BtnHeld | Input.BtnPressed | Input.BtnRepeat, 0u);
  EXPECT_EQ(Input.BtnRaw[0], 0u);
  EXPECT_TRUE(Input.KeyHeld[DIK_RETURN]);  // the key tables still see the key
  // The screen is 800 by 600 and counted from 0, so x = 800 is the first column outside and (799,
  // 599) the last pixel inside. Return is still down, so its buttons return without a new key
  // event.
  HOSTinputMouseMove(800, 10);
  INPupdate();
  EXPECT_EQ(Input.BtnHeld, 0u);
  HOSTinputMouseMove(799, 599);
  INPupdate();
  EXPECT_NE(Input.BtnHeld, 0u);
}

TEST_F(InputTick, PointerOutsideTheWindowKeepsOrFollowsItsPlace) {
  HOSTinputKey(DIK_RETURN, true);
  HOSTinputMouseMove(300, 200);
  INPupdate();
  // The steps below expect buttons to vanish and come back, which means something only if they
  // were there to begin with.
  ASSERT_NE(Input.BtnHeld, 0u);
  struct Step {
    const char* what;
    void (*event)();
    int32_t x, y;
    bool buttons;
  };
  const Step steps[] = {
      // With no desktop pointer to read, the last place stays and the pointer counts as outside.
      {"left, place unknown", [] { HOSTinputMouseLeave(); }, 300, 200, false},
      {"followed outside", [] { HOSTinputMouseOutside(-40, 250); }, -40, 250, false},
      {"followed below", [] { HOSTinputMouseOutside(420, 731); }, 420, 731, false},
      {"back inside", [] { HOSTinputMouseMove(310, 210); }, 310, 210, true},
  };
  // The steps build on each other and must stay in this order: the first expects the position 300,
  // 200 set before the loop, and Return is held throughout.
  for (const Step& s : steps) {
    s.event();
    INPupdate();
    EXPECT_EQ(Input.MousePos[0], s.x) << s.what;
    EXPECT_EQ(Input.MousePos[1], s.y) << s.what;
    EXPECT_EQ(Input.BtnHeld != 0, s.buttons) << s.what;
    // The asynchronous query, asked for all 32 buttons, has to agree with the tick's held word
    // about whether the pointer is inside.
    EXPECT_EQ(INPbuttonsAsync(0, 0xFFFFFFFFu, 0x8001) != 0, s.buttons) << s.what;
  }
}

TEST_F(InputTick, EitherEnterKeyCancelsSkipAndAutoThroughTheAsyncQuery) {
  // The default cancel masks hold button 4, bound to both Enter keys.
  struct Case {
    uint8_t dik;
    uint32_t mode, cancel;
  };
  const Case cases[] = {{DIK_RETURN, ENG_SKIP_MODE, ENG_SKIP_CANCEL},
                        {DIK_NUMPADENTER, ENG_SKIP_MODE, ENG_SKIP_CANCEL},
                        {DIK_NUMPADENTER, ENG_AUTO_MODE, ENG_AUTO_CANCEL}};
  for (const Case& c : cases) {
    // The fixture runs SetUp once per test, so it is called again here to begin each case with
    // input initialised afresh.
    SetUp();
    Engine.EngineFlags = c.mode;
    // One tick passes with the mode on and no new key event, so the Enter key goes down in a later
    // tick than the mode began.
    INPupdate();
    HOSTinputKey(c.dik, true);
    INPupdate();
    EXPECT_EQ(Engine.EngineFlags & c.cancel, c.cancel) << int(c.dik);
  }
}

// A wheel turn has no release event of its own. The tick that sees it marks the key as held and
// pressed, and the following tick turns it into a release.
TEST_F(InputTick, WheelLastsOneTick) {
  HOSTinputWheel(-120);
  INPupdate();
  EXPECT_TRUE(Input.KeyHeld[KEY_WHEEL_DOWN]);
  EXPECT_TRUE(Input.KeyPressed[KEY_WHEEL_DOWN]);
  EXPECT_EQ(Input.BtnPressed & bit(31), bit(31));
  INPupdate();
  EXPECT_FALSE(Input.KeyHeld[KEY_WHEEL_DOWN]);
  EXPECT_TRUE(Input.KeyReleased[KEY_WHEEL_DOWN]);
}

TEST_F(InputTick, WheelThroughWindowMessagesWithoutTheBufferedMouse) {
  App.UseDiMouse = 0;
  // With the buffered mouse off, the turn is read from the total kept by the window messages. The
  // tick empties that total; otherwise the same turn would count again in the next tick.
  Window.WheelAccum = -120;
  INPupdate();
  EXPECT_TRUE(Input.KeyHeld[KEY_WHEEL_DOWN]);
  EXPECT_EQ(Window.WheelAccum, 0);
  INPupdate();
  EXPECT_FALSE(Input.KeyHeld[KEY_WHEEL_DOWN]);
}

TEST_F(InputTick, ClipInFullScreen) {
  App.FullScreen = 1;
  // The clip is x, y, width, height. Its last column is 10 + 100 - 1 = 109, so x = 300 becomes
  // 109, and y = 5 is raised to the top edge, 10.
  const int32_t clip[4] = {10, 10, 100, 50};
  INPsetMouseClip(clip, 1);
  HOSTinputMouseMove(300, 5);
  INPupdate();
  EXPECT_EQ(Input.MousePos[0], 109);
  EXPECT_EQ(Input.MousePos[1], 10);
}

TEST_F(InputTick, KeyboardPointerWithControlStopsAtTheDesktopEdge) {
  // The desktop is wider than the 800-pixel screen, so the limit is 820 - 1 = 819 and the pointer
  // may leave the screen. Only x changes, as only the right arrow is down.
  App.DesktopSize[0] = 820;
  App.DesktopSize[1] = 700;
  Input.KeyboardPointer = 1;
  HOSTinputMouseMove(790, 100);
  HOSTinputKey(DIK_LCONTROL, true);
  HOSTinputKey(DIK_RIGHT, true);
  INPupdate();  // the first tick of a change repeats at once
  EXPECT_EQ(Input.MousePos[0], 819);
  EXPECT_EQ(Input.MousePos[1], 100);
}

TEST_F(InputTick, SkipToggleActsOnRelease) {
  Engine.EngineFlags = ENG_SKIP_KEY;
  HOSTinputKey(DIK_E, true);  // E is bound to button 15, the skip toggle mask
  INPupdate();
  EXPECT_EQ(Engine.EngineFlags & ENG_SKIP_MODE, 0u);
  HOSTinputKey(DIK_E, false);
  INPupdate();
  EXPECT_EQ(Engine.EngineFlags & (ENG_SKIP_MODE | ENG_SKIP_ACTIVE | ENG_KEY_HELD),
            ENG_SKIP_MODE | ENG_SKIP_ACTIVE);  // the key is up again, so the hold clears at once
}

TEST_F(InputTick, SkipToggleSwitchesAutoOff) {
  // Auto mode is on before the key is touched. The release must clear both auto bits as well as
  // set skip mode, so the two modes don't run together.
  Engine.EngineFlags = ENG_SKIP_KEY | ENG_AUTO_MODE | ENG_AUTO_ACTIVE;
  HOSTinputKey(DIK_E, true);
  INPupdate();
  HOSTinputKey(DIK_E, false);
  INPupdate();
  EXPECT_EQ(Engine.EngineFlags & (ENG_AUTO_MODE | ENG_AUTO_ACTIVE), 0u);
  EXPECT_EQ(Engine.EngineFlags & ENG_SKIP_MODE, ENG_SKIP_MODE);
}

TEST_F(InputTick, JoystickAxesAndButtons) {
  App.UseDiJoystick = 1;
  HOSTinputJoyAxis(0, 1, 0x1000);   // X far left
  HOSTinputJoyButton(0, 0, true);   // button 0: decide
  INPupdate();
  EXPECT_TRUE(Input.KeyHeld[KEY_JOY0]);
  EXPECT_TRUE(Input.KeyPressed[KEY_JOY0]);
  // Direction keys start at KEY_JOY0 and the stick's buttons follow at an offset of
  // KEY_JOY_BUTTONS, so one stick fills two ranges of the key tables.
  EXPECT_TRUE(Input.KeyPressed[KEY_JOY0 + KEY_JOY_BUTTONS]);
  EXPECT_EQ(Input.BtnHeld & (bit(0) | bit(4)), bit(0) | bit(4));
  // 0x8000 is the centre of the axis. Button 0 stays down, so only the direction is released.
  HOSTinputJoyAxis(0, 1, 0x8000);
  INPupdate();
  EXPECT_FALSE(Input.KeyHeld[KEY_JOY0]);
  EXPECT_TRUE(Input.KeyReleased[KEY_JOY0]);
}

// Key code 0 stands for no key: the lookups below return it when nothing matches. An event
// carrying it must leave no trace in the tables.
TEST_F(InputTick, IndexZeroIsNeverReported) {
  HOSTinputKey(0, true);
  INPupdate();
  EXPECT_FALSE(Input.KeyHeld[0] || Input.KeyPressed[0] || Input.KeyReleased[0]);
}

TEST(KeyTables, ScancodeTableHasNoCollisions) {
  std::set<int> scancodes;
  std::set<int> codes;
  for (const auto& e : HOSTscancodeTable()) {
    // insert reports false in second for a value already present, so a scancode or key code listed
    // twice fails here with its number.
    EXPECT_TRUE(scancodes.insert(e.scancode).second) << "scancode " << e.scancode;
    EXPECT_TRUE(codes.insert(e.dik).second) << "key code " << int(e.dik);
    EXPECT_NE(e.dik, 0);
  }
  // The Japanese keyboard's own keys and the numeric pad.
  for (int dik : {0x70, 0x73, 0x79, 0x7B, 0x7D, 0x94, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
                  0x50, 0x51, 0x52, 0x53, 0x9C, 0xB5, 0x37})
    EXPECT_TRUE(codes.count(dik)) << std::hex << dik;
}

TEST(KeyTables, ScancodeNames) {
  // Names match in any letter case, and an unknown name gives scancode 0.
  EXPECT_EQ(HOSTdikFromScancode(HOSTscancodeFromName("left shift")), 0x2A);
  EXPECT_EQ(HOSTdikFromScancode(HOSTscancodeFromName("Keypad Enter")), 0x9C);
  EXPECT_EQ(HOSTdikFromScancode(HOSTscancodeFromName("Return")), 0x1C);
  EXPECT_EQ(HOSTscancodeFromName("No Such Key"), 0);
}

TEST(KeyTables, VirtualKeysAndBack) {
  const std::pair<int, int> fromVk[] = {{0x03, 0x95}, {0x0D, 0x1C}, {0x30, 0x0B}, {0x31, 0x02}, {0x41, 0x1E},
                                        {0x5A, 0x2C}, {0x60, 0x52}, {0x69, 0x49}, {0x70, 0x3B}, {0x79, 0x44},
                                        {0x7A, 0x57}, {0x7E, 0x66}, {0xE1, 0x2B}, {0xDC, 0x7D}, {0x07, 0x00}};
  // Virtual key 0x41, the letter A, gives key code 0x1E. 0x07 has no key and gives 0.
  for (auto [vk, dik] : fromVk) EXPECT_EQ(DikFromVk[vk], dik) << std::hex << vk;
  // KeyVkTable runs the other way, from key code to virtual key, and tells left from right: 0x2A
  // gives 0xA0, left Shift. Entries 0x110 and 0x114 hold the mouse's virtual keys 1 and 6 with a
  // top byte of 0, while the other entries checked above 0x100 carry 1 or 2 there.
  EXPECT_EQ(KeyVkTable[0x2A], 0xA0u);
  EXPECT_EQ(KeyVkTable[0x1D], 0xA2u);
  EXPECT_EQ(KeyVkTable[0x38], 0xA4u);
  EXPECT_EQ(KeyVkTable[0x1C], 0x0Du);
  EXPECT_EQ(KeyVkTable[0x110], 1u);
  EXPECT_EQ(KeyVkTable[0x114], 6u);
  EXPECT_EQ(KeyVkTable[0x104] >> 24, 1u);
  EXPECT_EQ(KeyVkTable[0x11F] >> 24, 1u);
  EXPECT_EQ(KeyVkTable[0x120] >> 24, 2u);
  EXPECT_EQ(KeyVkTable[0x15F] >> 24, 2u);
  EXPECT_EQ(KeyVkTable[0x00], 0u);
}

}  // namespace
