// Screen commands. OvlCtrl, RedrawAll, ForceNoDraw and PartsBuilt lack the replay guard.
#include "render/screen_commands.h"

#include <cmath>
#include <cstring>

#include "platform/display/copy.h"
#include "platform/display/display.h"
#include "platform/display/pattern.h"
#include "platform/display/surface.h"
#include "render/cell_draw.h"
#include "render/compositor.h"
#include "render/image_utils.h"
#include "render/kernels/kernels.h"
#include "script/cells.h"
#include "script/command_api.h"
#include "script/frame_state.h"
#include "script/input_state.h"
#include "script/register_file.h"

// Carries out the script's screen commands, either by drawing at once or by storing state and
// redraw requests. Guarded commands ask the replay guard after reading any operands and before
// changing anything. The mouse test maps a screen position back to a source pixel through the
// cell's origin and scale. The box builder copies parts that lie side by side in the source,
// repeating the middle ones.
ScreenState Screen;

namespace {

constexpr int32_t kSpriteCells = 1500;
constexpr int32_t kScreenWidth = 800, kScreenHeight = 600;

// trunc(v), or false when it does not fit an int.
bool truncated(double v, int64_t& out) {
  // Written as a negated test so that NaN fails too. The bounds lie just inside the 64-bit range,
  // where the cast is defined.
  if (!(v > -9.2e18 && v < 9.2e18)) return false;
  out = int64_t(v);
  return true;
}

// One axis of the hit test: the source offset under the mouse, or false when it misses.
bool hitAxis(int32_t pos, int32_t origin, int32_t size, float scale, int32_t mouse, int64_t& offset) {
  int64_t a = 0, b = 0;
  if (!truncated(double(origin) * double(scale), a) || !truncated((double(origin) - double(size)) * double(scale), b))
    return false;
  // The span is half open. Position 100, origin 10, size 40 and scale 2 give 80 to 160, and mouse
  // 95 yields offset 7. A scale of 0 makes left equal right, so it misses before the division.
  const int64_t left = int64_t(pos) - a, right = int64_t(pos) - b;
  if (mouse < left || mouse >= right) return false;
  return truncated(double(mouse - left) / double(scale), offset);
}

// Which parts of a row nibble a run of columns or rows takes: its bit, and how many times.
struct Run {
  int32_t bit;
  int64_t count;
};

}  // namespace

uint32_t CELpixelUnderMouse(int32_t cell) {
  const Cell* c = SCRcell(cell);
  if (!c) return 0;
  const int32_t mx = Input.MousePos[0], my = Input.MousePos[1];
  if (mx < 0 || mx >= kScreenWidth || my < 0 || my >= kScreenHeight) return 0;
  int64_t du = 0, dv = 0;
  if (!hitAxis(c->x, c->originX, c->srcW, c->scaleX, mx, du) || !hitAxis(c->y, c->originY, c->srcH, c->scaleY, my, dv))
    return 0;
  const PixelAccess px(c->source);
  if (!px.pixels) return 0;
  const int64_t u = c->srcX + du, v = c->srcY + dv;
  // A source rectangle reaching past its surface has nothing there to hit.
  if (u < 0 || u >= px.width || v < 0 || v >= px.height) return 0;
  uint32_t pixel = 0;
  std::memcpy(&pixel, px.at(int32_t(u), int32_t(v)), 4);
  // Without source alpha a keyed cell returns the pixel less its key, which is 0 only for the key
  // colour itself; callers get a difference, not the colour.
  if (c->drawFlags & DRAWFLAG_NO_SRC_ALPHA) return c->colourKey == COLORKEY_NONE ? pixel : pixel - c->colourKey;
  return (pixel >> 24) ? pixel : 0;
}

