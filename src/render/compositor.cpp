// Frame compositor: the back buffer is never cleared, so each frame redraws only the normal
// cells that changed or depend on a changed group; overlays and their save-under cells get a
// pass of their own whose rectangles are presented alone.
#include "render/compositor.h"

#include "platform/display/display.h"
#include "platform/display/surface.h"
#include "render/cell_draw.h"
#include "script/frame_state.h"

CompositorState Compositor;

namespace {

bool isNormal(const Cell& c) { return c.overlay == OVL_NONE || (Compositor.OverlayMerge && c.overlay == OVL_OVERLAY); }

// Cell number a before b: priority, then number.
bool drawsBefore(int32_t a, int32_t b) {
  const Cell* ca = SCRcell(a);
  const Cell* cb = SCRcell(b);
  const int32_t pa = ca ? ca->priority : 0, pb = cb ? cb->priority : 0;
  return pa != pb ? pa < pb : a < b;
}

}  // namespace

void DRWappendDirtyRect(const Rect& r) {
  if (Compositor.DirtyRectCount < 0 || Compositor.DirtyRectCount >= DIRTY_RECT_MAX) return;
  Compositor.DirtyRectList[Compositor.DirtyRectCount++] = r;
}

void DRWcollectCells() {
  CompositorState& k = Compositor;
  k.DirtyGroups = 0;
  k.DrawListCount = 0;
  k.OverlayListCount = 0;
  if (Display.CompositorSuspended) return;
  const bool full = Frame.FullRedrawRequest != 0;
  // A cell just hidden still counts: its groups must redraw what it covered.
  for (int32_t n = 0; n < DRAW_LIST_SIZE; ++n) {
    const Cell* c = SCRcell(n);
    if (c && isNormal(*c) && (full || c->changed)) k.DirtyGroups |= c->groupBits;
  }
  for (int32_t n = 0; n < DRAW_LIST_SIZE; ++n) {
    const Cell* c = SCRcell(n);
    if (!c) continue;
    if (!k.OverlayMerge && (c->overlay == OVL_OVERLAY || c->overlay == OVL_LINKED)) {
      k.DrawList[k.DrawListCount++] = n;
      ++k.OverlayListCount;
    } else if (isNormal(*c) && (full || c->changed || (c->dependMask & k.DirtyGroups))) {
      k.DrawList[k.DrawListCount++] = n;
    }
  }
}

void DRWsortCells() {
  CompositorState& k = Compositor;
  if (Display.CompositorSuspended) return;
  const int32_t n = k.DrawListCount;
  const int32_t t = n / 3;
  int32_t gap = 1;
  if (t > 1)
    while (gap < t) gap = 3 * gap + 1;
  for (; gap >= 1; gap /= 3) {
    for (int32_t i = gap; i < n; ++i) {
      const int32_t v = k.DrawList[i];
      int32_t j = i;
      while (j >= gap && drawsBefore(v, k.DrawList[j - gap])) {
        k.DrawList[j] = k.DrawList[j - gap];
        j -= gap;
      }
      k.DrawList[j] = v;
    }
  }
}

void DRWdrawListed(int32_t kindMask) {
  const CompositorState& k = Compositor;
  for (int32_t i = 0; i < k.DrawListCount; ++i) {
    Cell* c = SCRcell(k.DrawList[i]);
    if (!c) continue;  // freed after collection
    const bool kind = c->overlay >= 0 && c->overlay < 32 && (kindMask & (1 << c->overlay));
    if (kind || (k.OverlayMerge && c->overlay == OVL_OVERLAY)) DRWdrawCellRecord(c->target, *c);
  }
}

int DRWdrawLayer() {
  const CompositorState& k = Compositor;
  if (Display.CompositorSuspended) return 0;
  if (k.DrawListCount - k.OverlayListCount <= 0) return 0;
  DRWdrawListed(1 << OVL_NONE);
  return 1;
}

int DRWdrawOverlays(uint32_t flags) {
  CompositorState& k = Compositor;
  if (Display.CompositorSuspended || k.OverlayMerge) return 0;
  const bool full = flags != 0 || Frame.FullRedrawRequest != 0;
  int drawn = 0;
  if (full) {
    drawn = 1;
  } else {
    for (int32_t i = 0; i < k.DrawListCount && !drawn; ++i) {
      const Cell* c = SCRcell(k.DrawList[i]);
      if (c && c->overlay == OVL_OVERLAY && c->changed) drawn = 1;
    }
    // Restore: the pixels saved at the followed cell's previous place go back first.
    for (int32_t i = 0; i < k.DrawListCount; ++i) {
      Cell* c = SCRcell(k.DrawList[i]);
      if (!c || c->overlay != OVL_LINKED) continue;
      if (drawn || (c->visible ^ (c->changed == 0 ? 1 : 0)) != 0) {
        DRWdrawCellRecord(c->target, *c);
        DRWappendDirtyRect(k.LastDrawRect);
        drawn = 1;
      }
    }
  }
  // Follow and capture: what the followed cell will cover is saved into the linked cell's source.
  for (int32_t i = 0; i < k.DrawListCount; ++i) {
    Cell* c = SCRcell(k.DrawList[i]);
    if (!c || c->overlay != OVL_LINKED) continue;
    const Cell* f = SCRcell(c->follow);
    if (!f) continue;
    c->x = f->x;
    c->y = f->y;
    c->changed = (c->visible == 0 || f->changed) ? 1 : 0;
    c->visible = f->visible;
    if (!c->visible || !(c->changed || full)) continue;
    k.LinkedCellSave = *c;
    const Cell& s = k.LinkedCellSave;
    c->source = SURF_BACK;
    c->srcX = int32_t(uint32_t(s.x) - uint32_t(s.originX));
    c->srcY = int32_t(uint32_t(s.y) - uint32_t(s.originY));
    c->originX = c->originY = 0;
    c->x = s.srcX;
    c->y = s.srcY;
    c->scaleX = c->scaleY = 1.0f;
    c->alpha = 255;
    c->blend = 0;  // opaque
    c->tone = 255;
    c->toneColour = 0;
    c->colourKey = COLORKEY_NONE;
    c->visible = c->changed = 1;
    DRWdrawCellRecord(s.source, *c);
    *c = k.LinkedCellSave;
  }
  // Once anything is drawn every visible overlay is drawn again, so overlaps keep their order.
  for (int32_t i = 0; i < k.DrawListCount; ++i) {
    Cell* c = SCRcell(k.DrawList[i]);
    if (!c || c->overlay != OVL_OVERLAY || !c->visible) continue;
    if (!c->changed && !drawn) continue;
    DRWdrawCellRecord(c->target, *c);
    DRWappendDirtyRect(k.LastDrawRect);
    drawn = 1;
  }
  return drawn;
}

void DRWclearChanged() {
  const CompositorState& k = Compositor;
  if (Display.CompositorSuspended) return;
  // Linked cells keep theirs: it decides next frame's restore.
  for (int32_t i = 0; i < k.DrawListCount; ++i) {
    Cell* c = SCRcell(k.DrawList[i]);
    if (c && c->overlay != OVL_LINKED) c->changed = 0;
  }
}
