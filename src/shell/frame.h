// Frame loop and frame step: the fixed logic clock with lateness catch-up.
#pragma once
#include <cstdint>

#include "host/rect.h"
#include "script/frame_state.h"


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
