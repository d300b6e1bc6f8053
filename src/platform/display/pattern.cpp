// Patterns, fills and clipping.
#include "platform/display/pattern.h"

#include <cstdlib>
#include <cstring>

#include "platform/display/display.h"

// Keeps a table of sprite frames on a surface, copies a chosen frame into a cell, fills rectangles
// with one colour and clips rectangle pairs. A table is either owned by the surface, with a known
// count, or borrowed from the caller and ended by an entry of zero width or height. Setting,
// clearing and selecting all go by the PATTERN_OWNED flag to tell the two apart.
PatternCellLookup DXGLpatternCellHook = nullptr;

namespace {

bool usable(const PatternRect& p) { return p.width != 0 && p.height != 0; }

}  // namespace

// The copy is made before the old table is cleared, so an empty run or failed allocation leaves
// the old one in force. A borrowed array keeps count 0 and must outlive its use here.
int DXGLsetPatterns(int32_t surface, PatternRect* patterns, int copy) {
  Surface* s = DXGLsurf(surface);
  if (!s || !patterns) return 0;
  PatternRect* table = patterns;
  int32_t count = 0;
  if (copy) {
    while (usable(patterns[count])) ++count;
    if (count == 0) return 0;
    table = static_cast<PatternRect*>(std::calloc(size_t(count), sizeof(PatternRect)));
    if (!table) return 0;
    std::memcpy(table, patterns, size_t(count) * sizeof(PatternRect));
  }
  DXGLclearPatterns(surface);
  s->patternTable = table;
  s->patternCount = count;
  if (copy) s->patternFlags |= PATTERN_OWNED;
  return 1;
}

int DXGLclearPatterns(int32_t surface) {
  Surface* s = DXGLsurf(surface);
  if (!s) return 0;
  if (s->patternFlags & PATTERN_OWNED) std::free(s->patternTable);
  s->patternFlags &= ~PATTERN_OWNED;
  s->patternTable = nullptr;
  s->patternCount = 0;
  return 1;
}

int DXGLselectPattern(int32_t cell, int32_t n, int32_t surface) {
  PatternCellView c;
  if (!DXGLpatternCellHook || !DXGLpatternCellHook(cell, c)) return 0;
  const Surface* s = DXGLsurf(surface < 0 ? c.source : surface);
  if (!s || !s->patternTable || n < 0) return 0;
  // The number must lie in the run: an owned table knows its length, a borrowed one ends
  // before its first empty entry.
  if (s->patternFlags & PATTERN_OWNED) {
    if (n >= s->patternCount) return 0;
  } else {
    // Walks from the start, as an earlier empty entry ends the run: n = 2 needs entries 0, 1 and 2
    // usable.
    for (int32_t i = 0; i <= n; ++i)
      if (!usable(s->patternTable[i])) return 0;
  }
  const PatternRect& p = s->patternTable[n];
  const int32_t frame[6] = {p.x, p.y, p.width, p.height, p.hotX, p.hotY};
  bool same = true;
  for (int i = 0; i < 6; ++i) same = same && *c.frame[i] == frame[i];
  // An unchanged frame returns early, so the cell is not marked changed for nothing.
  if (same) return 1;
  for (int i = 0; i < 6; ++i) *c.frame[i] = frame[i];
  if (c.visible) *c.changed = 1;
  return 1;
}

int DXGLfillRect(int32_t surface, const Rect* rect, uint32_t colour) {
  const int32_t slot = DXGLaliasSurf(surface);
  if (!DXGLisSurfValid(slot)) return 0;
  Surface* s = DXGLsurf(slot);
  if (slot == SURF_PRIMARY) DXGLrefreshPrimary();
  Rect r = rect ? *rect : Rect{0, 0, s->width, s->height};
  const bool ddraw = !(s->flags & (SURF_HEAP | SURF_DIB));
  if (ddraw) DXGLlockSurf(slot, 0);
  uint8_t* px = ddraw ? s->interface : s->pixels;
  if (!px) return 0;
  if (s->bytesPerPixel != 4) return 1;
  // Clipping keeps the writes inside the pixels; a rectangle wholly outside leaves the loops
  // without a turn.
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  if (r.right > s->width) r.right = s->width;
  if (r.bottom > s->height) r.bottom = s->height;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint8_t* row = px + size_t(s->pitch) * size_t(y);
    for (int32_t x = r.left; x < r.right; ++x) std::memcpy(row + size_t(x) * 4, &colour, 4);
  }
  return 1;
}

// Partner edges move by the same pixel counts, without scaling: rect left -10 clipped to 0 takes
// partner left from 32 to 42. Both rectangles are altered even when the result is 0 for nothing
// left. Without bounds or a back buffer the bounds are empty, so the result is 0.
int DXGLclipRects(Rect* partner, Rect* rect, const Rect* bounds) {
  if (!partner || !rect) return 0;
  Rect b{};
  if (bounds) b = *bounds;
  else if (const Surface* back = DXGLsurf(SURF_BACK)) b = Rect{0, 0, back->width, back->height};
  if (b.left > rect->left) {
    partner->left += b.left - rect->left;
    rect->left = b.left;
  }
  if (b.top > rect->top) {
    partner->top += b.top - rect->top;
    rect->top = b.top;
  }
  if (b.right < rect->right) {
    partner->right -= rect->right - b.right;
    rect->right = b.right;
  }
  if (b.bottom < rect->bottom) {
    partner->bottom -= rect->bottom - b.bottom;
    rect->bottom = b.bottom;
  }
  return rect->right > rect->left && rect->bottom > rect->top ? 1 : 0;
}