void CELbuildParts(int32_t destination, int32_t x, int32_t y, int32_t source, int32_t sx, int32_t sy, int32_t w,
                   int32_t h, uint32_t mask, int32_t n, int32_t m) {
  const Surface* dst = DXGLsurf(DXGLaliasSurf(destination));
  if (!dst || !DXGLsurf(DXGLaliasSurf(source)) || w <= 0 || h <= 0) return;
  // Part k is the k-th set bit counted from bit 15 down.
  int32_t part[16];
  // Parts are numbered in the order they lie in the source. Mask 0xB0BB has nine: bit 15 is part 0
  // and bit 7 is part 3, taken from sx + 3w. Clear bits get -1, which is never used because the
  // loops skip them.
  for (int32_t b = 15, k = 0; b >= 0; --b) part[b] = (mask >> b) & 1 ? k++ : -1;
  const int64_t cols = n > 0 ? n : 0, rows = m > 0 ? m : 0;
  const Run rowRuns[4] = {{3, 1}, {2, 1}, {1, rows}, {0, 1}};
  // Only the parts that can reach the destination are copied; the others would be clipped.
  auto firstVisible = [](int64_t at, int64_t size) { return at + size > 0 ? 0 : (-at) / size; };
  int64_t top = y;
  for (const Run& rr : rowRuns) {
    const uint32_t nibble = (mask >> (rr.bit * 4)) & 0xF;
    // A row without parts takes no height, so the next row closes up to it. A missing column
    // likewise takes no width within its row.
    if (!nibble) continue;
    const int64_t rowEnd = top + rr.count * h;
    // Starting at the first visible copy bounds the work by the destination, however large the
    // count. With top -70 and h 32 it starts at copy 2, whose top is -6.
    for (int64_t r = firstVisible(top, h); r < rr.count && top + r * h < dst->height; ++r) {
      const int64_t rowY = top + r * h;
      const Run colRuns[4] = {{3, 1}, {2, 1}, {1, cols}, {0, 1}};
      int64_t left = x;
      for (const Run& cr : colRuns) {
        const int32_t bit = rr.bit * 4 + cr.bit;
        if (!((nibble >> cr.bit) & 1)) continue;
        const int64_t sx0 = int64_t(sx) + int64_t(part[bit]) * w;
        for (int64_t c = firstVisible(left, w); c < cr.count && left + c * w < dst->width; ++c) {
          const int64_t colX = left + c * w;
          // Source edges that do not fit 32 bits drop this run only; left still advances past it.
          if (sx0 < INT32_MIN || sx0 + w > INT32_MAX) break;
          DXGLcopyRect(source, Rect{int32_t(sx0), sy, int32_t(sx0 + w), int32_t(int64_t(sy) + h)}, destination,
                       Rect{int32_t(colX), int32_t(rowY), int32_t(colX + w), int32_t(rowY + h)}, COLORKEY_NONE);
        }
        left += cr.count * w;
      }
    }
    top = rowEnd;
  }
}

void CELcmdWrite(ArgCursor* cursor) {
  int32_t surface = -1, cell = -1;
  SCRreadArgs(cursor, surface, cell);
  if (SCRreplayGuard()) return;
  DRWdrawCell(surface, cell);
}

void CELcmdDispOff(ArgCursor*) {
  if (SCRreplayGuard()) return;
  for (int32_t n = 0; n < kSpriteCells; ++n) {
    if (Cell* c = SCRcell(n)) {
      // Cells already hidden are marked changed as well.
      c->visible = 0;
      c->changed = 1;
    }
  }
  DXGLfillRect(SURF_BACK, nullptr, 0);
}

void CELcmdScreenPos(ArgCursor* cursor) {
  int32_t x = 0, y = 0;
  SCRreadArgs(cursor, x, y);
  if (SCRreplayGuard()) return;
  Display.ShakeOffset[0] = x;
  Display.ShakeOffset[1] = y;
}

void CELcmdScreenClip(ArgCursor* cursor) {
  Rect r{};
  SCRreadArgs(cursor, r.left, r.top, r.right, r.bottom);
  if (SCRreplayGuard()) return;
  Screen.ScreenClipRect = r;
}

void CELcmdMChkChr(ArgCursor* cursor) {
  int32_t reg = -1, cell = -1;
  SCRreadArgs(cursor, reg, cell);
  if (SCRreplayGuard()) return;
  // A pixel with alpha 0x80 or more becomes a negative register value, so a hit means not zero
  // rather than above zero.
  REGset(reg, int32_t(CELpixelUnderMouse(cell)));
}

void CELcmdRedrawWait(ArgCursor*) {
  if (SCRreplayGuard()) return;
  if (!Frame.FrameRendered) SCRstepWait();
}

void CELcmdOvlCtrl(ArgCursor* cursor) {
  int32_t on = 0;
  SCRreadArgs(cursor, on);
  // The sense is inverted: operand 0 turns merging on. A redraw is requested even if the setting
  // stays the same.
  Compositor.OverlayMerge = on == 0 ? 1 : 0;
  Frame.FullRedrawRequest = 1;
}

void CELcmdRedrawAll(ArgCursor*) { Frame.FullRedrawRequest = 1; }

void CELcmdForceNoDraw(ArgCursor* cursor) {
  int32_t value = 0;
  SCRreadArgs(cursor, value);
  // While this is not 0, DRWdrawCursors returns before restoring or drawing any software cursor.
  Display.CompositorSuspended = value;
}

void CELcmdPartsBuilt(ArgCursor* cursor) {
  int32_t dst = -1, x = 0, y = 0, src = -1, sx = 0, sy = 0, w = 0, h = 0, mask = 0, n = 0, m = 0;
  SCRreadArgs(cursor, dst, x, y, src, sx, sy, w, h, mask, n, m);
  CELbuildParts(dst, x, y, src, sx, sy, w, h, uint32_t(mask), n, m);
}
