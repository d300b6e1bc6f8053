// The screen: an SDL renderer on the game window with one streaming texture of the frame.
#include "host/display.h"

#include <SDL.h>

#include <algorithm>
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
  SDL_Texture* readBack = nullptr;  // made on the first read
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
  // The window shows the frame's colours, as the window surface does: its alpha bytes are
  // the compositor's, not a coverage to blend with.
  SDL_SetTextureBlendMode(D.texture, SDL_BLENDMODE_NONE);
  D.width = width;
  D.height = height;
  SDL_SetRenderDrawColor(D.renderer, 0, 0, 0, 255);
  return true;
}

void HOSTvirtualDisplayThroughRenderer(bool on) { virtualThroughRenderer = on; }

void HOSTcloseDisplay() {
  if (D.readBack) SDL_DestroyTexture(D.readBack);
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

namespace {

bool inside(const SDL_Rect& r) {
  return r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= D.width && r.y + r.h <= D.height;
}

void show() {
  // The picture covers the whole output unless it is letter-boxed: only the bars need clearing.
  int outW = 0, outH = 0;
  if (SDL_GetRendererOutputSize(D.renderer, &outW, &outH) != 0 || outW != D.width || outH != D.height)
    SDL_RenderClear(D.renderer);
  SDL_RenderCopy(D.renderer, D.texture, nullptr, nullptr);
  SDL_RenderPresent(D.renderer);
}

}  // namespace

bool HOSTpresentFrame(const uint8_t* pixels, int pitch, const Rect& rect) {
  const SDL_Rect r{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  if (!inside(r)) return false;
  if (D.windowSurface) return SDL_UpdateWindowSurfaceRects(HOSTsdlWindow(), &r, 1) == 0;
  return HOSTpresentShifted(pixels, pitch, D.width, D.height, 0, 0, rect);
}

bool HOSTdisplayHasRenderer() { return D.texture != nullptr; }

bool HOSTpresentShifted(const uint8_t* pixels, int pitch, int width, int height, int shiftX, int shiftY,
                        const Rect& rect) {
  const SDL_Rect r{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  if (!D.texture || !pixels || !inside(r)) return false;
  void* locked = nullptr;
  int lockedPitch = 0;
  if (SDL_LockTexture(D.texture, &r, &locked, &lockedPitch) != 0) return false;
  // A locked area's old contents are undefined: every pixel of it is written.
  // B,G,R,A bytes are ARGB8888 words on a little-endian machine.
  const int64_t fromX = int64_t(r.x) - shiftX;
  const int64_t left = std::clamp<int64_t>(-fromX, 0, r.w);
  const int64_t right = std::clamp<int64_t>(int64_t(width) - fromX, left, r.w);
  for (int y = 0; y < r.h; ++y) {
    uint8_t* to = static_cast<uint8_t*>(locked) + size_t(lockedPitch) * size_t(y);
    const int64_t fromY = int64_t(r.y) + y - shiftY;
    if (fromY < 0 || fromY >= height || left == right) {
      std::memset(to, 0, size_t(r.w) * 4);
      continue;
    }
    std::memset(to, 0, size_t(left) * 4);
    std::memcpy(to + left * 4, pixels + size_t(pitch) * size_t(fromY) + size_t(fromX + left) * 4,
                size_t(right - left) * 4);
    std::memset(to + right * 4, 0, size_t(r.w - right) * 4);
  }
  SDL_UnlockTexture(D.texture);
  show();
  return true;
}

bool HOSTreadFrame(uint8_t* pixels, int pitch) {
  if (!D.texture || !pixels) return false;
  if (!D.readBack)
    D.readBack = SDL_CreateTexture(D.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, D.width, D.height);
  if (!D.readBack || SDL_SetRenderTarget(D.renderer, D.readBack) != 0) {
    DIAGreport("host", "frame could not be read back: %s", SDL_GetError());
    return false;
  }
  // One to one, unblended: the target receives the texture's bytes as they are.
  const bool ok = SDL_RenderCopy(D.renderer, D.texture, nullptr, nullptr) == 0 &&
                  SDL_RenderReadPixels(D.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels, pitch) == 0;
  SDL_SetRenderTarget(D.renderer, nullptr);
  if (!ok) DIAGreport("host", "frame could not be read back: %s", SDL_GetError());
  return ok;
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
