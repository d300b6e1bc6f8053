// Frame loop and frame step: the fixed logic clock with lateness catch-up.
#pragma once
#include <cstdint>

#include "host/rect.h"
#include "script/frame_state.h"


// The tick count of a frame, for a pass that found d >= FramePeriodMs ms since the last frame:
// records the lateness in the ring, adds a tick for each period the ring has gathered, caps the
// count at FrameSkipCap, and keeps it at 1 while a tick costs more than a render.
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
