// Key, mouse and cursor commands run from compiled scripts: the button words they read and
// change, the jump, the reset and baseline, the pointer, the clip, the swallow, CurCtrl.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "script/register_file.h"
#include "host/input.h"
#include "script/engine_flags.h"
#include "script/interpreter.h"
#include "shell/app.h"
#include "shell/cursor.h"
#include "shell/frame.h"
#include "shell/input.h"
#include "shell/input_commands.h"
#include "shell/services.h"
#include "shell/window.h"
#include "support/recording_services.h"
#include "support/script_image.h"
#include "text/msg_keys.h"

namespace {

constexpr uint8_t DIK_RETURN = 0x1C, DIK_X = 0x2D, DIK_SPACE = 0x39;
constexpr uint32_t bit(int n) { return 1u << n; }
constexpr uint32_t kReturn = bit(4) | bit(8) | bit(27);  // RETURN's buttons

class InputCommand : public ::testing::Test {
 protected:
  // Also the reset between the cases of one test.
  void SetUp() override {
    ENGreset();
    TESTstartScripts();
    App.UseDiKeyboard = App.UseDiMouse = 1;
    Frame.AppActive = 1;
    INPinit(nullptr);
    HOSTinputMouseMove(100, 100);
  }
  // Runs the image as the main script once, to its end.
  void run(const ImageWriter& w) { TESTrunMain(w); }
};

TEST_F(InputCommand, KeyStsGetReadsEveryWordAndTheRawOnes) {
  // X and RETURN in one tick: the filter drops cancel (5) from every word, the raw words keep it.
  HOSTinputKey(DIK_RETURN, true);
  HOSTinputKey(DIK_X, true);
  INPupdate();
  const uint32_t cancel = bit(5) | bit(9);
  struct Case {
    int32_t selector;
    uint32_t expected;
  };
  const Case cases[] = {
      {0, kReturn | bit(9)},  {1, kReturn | bit(9)},       {2, kReturn | bit(9)}, {3, 0},
      {4, kReturn | bit(9)},  {77, kReturn | bit(9)},      {128, kReturn | cancel},
      {129, kReturn | cancel}, {130, kReturn | cancel},    {131, 0},              {132, kReturn | cancel},
  };
  ImageWriter w;
  int32_t reg = 200;
  for (const Case& c : cases) w.stmt("KeyStsGet", {Int(c.selector), Int(reg++)});
  run(w);
  reg = 200;
  for (const Case& c : cases) EXPECT_EQ(uint32_t(REGget(reg++)), c.expected) << "selector " << c.selector;
}

TEST_F(InputCommand, KeyStsSetChangesOneWordUntilTheNextTick) {
  HOSTinputKey(DIK_RETURN, true);
  INPupdate();
  ImageWriter w;
  w.stmt("KeyStsSet", {Int(0), Int(0), Int(0x40)})      // held replaced
      .stmt("KeyStsSet", {Int(2), Int(2), Int(bit(8))})  // pressed and-not
      .stmt("KeyStsSet", {Int(3), Int(1), Int(0x3)})     // released or
      .stmt("KeyStsSet", {Int(4), Int(7), Int(5)})       // slow repeat: any other op sets
      .stmt("KeyStsSet", {Int(1), Int(1), Int(bit(31))});
  run(w);
  EXPECT_EQ(Input.BtnHeld, 0x40u);
  EXPECT_EQ(Input.BtnPressed, bit(4) | bit(27));
  EXPECT_EQ(Input.BtnReleased, 0x3u);
  EXPECT_EQ(Input.BtnRepeatSlow, 5u);
  EXPECT_EQ(Input.BtnRepeat, kReturn | bit(31));
  INPupdate();
  EXPECT_EQ(Input.BtnHeld, kReturn);  // recomputed from the keys
}

TEST_F(InputCommand, KeyJumpOnThePressOrWhileHeld) {
  // Per tick, over four ticks: RETURN goes down in tick 2 and stays held.
  for (int32_t mode : {0, 1}) {
    SetUp();
    ImageWriter w;
    w.label("start")  // a main script starts at its first label
        .stmt("RegSet", {Int(300), Int(0)})
        .stmt("KeyJump", {Int(0x10), Int(mode), Str("hit")})
        .stmt("Jump", {Str("end")})
        .label("hit")
        .stmt("RegSet", {Int(300), Int(1)})
        .label("end");
    TESTaddScript("t", w.build());
    std::vector<int32_t> seen;
    for (int tick = 1; tick <= 4; ++tick) {
      if (tick == 2) HOSTinputKey(DIK_RETURN, true);
      INPupdate();
      ASSERT_TRUE(TESTstartMain("t.gks"));
      SCRrunFrame();
      seen.push_back(REGget(300));
    }
    EXPECT_EQ(seen, mode ? (std::vector<int32_t>{0, 1, 1, 1}) : (std::vector<int32_t>{0, 1, 0, 0})) << mode;
  }
}

TEST_F(InputCommand, KeyJumpToAMissingLabelReportsAndStays) {
  HOSTinputKey(DIK_SPACE, true);
  INPupdate();
  ImageWriter w;
  w.stmt("KeyJump", {Int(0x10), Int(0), Str("nowhere")}).stmt("RegSet", {Int(301), Int(9)});
  run(w);
  ASSERT_EQ(TESTboxes.size(), 1u);
  EXPECT_EQ(TESTboxes[0], "Label label not found.\n");
  EXPECT_EQ(REGget(301), 9);  // the script went on with its next statement
}

TEST_F(InputCommand, ReplayGuardKeepsTheWordsAndRegisters) {
  HOSTinputKey(DIK_RETURN, true);
  INPupdate();
  Engine.EngineFlags |= ENG_REPLAY;
  Interp.ReplayThread = SCRcell(CELL_MAIN_SCRIPT);
  ImageWriter w;
  w.stmt("RegSet", {Int(302), Int(-1)})
      .stmt("KeyStsGet", {Int(2), Int(302)})
      .stmt("KeyStsSet", {Int(0), Int(0), Int(0)})
      .stmt("KeyMouse", {Int(1)})
      .stmt("KeyReset");
  run(w);
  EXPECT_EQ(REGget(302), -1);
  EXPECT_EQ(Input.BtnHeld, kReturn);
  EXPECT_EQ(Input.KeyboardPointer, 0);
}

TEST_F(InputCommand, KeyResetClearsAndTakesTheBaseline) {
  HOSTinputKey(DIK_RETURN, true);
  HOSTinputMouseButton(HOST_MOUSE_LEFT, true);
  for (int i = 0; i < 10; ++i) INPupdate();  // the repeat delay has run down
  ASSERT_LT(Input.FastRepeat.delay, 41);
  ImageWriter w;
  w.stmt("KeyReset");
  run(w);
  EXPECT_EQ(Input.BtnHeld | Input.BtnPressed | Input.BtnRepeat | Input.BtnRepeatSlow | Input.MouseBtnHeld, 0u);
  for (uint32_t raw : Input.BtnRaw) EXPECT_EQ(raw, 0u);
  EXPECT_EQ(Input.FastRepeat.delay, 41);
  const KeyBaselineState& b = GuiInput.KeyBaseline;
  EXPECT_EQ(b.KeyHeld[DIK_RETURN], 0x80);
  EXPECT_EQ(b.KeyHeld[KEY_MOUSE_BUTTONS], 0x80);
  for (uint32_t word : b.Buttons) EXPECT_EQ(word, 0u);
  for (uint32_t word : b.MouseBtn) EXPECT_EQ(word, 0u);
  // While the GUI windows see virtual input only, the baseline is zeroed whole.
  GuiInput.GuiVirtualInput = 1;
  run(w);
  EXPECT_EQ(b.KeyHeld[DIK_RETURN], 0);
}

TEST_F(InputCommand, KeyMouseMovesThePointerWithTheArrows) {
  ImageWriter w;
  w.stmt("KeyMouse", {Int(1)});
  run(w);
  EXPECT_EQ(Input.KeyboardPointer, 1);
  INPupdate();
  HOSTinputKey(0xCD, true);  // RIGHT
  INPupdate();
  EXPECT_EQ(Input.MousePos[0], 112);
}

TEST_F(InputCommand, MPosAndMClip) {
  ImageWriter w;
  w.stmt("MPos", {Int(640), Int(480)});
  run(w);
  INPupdate();
  EXPECT_EQ(Input.MousePos[0], 640);
  EXPECT_EQ(Input.MousePos[1], 480);
  // Windowed: MClip changes nothing.
  ImageWriter clip;
  clip.stmt("MClip", {Int(10), Int(10), Int(100), Int(50)});
  run(clip);
  EXPECT_EQ(Input.MouseClipOn, 0);
  INPupdate();
  EXPECT_EQ(Input.MousePos[0], 640);
  // Full screen: the clip is on and the pointer goes to (x + width / 2, y + 8).
  App.FullScreen = 1;
  run(clip);
  EXPECT_EQ(Input.MouseClipOn, 1);
  INPupdate();
  EXPECT_EQ(Input.MousePos[0], 60);
  EXPECT_EQ(Input.MousePos[1], 18);
  HOSTinputMouseMove(300, 5);
  INPupdate();
  EXPECT_EQ(Input.MousePos[0], 109);
  EXPECT_EQ(Input.MousePos[1], 10);
}

TEST_F(InputCommand, MouseSetsWantedAndForcedAndMouseResetClearsAll) {
  ImageWriter w;
  w.stmt("Mouse", {Int(255)}).stmt("Mouse", {Int(3)}).stmt("Mouse", {Int(0), Str("_arrow_")});
  run(w);
  EXPECT_EQ(Cursor.CursorForced, 1);
  EXPECT_EQ(Cursor.CursorWanted, 0);
  EXPECT_NE(Cursor.CursorHandle, 0);
  EXPECT_STREQ(Cursor.CursorFile, "_arrow_");
  EXPECT_EQ(Cursor.LastShown, 1);  // forced: shown although not wanted
  ImageWriter off;
  off.stmt("Mouse", {Int(-255)});
  run(off);
  EXPECT_EQ(Cursor.CursorForced, 0);
  EXPECT_EQ(Cursor.LastShown, 0);
  ImageWriter reset;
  reset.stmt("Mouse", {Int(1)}).stmt("MouseReset");
  run(reset);
  EXPECT_EQ(Cursor.CursorHandle, 0);
  EXPECT_STREQ(Cursor.CursorFile, "");
  EXPECT_EQ(Cursor.CursorWanted, 0);
  EXPECT_EQ(Cursor.CursorForced, 0);
}

TEST_F(InputCommand, CurCtrlFillsTheTablesAndChecksItsIndices) {
  ImageWriter w;
  // cursor, frame, source x, y, width, height, hot-spot x, y, duration, skip
  w.stmt("CurCtrl", {Int(0), Int(259), Int(7), Int(15), Int(1), Int(2), Int(3), Int(4), Int(5), Int(6), Int(8),
                     Int(-3)})
      .stmt("CurCtrl", {Int(0), Int(515), Int(3), Int(7)})
      // Out of the tables: nothing is stored anywhere.
      .stmt("CurCtrl", {Int(0), Int(259), Int(8), Int(0), Int(9), Int(9), Int(9), Int(9), Int(9), Int(9), Int(9),
                        Int(9)})
      .stmt("CurCtrl", {Int(0), Int(259), Int(0), Int(16), Int(9), Int(9), Int(9), Int(9), Int(9), Int(9), Int(9),
                        Int(9)})
      .stmt("CurCtrl", {Int(0), Int(259), Int(-1), Int(0), Int(9), Int(9), Int(9), Int(9), Int(9), Int(9), Int(9),
                        Int(9)})
      .stmt("CurCtrl", {Int(0), Int(515), Int(16), Int(1)})
      .stmt("CurCtrl", {Int(0), Int(515), Int(-1), Int(1)})
      .stmt("CurCtrl", {Int(0), Int(515), Int(4), Int(8)})
      .stmt("CurCtrl", {Int(0), Int(999), Int(1), Int(2)});  // unknown: nothing
  CursorState before = Cursor;
  run(w);
  EXPECT_EQ(std::vector<int32_t>(Cursor.CursorFrameTable[7][15], Cursor.CursorFrameTable[7][15] + 8),
            (std::vector<int32_t>{8, -3, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Cursor.CursorOfState[3], 7);
  // Everything else as it was.
  std::memcpy(before.CursorFrameTable[7][15], Cursor.CursorFrameTable[7][15], sizeof Cursor.CursorFrameTable[7][15]);
  before.CursorOfState[3] = 7;
  EXPECT_EQ(std::memcmp(before.CursorFrameTable, Cursor.CursorFrameTable, sizeof Cursor.CursorFrameTable), 0);
  EXPECT_EQ(std::memcmp(before.CursorOfState, Cursor.CursorOfState, sizeof Cursor.CursorOfState), 0);
}

TEST_F(InputCommand, CurCtrlLoadDropsTheWindowsCursor) {
  ImageWriter w;
  w.stmt("Mouse", {Int(1), Str("_arrow_")}).stmt("CurCtrl", {Int(0), Int(257), Str("nosuchsheet")});
  run(w);
  EXPECT_EQ(Cursor.CursorHandle, 0);
  EXPECT_STREQ(Cursor.CursorFile, "");
  EXPECT_EQ(Cursor.CursorWanted, 0);
}

// The start-up swallow clears the button words of its 62 ticks: a key that went down then is
// never seen as pressed, only as held once the swallow is over.
class SwallowedInput : public InputCommand {
 protected:
  void SetUp() override {
    InputCommand::SetUp();
    installRecordingServices();
    Engine.ProcessingEnabled = App.EngineRunning = 1;
    App.UseDiKeyboard = App.UseDiMouse = 1;
    Frame.AppActive = 1;
    Services.INPupdate = INPupdate;
    Services.INPclearButtons = INPclearButtons;
    Services.SCRrunFrame = SCRrunFrame;
    HOSTinputMouseMove(100, 100);
  }
};

int64_t gKeyTick = 0;

TEST_F(SwallowedInput, KeysOfTheSwallowAreNotPressed) {
  // Each tick: register 400 counts the ticks, 401 the ticks with RETURN pressed, 402 held.
  ImageWriter w;
  w.label("loop")
      .stmt("KeyStsGet", {Int(2), Int(403)})
      .stmt("KeyStsGet", {Int(0), Int(404)})
      .stmt("RegSet", {Int(400), Int(1)})
      .stmt("Wait", {Int(1)})
      .stmt("Jump", {Str("loop")});
  TESTaddScript("s", w.build());
  ASSERT_TRUE(TESTstartMain("s.gks"));
  struct Tick {
    int64_t tick;
    uint32_t pressed, held;
  };
  for (int64_t keyTick : {int64_t(30), int64_t(63)}) {
    SCOPED_TRACE(keyTick);
    Frame.InputSwallowRequest = 1;
    Frame.TicksRun = 0;
    HOSTinputReset();
    HOSTinputMouseMove(100, 100);
    gKeyTick = keyTick;
    std::vector<Tick> seen;
    static std::vector<Tick>* sink;
    sink = &seen;
    Frame.BeforeTick = [](int64_t t) {
      if (t == gKeyTick) HOSTinputKey(DIK_RETURN, true);
      // What the previous tick's script read.
      if (t > 1) sink->push_back(Tick{t - 1, uint32_t(REGget(403)), uint32_t(REGget(404))});
    };
    APPframe(1);  // 62 swallowed ticks and one more
    APPframe(1);
    APPframe(1);
    ASSERT_EQ(seen.size(), 64u);
    for (const Tick& t : seen) {
      if (t.tick <= 62) {
        EXPECT_EQ(t.pressed | t.held, 0u) << t.tick;
      } else if (keyTick == 63 && t.tick == 63) {
        EXPECT_EQ(t.pressed, kReturn);
      } else {
        EXPECT_EQ(t.pressed, 0u) << t.tick;  // went down during the swallow: never pressed
        EXPECT_EQ(t.held, kReturn) << t.tick;
      }
    }
  }
}

}  // namespace
