// Frame loop and frame step: the fixed logic clock with lateness catch-up.
#pragma once
#include <cstdint>

#include "host/rect.h"

enum : int32_t { LATENESS_RING_SIZE = 8 };

struct FrameState {
  int32_t FramePeriodMs = 16;
  int32_t FrameSkipCap = 8;
  uint32_t LastTickTime = 0;
  int32_t LatenessRing[LATENESS_RING_SIZE] = {};
  int32_t LatenessIndex = 0;
  int32_t FrameTicks = 0;
  int32_t TicksLastFrame = 0;
  int32_t LogicMs = 0;
  int32_t RenderMs = 0;
  int32_t InputSwallowRequest = 1;
  int32_t InputSwallowCount = 0;
  int32_t AppActive = 0;
  int32_t AppWasActive = 1;
  int32_t FrameRendered = 0;
  int32_t BreakTickLoop = 0;
  int32_t FullRedrawRequest = 0;
  int32_t AppClosing = 0;

  // A run of the tool stops after this many logic ticks (0: never); counted from start-up.
  int64_t TickLimit = 0;
  int64_t TicksRun = 0;
  int64_t FramesRendered = 0;
  int32_t TickLimitReached = 0;
  // Called before each logic tick runs, with its number counted from 1 (a run's timed input).
  void (*BeforeTick)(int64_t tick) = nullptr;

  void reset() { *this = FrameState{}; }
};
extern FrameState Frame;

// Steps 4 to 8 of a frame-loop pass, for a pass that found d >= FramePeriodMs ms since the
// last frame: stores the lateness, catches up, caps; the result is the frame's tick count.
int32_t APPframeTicks(uint32_t now);
// Runs up to ticks logic ticks, then renders and presents; 0 after a rendered frame, 1 when
// it stopped early.
int APPframe(int32_t ticks);
// The frame loop; returns the exit code when the quit message arrives.
int32_t APPrunFrameLoop();
// Presents the last frame again: one rectangle, or the whole frame when rect is null.
void APPpresentRect(const Rect* rect);
// Restarts the frame clock, so that time already spent is not caught up.
void APPrestartClock(uint32_t now);
