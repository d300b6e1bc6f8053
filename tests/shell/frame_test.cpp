// The frame clock's catch-up rule and the per-tick order of the frame step.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "render/render_fixture.h"
#include "script/engine_flags.h"
#include "script/register_file.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/services.h"
#include "support/recording_services.h"

namespace {

struct CatchUpCase {
  const char* name;
  std::vector<int32_t> intervals;  // ms between frame starts
  std::vector<int32_t> ticks;      // ticks each of those frames runs
  int32_t cap = 8;
  uint32_t start = 1000;
};

class CatchUp : public ::testing::TestWithParam<CatchUpCase> {};

TEST_P(CatchUp, TicksPerFrame) {
  const CatchUpCase& c = GetParam();
  Frame.FrameSkipCap = c.cap;
  Frame.LastTickTime = c.start;
  uint32_t now = c.start;
  std::vector<int32_t> got;
  for (int32_t d : c.intervals) {
    now += static_cast<uint32_t>(d);
    got.push_back(APPframeTicks(now));
  }
  EXPECT_EQ(got, c.ticks);
}

// Worked out from the rule: lateness d - 16 into an 8-entry ring; once the ring sums to a
// period, t = (sum + 8) / 16, t + 1 ticks, the remainder sum - 16t carried in the same entry.
INSTANTIATE_TEST_SUITE_P(
    FrameClock, CatchUp,
    ::testing::Values(
        CatchUpCase{"OnTime", {16, 16, 16, 16}, {1, 1, 1, 1}},
        // Lateness 4 each: the fourth frame sees 16, runs 2 (t = 1, remainder 0): 5 ticks per 80 ms.
        CatchUpCase{"Every20ms", {20, 20, 20, 20, 20, 20, 20, 20}, {1, 1, 1, 2, 1, 1, 1, 2}},
        // 84 late: t = (84 + 8) / 16 = 5, six ticks, remainder 4 carried; three more 4s reach 16.
        CatchUpCase{"Stall100ms", {100, 20, 20, 20, 16}, {6, 1, 1, 2, 1}},
        // Lateness 24 at once: t = 2 (rounded), remainder -8 carried, so six frames 4 ms late
        // pass before the ring sums to a period again.
        CatchUpCase{"NegativeRemainder", {40, 20, 20, 20, 20, 20, 20}, {3, 1, 1, 1, 1, 1, 2}},
        CatchUpCase{"CapDefault", {1000}, {8}},
        CatchUpCase{"CapOneNeverCatchesUp", {100, 1000, 20}, {1, 1, 1}, 1},
        CatchUpCase{"CapSixteen", {1000}, {16}, 16},
        // The millisecond clock wraps: the difference is still 32.
        CatchUpCase{"ClockWraps", {32, 16}, {2, 1}, 8, 0xFFFFFFF0u},
        // Lateness stays in the ring across frames: 15 + 1 = 16 in the second frame.
        CatchUpCase{"SmallLatenessAddsUp", {31, 17}, {1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameClock, SlowLogicDoesNotCatchUp) {
  Frame.LastTickTime = 0;
  Frame.TicksLastFrame = 2;
  Frame.LogicMs = 20;  // 10 ms a tick
  Frame.RenderMs = 9;
  EXPECT_EQ(APPframeTicks(100), 1);
  Frame.RenderMs = 10;  // a tick no dearer than a render: catching up is allowed
  Frame.TicksLastFrame = 2;
  Frame.LastTickTime = 100;
  // The first late frame carried its remainder 4: 4 + 84 = 88, t = (88 + 8) / 16 = 6.
  EXPECT_EQ(APPframeTicks(200), 7);
}

TEST(FrameClock, RestartForgetsLateness) {
  Frame.LastTickTime = 0;
  APPframeTicks(30);  // 14 late
  APPrestartClock(500);
  EXPECT_EQ(Frame.LastTickTime, 500u);
  EXPECT_EQ(APPframeTicks(518), 1);  // only 2 late now
}

class FrameStep : public ::testing::Test {
 protected:
  void SetUp() override {
    installRecordingServices();
    Engine.ProcessingEnabled = 1;
    App.EngineRunning = 1;
    Frame.InputSwallowRequest = 0;
  }
};

TEST_F(FrameStep, OneTickInOrder) {
  EXPECT_EQ(APPframe(1), 0);
  const std::vector<std::string> expected{
      "IMEsync",        "INPupdate",     "POPupdate",      "SCRrunFrame",     "GUIupdate",
      "CHPupdateAll",   "DRWcollectCells", "DRWsortCells", "MOVpollEvents",   "DRWdrawLayer",
      "DRWdrawOverlays", "DRWdrawCursors", "DRWclearChanged"};
  EXPECT_EQ(Recorder.calls, expected);  // nothing drew: nothing is presented
  EXPECT_EQ(Frame.FrameRendered, 1);
  EXPECT_EQ(Frame.TicksLastFrame, 1);
}

TEST_F(FrameStep, SwallowRunsSixtyThreeTicksBackToBack) {
  Frame.InputSwallowRequest = 1;
  APPframe(1);
  EXPECT_EQ(Recorder.scriptCalls, 63);
  EXPECT_EQ(Recorder.count("INPclearButtons"), 62);
  EXPECT_EQ(Recorder.count("DRWcollectCells"), 1);
  EXPECT_EQ(Frame.TicksLastFrame, 63);
  EXPECT_EQ(Frame.InputSwallowRequest, 0);
}

TEST_F(FrameStep, BecomingActiveStartsASwallow) {
  Frame.AppActive = 1;
  Frame.AppWasActive = 0;
  APPframe(2);
  EXPECT_EQ(Recorder.scriptCalls, 63);  // the frame's second tick is the one after the swallow
  Recorder.clear();
  APPframe(2);
  EXPECT_EQ(Recorder.scriptCalls, 2);
}

TEST_F(FrameStep, PageEndStopsTheTicksButNotTheRender) {
  Recorder.onScript = [](int tick) {
    if (tick == 2) Frame.BreakTickLoop = 1;
  };
  EXPECT_EQ(APPframe(4), 0);
  EXPECT_EQ(Recorder.scriptCalls, 2);
  EXPECT_EQ(Frame.BreakTickLoop, 0);
  EXPECT_EQ(Recorder.count("DRWcollectCells"), 1);
}

TEST_F(FrameStep, QuitRegisterEndsTheGameAtTheNextTick) {
  Recorder.onScript = [](int tick) {
    if (tick == 2) REGset(REG_QUIT, 1);
  };
  EXPECT_EQ(APPframe(3), 1);
  EXPECT_EQ(Recorder.scriptCalls, 2);
  EXPECT_EQ(Recorder.count("INPupdate"), 2);
  EXPECT_EQ(Frame.AppClosing, 1);
  EXPECT_EQ(Recorder.count("DRWcollectCells"), 0);
}

TEST_F(FrameStep, ScriptEndStopsAtOnce) {
  Recorder.scriptResult = 1;
  EXPECT_EQ(APPframe(3), 1);
  EXPECT_EQ(Recorder.scriptCalls, 1);
  EXPECT_EQ(Recorder.count("GUIupdate"), 0);
  EXPECT_EQ(Frame.AppClosing, 1);
}

TEST_F(FrameStep, ModalPopupSkipsScriptGuiAndChips) {
  Recorder.popup = 1;
  APPframe(2);
  EXPECT_EQ(Recorder.count("POPupdate"), 2);
  EXPECT_EQ(Recorder.scriptCalls, 0);
  EXPECT_EQ(Recorder.count("GUIupdate"), 0);
  EXPECT_EQ(Recorder.count("CHPupdateAll"), 0);
  EXPECT_EQ(Frame.TicksLastFrame, 2);
}

TEST_F(FrameStep, ProcessingDisabledRendersNothing) {
  Engine.ProcessingEnabled = 0;
  EXPECT_EQ(APPframe(2), 1);
  EXPECT_EQ(Recorder.count("INPupdate"), 0);
  EXPECT_EQ(Recorder.count("DRWcollectCells"), 0);
}

TEST_F(FrameStep, ZeroTicksStillRenders) {
  EXPECT_EQ(APPframe(0), 0);
  EXPECT_EQ(Recorder.count("INPupdate"), 0);
  EXPECT_EQ(Recorder.count("DRWcollectCells"), 1);
}

struct PresentCase {
  const char* name;
  int layer, overlays, cursors, dirty;
  const char* present;  // "" when nothing is presented
};

class PresentDecision : public FrameStep, public ::testing::WithParamInterface<PresentCase> {};

TEST_P(PresentDecision, OnePresentAFrame) {
  const PresentCase& c = GetParam();
  Recorder.drawLayer = c.layer;
  Recorder.drawOverlays = c.overlays;
  Recorder.drawCursors = c.cursors;
  Recorder.dirtyRects = c.dirty;
  APPframe(1);
  EXPECT_EQ(Recorder.count("DXGLpresent"), *c.present ? 1 : 0);
  EXPECT_EQ(Recorder.lastPresent, c.present);
}

INSTANTIATE_TEST_SUITE_P(FrameStep, PresentDecision,
                         ::testing::Values(PresentCase{"Nothing", 0, 0, 0, 0, ""},
                                           PresentCase{"WholeLayer", 1, 1, 1, 3, "0 whole"},
                                           PresentCase{"OverlayRects", 0, 1, 0, 3, "0 rects 3"},
                                           PresentCase{"CursorRects", 0, 0, 1, 2, "0 rects 2"},
                                           PresentCase{"DrewWithoutRects", 0, 0, 1, 0, "0 whole"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameStep, TickLimitStopsInsideTheFrame) {
  Frame.InputSwallowRequest = 1;
  Frame.TickLimit = 10;
  EXPECT_EQ(APPframe(1), 0);
  EXPECT_EQ(Recorder.scriptCalls, 10);
  EXPECT_EQ(Frame.TickLimitReached, 1);
  EXPECT_EQ(Recorder.count("DRWcollectCells"), 1);
  EXPECT_EQ(Frame.FramesRendered, 1);
}

}  // namespace

namespace {

using FrameRedraw = FrameStep;

TEST_F(FrameRedraw, CursorStepRequestReachesTheNextFrame) {
  Frame.FullRedrawRequest = 1;  // this frame's request is used up by the frame
  APPframe(1);
  EXPECT_EQ(Frame.FullRedrawRequest, 0);
  Services.DRWdrawCursors = [](uint32_t) {
    Frame.FullRedrawRequest = 1;
    return 0;
  };
  APPframe(1);
  EXPECT_EQ(Frame.FullRedrawRequest, 1);
}

// The frame step and the background loader: finished loads go into their slots on the main
// thread, at each tick and before the compositor.
class FrameLoads : public ::testing::Test {
 protected:
  void SetUp() override {
    rtest::resetRender();
    installRecordingServices();
    Engine.ProcessingEnabled = 1;
    App.EngineRunning = 1;
    Frame.InputSwallowRequest = 0;
  }
  static bool finished(int32_t count) {
    for (int i = 0; i < 5000 && Loader.FinishedCount.load() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Loader.FinishedCount.load() >= count;
  }
  static bool loaded(int32_t slot) {
    const Surface* s = DXGLsurf(slot);
    return s && (s->flags & SURF_LOADED);
  }
  static inline bool loadedAtDraw = false;
};

std::vector<uint8_t> picture(int32_t w, int32_t h, uint8_t blue) {
  std::vector<uint8_t> rows(size_t(w) * size_t(h) * 4, 0xFF);
  for (size_t i = 0; i < rows.size(); i += 4) rows[i] = blue;
  return fixtures::bmp(w, h, 32, {}, rows);
}

TEST_F(FrameLoads, AFinishedLoadIsInItsSlotWithinTheTick) {
  fixtures::store()["Graph\\a.BMP"] = picture(1, 1, 1);
  fixtures::store()["Graph\\b.BMP"] = picture(1, 1, 2);
  DXGLloadSurf(3, "a", int32_t(SURF_ASYNC));
  Loader.LoadBudget = 1;
  ASSERT_TRUE(finished(1));
  EXPECT_EQ(DXGLsurf(3), nullptr);
  bool atScript3 = false, atScript5 = true;
  Recorder.onScript = [&](int) {
    atScript3 = loaded(3);
    // Finished during the tick: handed over before the compositor, not behind the script.
    DXGLloadSurf(5, "b", int32_t(SURF_ASYNC));
    Loader.LoadBudget = 1;
    ASSERT_TRUE(finished(1));
    atScript5 = DXGLsurf(5) != nullptr;
  };
  loadedAtDraw = false;
  Services.DRWcollectCells = [] { loadedAtDraw = loaded(5); };
  APPframe(1);
  EXPECT_TRUE(atScript3);
  EXPECT_FALSE(atScript5);
  EXPECT_TRUE(loadedAtDraw);
}

// The preload pattern: the slot a visible cell shows is queued anew every tick. The
// compositor must never draw a record the loader has released (the sanitizer build tells).
TEST_F(FrameLoads, RequeuingTheSlotAShownCellDrawsIsSafe) {
  constexpr int32_t kW = 320, kH = 240;
  fixtures::store()["Graph\\bg.BMP"] = picture(kW, kH, 0x40);
  rtest::solid(SURF_BACK, 800, 600, 0);
  rtest::shown(0, 1, kW, kH, 0, 0);
  ImageWriter w;
  w.label("start")
      .stmt("LoadPic", {Int(1), Str("bg"), Int(0)})
      .label("loop")
      .stmt("LoadPic", {Int(1), Str("bg"), Int(int32_t(SURF_ASYNC))})
      .stmt("SAsyncCtrl", {Int(1), Int(-1)})
      .stmt("CUpdate", {Int(0)})
      .stmt("Wait", {Int(16)})
      .stmt("Jump", {Str("loop")});
  TESTaddScript("t", w.build());
  ASSERT_TRUE(TESTstartMain("t.gks"));
  Services.SCRrunFrame = SCRrunFrame;
  Services.DRWcollectCells = DRWcollectCells;
  Services.DRWsortCells = DRWsortCells;
  Services.DRWdrawLayer = DRWdrawLayer;
  Services.DRWclearChanged = DRWclearChanged;
  int32_t handedOver = 0;
  const Surface* last = DXGLsurf(1);
  for (int tick = 0; tick < 2000; ++tick) {
    Recorder.calls.clear();
    ASSERT_EQ(APPframe(1), 0);
    if (DXGLsurf(1) != last) ++handedOver;
    last = DXGLsurf(1);
  }
  EXPECT_GT(handedOver, 0);
  EXPECT_EQ(rtest::px(SURF_BACK, kW - 1, kH - 1), 0xFFFFFF40u);
}

}  // namespace
