// Display device and present: the screen surfaces 1000-1003, the device reset that keeps
// every surface, and the present of the back buffer onto the primary.
//
// The primary surface 1000 is the window's client area as the player sees it; the host
// layer shows it through a streaming texture, or headless it is the window surface itself.
// The bridge 1003 is kept but has the back buffer's format, so the present copies past it.
#pragma once
#include <cstdint>

#include "host/rect.h"
#include "host/window.h"

struct Surface;

enum : uint32_t {
  DISPLAY_EXCLUSIVE = 0x4,
  DISPLAY_FLIP = 0x8,
  DISPLAY_EMULATION = 0x100,
};

enum : int32_t { DISPLAY_MODE_CAPACITY = 4096 };

struct DisplayMode {
  int32_t width = 0;
  int32_t height = 0;
  int32_t refresh = 0;
  int32_t bitsPerPixel = 0;
};

struct DisplayState {
  int32_t SurfacesLost = 0;
  int32_t BackBufferIndex = 0;
  uint32_t DisplayFlags = 0;
  // Parameters of the last open, which the resets reopen with.
  HostWindow Window = nullptr;
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t RequestedBits = 0;
  int32_t DisplayBits = 0;  // depth of the chosen display mode
  DisplayMode DisplayModeTable[DISPLAY_MODE_CAPACITY];
  int32_t DisplayModeCount = 0;  // -1 when the system listed none
  int32_t DisplayReopening = 0;
  int32_t ShakeOffset[2] = {0, 0};
  int32_t Open = 0;
  int32_t CompositorSuspended = 0;  // nonzero: nothing is drawn or presented
  // Reset state: records of slots 1000-1007 set aside with their pixels.
  int32_t SurfacesSaved = 0;
  Surface* SideStore[8] = {};
  void reset();
};
extern DisplayState Display;

// 1 on success, 0 on failure.
int DXGLopen(HostWindow window, int width, int height, int bitsPerPixel, uint32_t flags);
int DXGLclose();
int DXGLreset(HostWindow window, int width, int height, int bitsPerPixel, uint32_t flags);
int DXGLsaveSurfs();
int DXGLreopen(HostWindow window, int width, int height, int bitsPerPixel, uint32_t flags);
int DXGLrestoreSurfs();
int DXGLlistModes();
// The first mode of that size and depth, or -2.
int DXGLfindMode(int width, int height, int bitsPerPixel);
// Brings the primary's pixels up to the last present where a renderer holds them; whatever
// reads or writes the primary calls it first.
void DXGLrefreshPrimary();
// Shows a whole frame of the screen's size past the compositor (the movie layer's frames,
// drawn while the compositor is suspended); 0 when the display is not open.
int DXGLpresentPixels(const uint8_t* pixels, int pitch);
// Presents back buffer 1001 + index: whole when rects is null, else count rectangles.
int DXGLpresent(int backBufferIndex, const Rect* rects, int count);
