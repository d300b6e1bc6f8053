// The screen: an SDL renderer on the game window with one streaming texture of the frame,
// letter-boxed when the window covers the desktop; on a virtual video driver the window's
// own surface, unscaled, with no renderer.
#pragma once
#include <cstdint>

#include "host/rect.h"

struct HostDisplayMode {
  int32_t width = 0;
  int32_t height = 0;
  int32_t refresh = 0;
  int32_t bits = 0;
};

// The display's modes, at most capacity of them; -1 when the system lists none.
int HOSTlistDisplayModes(HostDisplayMode* out, int capacity);
// Opens the renderer and a width x height texture; fullScreen covers the desktop.
bool HOSTopenDisplay(int width, int height, bool fullScreen);
void HOSTcloseDisplay();
// Shows a virtual driver's frame through the renderer, scaled, as on a real display (the
// next open takes it): the letter-box can then be checked headless.
void HOSTvirtualDisplayThroughRenderer(bool on);
bool HOSTdisplayOpen();
// On a virtual video driver: the window surface's B,G,R,X pixels, which the engine draws
// its screen into directly (valid until the display closes). False with a renderer.
bool HOSTwindowSurfacePixels(uint8_t*& pixels, int& pitch);
// Copies rect of a B,G,R,A frame (pitch bytes per row) into the texture, then shows the
// whole texture, waiting for the vertical blank where the renderer can. With the window
// surface the frame is already in place: only rect is shown.
bool HOSTpresentFrame(const uint8_t* pixels, int pitch, const Rect& rect);
// Renderer only: writes rect of the texture in one pass, each pixel from (x - shiftX,
// y - shiftY) of a width x height B,G,R,A frame, black where that lies off the frame, then
// shows the texture as HOSTpresentFrame does.
bool HOSTpresentShifted(const uint8_t* pixels, int pitch, int width, int height, int shiftX, int shiftY,
                        const Rect& rect);
bool HOSTdisplayHasRenderer();
// Renderer only: the whole texture, read back into a B,G,R,A frame of the display's size.
bool HOSTreadFrame(uint8_t* pixels, int pitch);
// A point of the logical screen in window coordinates: the scale and letter-box undone.
// Without a renderer the two are the same.
void HOSTlogicalToWindow(int32_t x, int32_t y, int32_t& windowX, int32_t& windowY);
// A point of the window in the logical screen (the inverse); points beyond the picture map
// beyond the screen.
void HOSTwindowToLogical(int32_t windowX, int32_t windowY, int32_t& x, int32_t& y);
