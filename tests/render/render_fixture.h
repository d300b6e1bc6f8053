// Shared set-up of the render tests: a clean engine, surfaces of known pixels, scripts run
// for one tick.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>
#include <vector>
#include <initializer_list>
#include <string>

#include "engine/engine.h"
#include "platform/display/display.h"
#include "platform/display/copy.h"
#include "platform/display/pattern.h"
#include "platform/display/surface.h"
#include "support/pictures.h"
#include "render/cell_draw.h"
#include "render/clip_rects.h"
#include "render/compositor.h"
#include "render/kernels/effect_records.h"
#include "render/kernels/kernels.h"
#include "render/surface_commands.h"
#include "script/cells.h"
#include "script/interpreter.h"
#include "shell/frame.h"
#include "support/script_image.h"

namespace rtest {

// A clean engine with pictures from the store and scripts from memory; also between the cases
// of one test.
inline void resetRender() {
  ENGreset();
  fixtures::servePictures();
  TESTstartScripts();
}

// A surface of one colour.
inline void solid(int32_t slot, int32_t w, int32_t h, uint32_t colour) {
  ASSERT_TRUE(DXGLcreateSurf(slot, w, h, 0));
  DXGLfillRect(slot, nullptr, colour);
}

inline uint32_t px(int32_t slot, int32_t x, int32_t y) { return fixtures::pixel(slot, x, y); }

inline void setPx(int32_t slot, int32_t x, int32_t y, uint32_t v) {
  const Surface* s = DXGLsurf(slot);
  std::memcpy(s->pixels + size_t(s->pitch) * y + size_t(x) * 4, &v, 4);
}

// A shown cell drawing the whole of a source surface at (x, y).
inline Cell* shown(int32_t n, int32_t source, int32_t w, int32_t h, int32_t x, int32_t y, int32_t priority = 0) {
  Cell* c = SCRallocCell(n);
  c->source = source;
  c->srcW = w;
  c->srcH = h;
  c->x = x;
  c->y = y;
  c->priority = priority;
  c->visible = 1;
  c->changed = 1;
  return c;
}

// The frame step's render part for one frame: what the present step would be told.
struct Rendered {
  int whole = 0;
  int overlays = 0;
};
inline Rendered renderFrame() {
  Rendered r;
  DRWcollectCells();
  DRWsortCells();
  r.whole = DRWdrawLayer();
  Compositor.DirtyRectCount = 0;
  r.overlays = DRWdrawOverlays(r.whole ? 0x80000000u : 0u);
  DRWclearChanged();
  Frame.FullRedrawRequest = 0;
  return r;
}

// A main script: its first label is where it starts.
inline ImageWriter script() {
  ImageWriter w;
  w.label("start");
  return w;
}

// Runs the statements of a script() as the main script for one tick; it then waits.
inline void runStatements(ImageWriter& w) {
  w.stmt("Wait", {Int(100000)});
  TESTaddScript("t", w.build());
  ASSERT_TRUE(TESTstartMain("t.gks"));
  SCRrunFrame();
}

}  // namespace rtest
