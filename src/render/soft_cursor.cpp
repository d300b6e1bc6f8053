// Software cursors: the engine-drawn pointer and wait icon, with the pixels saved under them.
#include "render/soft_cursor.h"

#include "platform/display/display.h"
#include "platform/display/surface.h"
#include "render/compositor.h"
#include "render/kernels/kernels.h"
#include "render/cursor_state.h"
#include "script/engine_flags.h"
#include "script/frame_state.h"
#include "script/input_state.h"

SoftCursorState SoftCursors;
CursorState Cursor;
void (*DRWsystemCursorHook)(int force) = nullptr;
CursorMsgWords (*DRWcursorMsgHook)() = nullptr;

namespace {

// A frame of duration 0 (or below) never uses up time: the advance stops after one lap of the
// frames instead of spinning for ever.
constexpr int32_t kMaxAdvanceSteps = CURSOR_FRAMES;

struct Prepared {
  int32_t cursor;
  Rect screen;
};

void appendDirty(const Rect& r) {
  CompositorState& c = Compositor;
  if (c.DirtyRectCount < 0 || c.DirtyRectCount >= 16) return;
  c.DirtyRectList[c.DirtyRectCount++] = r;
}

// A plain draw through the kernel table: an exact copy, or a keyed one for the cursor image.
void copyRect(int32_t src, const Rect& srcRect, int32_t dst, const Rect& dstRect, uint32_t key) {
  DrawCellView view;  // opaque, source alpha not used
  BlitRequest rq;
  rq.dstSurface = dst;
  rq.dstRect = dstRect;
  rq.srcSurface = src;
  rq.srcRect = srcRect;
  rq.colourKey = key;
  const DrawCellScope drawing(view);
  Kernels.ActiveKernelTable[key != COLORKEY_NONE ? KERNEL_KEYED : 0](rq);
}

void updateSystemCursor() {
  if (DRWsystemCursorHook) DRWsystemCursorHook(0);
}

CursorMsgWords msgWords() { return DRWcursorMsgHook ? DRWcursorMsgHook() : CursorMsgWords{}; }

bool sheetsExist() { return DXGLsurf(SURF_CURSOR) && DXGLsurf(SURF_CURSOR_UNDER); }

int32_t wrapFrame(int64_t f) {
  const int64_t m = f % CURSOR_FRAMES;
  return static_cast<int32_t>(m < 0 ? m + CURSOR_FRAMES : m);
}

void animate(int32_t n) {
  SoftCursorAnim& a = SoftCursors.Anim[n];
  a.frame = wrapFrame(a.frame);
  a.ticks += Frame.FrameTicks;
  for (int32_t step = 0;; ++step) {
    const int32_t* f = Cursor.CursorFrameTable[n][a.frame];
    if (a.ticks < f[0]) break;
    if (step == kMaxAdvanceSteps) {
      a.ticks = 0;
      break;
    }
    a.ticks -= f[0];
    a.frame = wrapFrame(int64_t(a.frame) + f[1] + 1);
  }
}

// Cursor number of a state, or -1 when the state or its number lies outside the tables.
int32_t cursorOfState(int32_t state) {
  if (state < 0 || state >= CURSOR_STATES) return -1;
  const int32_t n = Cursor.CursorOfState[state];
  return n >= 0 && n < ENGINE_CURSORS ? n : -1;
}

void prepare(int32_t n, int32_t x, int32_t y, Prepared* list, int& count) {
  if (n < 0) return;
  SoftCursors.SoftCursorShown = 1;
  animate(n);
  const int32_t* f = Cursor.CursorFrameTable[n][SoftCursors.Anim[n].frame];
  const int32_t sx = f[2], sy = f[3], w = f[4], h = f[5], hx = f[6], hy = f[7];
  SoftCursors.ImageSurface[n] = SURF_CURSOR;
  SoftCursors.ImageRect[n] = Rect{sx, sy, sx + w, sy + h};
  const int32_t left = x - hx, top = y - hy;
  list[count++] = Prepared{n, Rect{left, top, left + w, top + h}};
}

}  // namespace

int DRWdrawCursors(uint32_t flags) {
  SoftCursorState& sc = SoftCursors;
  if (Display.CompositorSuspended) {
    if (Cursor.CursorHandle) updateSystemCursor();
    return 0;
  }
  for (SoftCursorSave& s : sc.Saves) {
    if (!s.saveSurface) continue;
    // After fresh drawing the saved pixels are older than the frame: they are not put back.
    if (flags == 0) {
      copyRect(s.saveSurface, s.saveRect, s.screenSurface, s.screenRect, COLORKEY_NONE);
      appendDirty(s.screenRect);
    }
    s = SoftCursorSave{};
  }

  Prepared list[2];
  int count = 0;
  const CursorMsgWords words = msgWords();
  const uint32_t hide = Engine.CursorHideFlag;
  if (words.waitIconShown && ((hide >> 8) & 0xFF) == 0 && Engine.MsgHideState == 0 && sheetsExist())
    prepare(cursorOfState(1 + words.waitIconState), words.waitIconX, words.waitIconY, list, count);
  if (Cursor.CursorHandle) {
    updateSystemCursor();
  } else if ((Cursor.CursorForced || (Cursor.CursorWanted && (hide & 0xFF) == 0 && (Engine.MsgHideState & 0xFF) == 0)) &&
             sheetsExist()) {
    prepare(cursorOfState(0), Input.MousePos[0], Input.MousePos[1], list, count);
  }

  if (count == 0) {
    if (sc.SoftCursorShown) Frame.FullRedrawRequest = 1;
    sc.SoftCursorShown = 0;
    return 0;
  }
  const int32_t back = DXGLaliasSurf(SURF_BACK_FIXED0 + Display.BackBufferIndex);
  for (int i = 0; i < count; ++i) {
    const int32_t n = list[i].cursor;
    sc.Saves[n] = SoftCursorSave{SURF_CURSOR_UNDER, sc.ImageRect[n], back, list[i].screen};
    copyRect(back, list[i].screen, SURF_CURSOR_UNDER, sc.ImageRect[n], COLORKEY_NONE);
  }
  for (int i = 0; i < count; ++i) {
    const int32_t n = list[i].cursor;
    copyRect(sc.ImageSurface[n], sc.ImageRect[n], back, list[i].screen, CURSOR_COLORKEY);
    appendDirty(list[i].screen);
  }
  return 1;
}
