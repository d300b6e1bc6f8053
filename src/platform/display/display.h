// Display device and present.
#pragma once
#include <cstdint>

#include "host/rect.h"
#include "host/window.h"

struct DisplayState {
  int32_t SurfacesLost = 0;
  int32_t BackBufferIndex = 0;
  void reset() { *this = DisplayState{}; }
};
extern DisplayState Display;

// 1 on success, 0 on failure.
int DXGLopen(HostWindow window, int width, int height, int bitsPerPixel, uint32_t flags);
int DXGLclose();
// Presents back buffer 1001 + index: whole when rects is null, else count rectangles.
int DXGLpresent(int backBufferIndex, const Rect* rects, int count);
