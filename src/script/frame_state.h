// The frame clock's words: the frame period, the tick and redraw requests that every
// subsystem reads. The shell's frame loop drives them.
#pragma once
#include <cstdint>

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
