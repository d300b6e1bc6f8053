// Frame loop and frame step: the fixed logic clock with lateness catch-up.
#include "shell/frame.h"

#include "gamestate/global_data.h"
#include "script/engine_flags.h"
#include "script/register_file.h"
#include "host/clock.h"
#include "host/window.h"
#include "platform/display/display.h"
#include "platform/display/loader.h"
#include "render/compositor.h"
#include "shell/app.h"
#include "shell/ime.h"
#include "shell/services.h"
#include "sound/dsl.h"


int32_t APPframeTicks(uint32_t now) {
  FrameState& f = Frame;
  const int32_t d = static_cast<int32_t>(now - f.LastTickTime);
  f.LastTickTime = now;
  f.FrameTicks = 1;
  f.LatenessRing[f.LatenessIndex] = d - f.FramePeriodMs;
  int32_t sum = 0;
  for (int32_t v : f.LatenessRing) sum += v;
  if (sum >= f.FramePeriodMs) {
    for (int32_t& v : f.LatenessRing) v = 0;
    const int32_t t = (sum + f.FramePeriodMs / 2) / f.FramePeriodMs;
    f.FrameTicks = t + 1;
    // The part of the lateness that did not make a whole period is carried.
    f.LatenessRing[f.LatenessIndex] = sum - t * f.FramePeriodMs;
  }
  f.LatenessIndex = (f.LatenessIndex + 1) % LATENESS_RING_SIZE;
  if (f.FrameTicks > f.FrameSkipCap) f.FrameTicks = f.FrameSkipCap;
  // When one logic tick costs more than one render, catching up would only fall further behind.
  if (f.TicksLastFrame > 0 && f.LogicMs / f.TicksLastFrame > f.RenderMs) f.FrameTicks = 1;
  return f.FrameTicks;
}

void APPrestartClock(uint32_t now) {
  Frame.LastTickTime = now;
  for (int32_t& v : Frame.LatenessRing) v = 0;
  Frame.LatenessIndex = 0;
}

namespace {

void endGame() {
  Frame.AppClosing = 1;
  HOSTdestroyWindow();
}

}  // namespace

int APPframe(int32_t ticks) {
  FrameState& f = Frame;
  const uint32_t start = HOSTnowMs();
  Services.IMEsync();
  if (Ime.ImeCompChanged) Services.INPclearButtons(1, 1);

  f.TicksLastFrame = 0;
  f.FrameTicks = ticks;
  int32_t remaining = ticks;
  while (remaining > 0) {
    --remaining;
    // Finished background loads go into their slots here, on this thread, where no one
    // draws them; the tick's scripts then see them.
    DXGLhandOverLoads();
    if (f.BeforeTick) f.BeforeTick(f.TicksRun + 1);
    if (REGget(REG_QUIT) == 1) {
      endGame();
      return 1;
    }
    if (!Engine.ProcessingEnabled) return 1;
    Services.INPupdate();

    if ((f.AppActive && !f.AppWasActive) || f.InputSwallowRequest) {
      f.InputSwallowRequest = 0;
      f.InputSwallowCount = 1000 / f.FramePeriodMs;
    }
    // Each swallowed tick schedules one more: the swallow runs back to back in this frame.
    if (f.InputSwallowCount > 0) {
      Services.INPclearButtons(1, 1);
      --f.InputSwallowCount;
      remaining = 1;
    }
    f.AppWasActive = f.AppActive;

    if (Display.SurfacesLost) {
      Services.APPrestoreDisplay();
      f.FullRedrawRequest = 1;
      Display.SurfacesLost = 0;
      Services.INPclearButtons(1, 1);
    }

    if ((Services.POPupdate() & 1) == 0) {
      if (Services.SCRrunFrame() != 0) {
        ++f.TicksRun;  // the tick ran: its script ended in it
        endGame();
        return 1;
      }
      Services.GUIupdate();
      Services.CHPupdateAll();
    }
    // The tick's changes of the global data are written once, whatever their number.
    SAVflushGlobalSave();

    // The tool's virtual audio device advances by one tick's worth of frames.
    DSLpullVirtual();
    ++f.TicksLastFrame;
    f.FrameRendered = 0;
    ++f.TicksRun;
    if (f.TickLimit > 0 && f.TicksRun >= f.TickLimit) {
      f.TickLimitReached = 1;
      break;
    }
    if (f.BreakTickLoop) {
      f.BreakTickLoop = 0;
      break;
    }
  }

  f.LogicMs = static_cast<int32_t>(HOSTnowMs() - start);
  if (!Engine.ProcessingEnabled) return 1;

  DXGLhandOverLoads();
  Display.BackBufferIndex = 0;
  Services.DRWcollectCells();
  Services.DRWsortCells();
  if (Services.MOVpollEvents() != 0) f.FullRedrawRequest = 1;
  const int whole = Services.DRWdrawLayer();
  Compositor.DirtyRectCount = 0;
  const uint32_t wholeBit = whole ? 0x80000000u : 0u;
  const int overlays = Services.DRWdrawOverlays(wholeBit);
  // A redraw request the cursor step raises is for the next frame.
  f.FullRedrawRequest = 0;
  const int cursors = Services.DRWdrawCursors(wholeBit | (overlays ? 1u : 0u));
  Services.DRWclearChanged();
  f.RenderMs = static_cast<int32_t>(HOSTnowMs() - start) - f.LogicMs;

  if (whole) {
    Services.DXGLpresent(Display.BackBufferIndex, nullptr, 0);
  } else if (overlays || cursors) {
    if (Compositor.DirtyRectCount > 0)
      Services.DXGLpresent(Display.BackBufferIndex, Compositor.DirtyRectList, Compositor.DirtyRectCount);
    else
      Services.DXGLpresent(Display.BackBufferIndex, nullptr, 0);
  }

  f.FrameRendered = 1;
  ++f.FramesRendered;
  return 0;
}

void APPpresentRect(const Rect* rect) { Services.DXGLpresent(Display.BackBufferIndex, rect, rect ? 1 : 0); }

int32_t APPrunFrameLoop() {
  FrameState& f = Frame;
  for (;;) {
    HostMsg msg;
    if (HOSTpeekMessage(msg, true)) {
      if (msg.message == WM_QUIT) return EXIT_NORMAL;
      HOSTdispatchMessage(msg);
    }
    const uint32_t now = HOSTnowMs();
    const int32_t d = static_cast<int32_t>(now - f.LastTickTime);
    if (d < f.FramePeriodMs) {
      const int32_t rest = f.FramePeriodMs - d - 1;
      if (rest > 0) HOSTsleepMs(rest);
      else HOSTyield();
      continue;
    }
    APPframe(APPframeTicks(now));
    // A run that reached its tick limit ends as the window's close message ends a game.
    if (f.TickLimitReached && App.EngineRunning) {
      f.TickLimitReached = 0;
      HOSTdispatchMessage(HostMsg{WM_CLOSE, 0, 0});
    }
  }
}
