// The screen: an SDL renderer on the game window with one streaming texture of the frame.
#include "host/display.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/diag.h"
#include "host/sdl_window.h"
#include "host/window.h"

namespace {

struct DisplayHost {
  SDL_Surface* windowSurface = nullptr;  // headless: the frame itself, no renderer
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int width = 0;
  int height = 0;
};
DisplayHost D;
bool virtualThroughRenderer = false;

}  // namespace

int HOSTlistDisplayModes(HostDisplayMode* out, int capacity) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return -1;
  const int n = SDL_GetNumDisplayModes(0);
  if (n <= 0) return -1;
  int count = 0;
  for (int i = 0; i < n && count < capacity; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
    out[count++] = HostDisplayMode{mode.w, mode.h, mode.refresh_rate, int32_t(SDL_BITSPERPIXEL(mode.format))};
  }
  return count;
}

bool HOSTopenDisplay(int width, int height, bool fullScreen) {
  HOSTcloseDisplay();
  SDL_Window* window = HOSTsdlWindow();
  if (!window) return false;
  // Nobody sees a virtual driver's window: the frame goes unscaled into the window's own
  // surface, and covering the virtual desktop would only scale it.
  if (HOSTvirtualVideoDriver() && !virtualThroughRenderer) {
    SDL_SetWindowFullscreen(window, 0);
    SDL_SetWindowSize(window, width, height);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || surface->w < width || surface->h < height || surface->format->BytesPerPixel != 4 ||
        surface->format->Rmask != 0x00FF0000u || surface->format->Bmask != 0x000000FFu) {
      DIAGreport("host", "window surface unusable: %s", surface ? "not a 32-bit B,G,R frame" : SDL_GetError());
      return false;
    }
    D.windowSurface = surface;
    D.width = width;
    D.height = height;
    return true;
  }
  if (SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    DIAGreport("host", "full-screen switch failed: %s", SDL_GetError());
  if (!fullScreen) SDL_SetWindowSize(window, width, height);
  // A virtual video driver has no vertical blank to wait for, and no accelerated renderer.
  const Uint32 flags = HOSTvirtualVideoDriver() ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_PRESENTVSYNC;
  D.renderer = SDL_CreateRenderer(window, -1, flags);
  if (!D.renderer && !HOSTvirtualVideoDriver())
    D.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!D.renderer) {
    DIAGreport("host", "renderer could not be created: %s", SDL_GetError());
    return false;
  }
  SDL_RenderSetLogicalSize(D.renderer, width, height);
  D.texture = SDL_CreateTexture(D.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!D.texture) {
    DIAGreport("host", "frame texture could not be created: %s", SDL_GetError());
    HOSTcloseDisplay();
    return false;
  }
  D.width = width;
  D.height = height;
  SDL_SetRenderDrawColor(D.renderer, 0, 0, 0, 255);
  return true;
}

void HOSTvirtualDisplayThroughRenderer(bool on) { virtualThroughRenderer = on; }

void HOSTcloseDisplay() {
  if (D.texture) SDL_DestroyTexture(D.texture);
  if (D.renderer) SDL_DestroyRenderer(D.renderer);
  D = DisplayHost{};
}

bool HOSTdisplayOpen() { return D.texture != nullptr || D.windowSurface != nullptr; }

bool HOSTwindowSurfacePixels(uint8_t*& pixels, int& pitch) {
  if (!D.windowSurface) return false;
  pixels = static_cast<uint8_t*>(D.windowSurface->pixels);
  pitch = D.windowSurface->pitch;
  return true;
}

bool HOSTpresentFrame(const uint8_t* pixels, int pitch, const Rect& rect) {
  SDL_Rect r{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > D.width || r.y + r.h > D.height) return false;
  if (D.windowSurface) return SDL_UpdateWindowSurfaceRects(HOSTsdlWindow(), &r, 1) == 0;
  if (!D.texture || !pixels) return false;
  // B,G,R,A bytes are ARGB8888 words on a little-endian machine.
  if (SDL_UpdateTexture(D.texture, &r, pixels + size_t(pitch) * size_t(r.y) + size_t(r.x) * 4, pitch) != 0)
    return false;
  SDL_RenderClear(D.renderer);
  SDL_RenderCopy(D.renderer, D.texture, nullptr, nullptr);
  SDL_RenderPresent(D.renderer);
  return true;
}

void HOSTlogicalToWindow(int32_t x, int32_t y, int32_t& windowX, int32_t& windowY) {
  windowX = x;
  windowY = y;
  if (!D.renderer) return;
  int wx = x, wy = y;
  SDL_RenderLogicalToWindow(D.renderer, float(x), float(y), &wx, &wy);
  windowX = wx;
  windowY = wy;
}

void HOSTwindowToLogical(int32_t windowX, int32_t windowY, int32_t& x, int32_t& y) {
  x = windowX;
  y = windowY;
  if (!D.renderer) return;
  float lx = 0, ly = 0;
  SDL_RenderWindowToLogical(D.renderer, windowX, windowY, &lx, &ly);
  // Down, not toward zero: a point just left of the picture stays off the screen.
  x = int32_t(std::floor(lx));
  y = int32_t(std::floor(ly));
}
