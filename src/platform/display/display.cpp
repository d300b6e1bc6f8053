// Display device and present.
#include "platform/display/display.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/display.h"
#include "platform/display/loader.h"
#include "platform/display/pattern.h"
#include "platform/display/surface.h"

DisplayState Display;

void DisplayState::reset() {
  for (Surface*& s : SideStore) DXGLdeleteSurface(s);
  *this = DisplayState{};
}

namespace {

// The primary's pixels are the host's window surface, not the surface table's to free.
bool primaryBorrowed = false;
// Through a renderer the present writes the texture only: the primary's own pixels are
// read back from it when something next reads the primary.
bool primaryStale = false;

void letGoOfPrimary() {
  Surface* primary = DXGLsurf(SURF_PRIMARY);
  if (primaryBorrowed && primary) primary->interface = nullptr;
  primaryBorrowed = false;
  primaryStale = false;
}

// Headless, the primary draws straight into the window surface: the present's one copy is
// then all there is to showing the frame.
void borrowWindowSurface() {
  uint8_t* pixels = nullptr;
  int pitch = 0;
  Surface* primary = DXGLsurf(SURF_PRIMARY);
  if (!primary || !HOSTwindowSurfacePixels(pixels, pitch)) return;
  std::free(primary->interface);
  primary->interface = pixels;
  primary->pitch = pitch;
  primary->size = primary->rows * pitch;
  primaryBorrowed = true;
}

void releaseDevice() {
  // While reopening, every script surface already has its pixels set aside and keeps its record.
  if (!Display.DisplayReopening)
    for (int32_t slot = 0; slot < SURF_PRIMARY; ++slot) DXGLfreeSurf(slot);
  letGoOfPrimary();
  for (int32_t slot : {SURF_BRIDGE, SURF_BACK_OTHER, SURF_BACK, SURF_PRIMARY}) DXGLfreeSurf(slot);
  HOSTcloseDisplay();
  Display.Open = 0;
}

int setMode(int width, int height, int bits) {
  const int depths[] = {bits, 32, 24, 16, 15};
  for (int depth : depths) {
    if (DXGLfindMode(width, height, depth) < 0) continue;
    Display.DisplayBits = depth;
    Display.Width = width;
    Display.Height = height;
    Display.RequestedBits = bits;
    return 1;
  }
  return 0;
}

int createScreenSurfaces(int width, int height) {
  const int32_t saveOff = Surfaces.LoadRecordingOff.exchange(1);
  int ok = 0;
  for (int attempt = 0; attempt < 2 && !ok; ++attempt) {
    if (!DXGLcreateSurf(SURF_PRIMARY, width, height, int32_t(SURF_DDRAW))) break;
    for (int32_t slot : {SURF_BRIDGE, SURF_BACK_OTHER, SURF_BACK}) DXGLfreeSurf(slot);
    ok = DXGLcreateSurf(SURF_BACK, width, height, 0) && DXGLcreateSurf(SURF_BACK_OTHER, width, height, 0) &&
         DXGLcreateSurf(SURF_BRIDGE, width, height, int32_t(SURF_DDRAW | SURF_SYSMEM));
    if (!ok) DXGLfreeSurf(SURF_PRIMARY);
  }
  if (ok) borrowWindowSurface();
  Surfaces.LoadRecordingOff = saveOff;
  return ok;
}

uint8_t* bufferOf(const Surface* s) { return s->pixels ? s->pixels : (s->bitmap ? s->bitmap : s->interface); }

// Copies src rectangle r of one 32-bit surface to (x, y) of another; both already clipped.
void blit(Surface* dst, int32_t x, int32_t y, Surface* src, const Rect& r) {
  uint8_t* d = bufferOf(dst);
  const uint8_t* s = bufferOf(src);
  const size_t bytes = size_t(r.right - r.left) * 4;
  for (int32_t row = r.top; row < r.bottom; ++row)
    std::memmove(d + size_t(dst->pitch) * size_t(y + row - r.top) + size_t(x) * 4,
                 s + size_t(src->pitch) * size_t(row) + size_t(r.left) * 4, bytes);
}

bool empty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// A border strip, clipped to the dirty box when there is one; false when it was clipped away.
bool paintStrip(Rect strip, const Rect* box) {
  if (box) {
    Rect partner = strip;
    if (!DXGLclipRects(&partner, &strip, box)) return false;
  }
  DXGLfillRect(SURF_PRIMARY, &strip, 0);
  return true;
}

void showPrimary(const Rect* box) {
  Surface* primary = DXGLsurf(SURF_PRIMARY);
  if (!primary || !HOSTdisplayOpen()) return;
  Rect r = box ? *box : Rect{0, 0, primary->width, primary->height};
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, primary->width);
  r.bottom = std::min(r.bottom, primary->height);
  if (!empty(r)) HOSTpresentFrame(bufferOf(primary), primary->pitch, r);
}

// Through a renderer the box goes straight into the texture, shifted, with its border black.
int presentToTexture(const Surface* back, const Surface* primary, const Rect* box) {
  Rect shown{0, 0, primary->width, primary->height};
  Rect partner = shown;
  if (box && !DXGLclipRects(&partner, &shown, box)) return 1;
  HOSTpresentShifted(bufferOf(back), back->pitch, back->width, back->height, Display.ShakeOffset[0],
                     Display.ShakeOffset[1], shown);
  primaryStale = true;
  return 1;
}

}  // namespace

int DXGLlistModes() {
  HostDisplayMode modes[256];
  const int n = HOSTlistDisplayModes(modes, 256);
  Display.DisplayModeCount = 0;
  for (int i = 0; i < n && Display.DisplayModeCount < DISPLAY_MODE_CAPACITY; ++i)
    Display.DisplayModeTable[Display.DisplayModeCount++] =
        DisplayMode{modes[i].width, modes[i].height, modes[i].refresh, modes[i].bits};
  // A window, and the desktop-sized letter-box of full screen, show the 800x600 32-bit frame
  // at whatever mode the display runs, so the engine's own screen is always listed.
  if (DXGLfindMode(800, 600, 32) < 0 && Display.DisplayModeCount < DISPLAY_MODE_CAPACITY)
    Display.DisplayModeTable[Display.DisplayModeCount++] = DisplayMode{800, 600, 0, 32};
  return 1;
}

int DXGLfindMode(int width, int height, int bitsPerPixel) {
  for (int32_t i = 0; i < Display.DisplayModeCount; ++i) {
    const DisplayMode& m = Display.DisplayModeTable[i];
    if (m.width == width && m.height == height && m.bitsPerPixel == bitsPerPixel) return i;
  }
  return -2;
}

int DXGLopen(HostWindow window, int width, int height, int bitsPerPixel, uint32_t flags) {
  DXGLclose();
  Display.Window = window;
  Display.DisplayFlags = flags;
  if (!window || width <= 0 || height <= 0) return 0;
  if (!HOSTopenDisplay(width, height, (flags & DISPLAY_EXCLUSIVE) != 0)) return 0;
  DXGLlistModes();
  if (!setMode(width, height, bitsPerPixel) || !createScreenSurfaces(width, height)) {
    HOSTcloseDisplay();
    return 0;
  }
  Display.Open = 1;
  return 1;
}

int DXGLclose() {
  releaseDevice();
  // The loader ends with the device; a reopen keeps it (it is parked meanwhile).
  if (!Display.DisplayReopening) DXGLstopLoader();
  return 1;
}

int DXGLsaveSurfs() {
  if (Display.SurfacesSaved) return 0;
  DXGLpauseLoader(1);
  for (int32_t slot = 0; slot < SURF_PRIMARY; ++slot) DXGLbackupSurf(slot);
  for (int32_t slot = SURF_PRIMARY; slot < SURFACE_SLOTS; ++slot) {
    if (slot == SURF_PRIMARY || slot == SURF_BACK_OTHER || slot == SURF_BRIDGE) continue;
    Surface* s = DXGLsurf(slot);
    if (!s || !DXGLbackupSurf(slot)) continue;
    // The side store keeps the record's geometry and its pixels; the live record lets go of them.
    auto* kept = static_cast<Surface*>(std::calloc(1, sizeof(Surface)));
    if (!kept) continue;
    *kept = *s;
    kept->interface = kept->bitmap = kept->pixels = nullptr;
    kept->patternTable = nullptr;
    kept->patternFlags = 0;
    s->backup = nullptr;
    DXGLdeleteSurface(Display.SideStore[slot - SURF_PRIMARY]);
    Display.SideStore[slot - SURF_PRIMARY] = kept;
  }
  Display.SurfacesSaved = 1;
  return 1;
}

int DXGLreopen(HostWindow window, int width, int height, int bitsPerPixel, uint32_t flags) {
  if (!Display.SurfacesSaved) return 0;
  Display.DisplayReopening = 1;
  DXGLopen(window, width, height, bitsPerPixel, flags);
  // The camera keeps its own state: nothing of it lives in the device.
  Display.DisplayReopening = 0;
  return 1;
}

int DXGLrestoreSurfs() {
  if (!Display.SurfacesSaved) return 0;
  for (int32_t slot = 0; slot < SURF_PRIMARY; ++slot) DXGLrestoreSurf(slot);
  for (int32_t i = 0; i < 8; ++i) {
    Surface* kept = Display.SideStore[i];
    if (!kept) continue;
    Display.SideStore[i] = nullptr;
    Surface* now = DXGLsurf(SURF_PRIMARY + i);
    // The pixels go back only into a record of the same geometry.
    if (now && now->width == kept->width && now->height == kept->height &&
        now->bytesPerPixel == kept->bytesPerPixel) {
      std::free(now->backup);
      now->backup = kept->backup;
      kept->backup = nullptr;
      DXGLrestoreSurf(SURF_PRIMARY + i);
    }
    DXGLdeleteSurface(kept);
  }
  DXGLpauseLoader(0);
  Display.SurfacesSaved = 0;
  return 1;
}

int DXGLreset(HostWindow window, int width, int height, int bitsPerPixel, uint32_t flags) {
  DXGLsaveSurfs();
  DXGLreopen(window, width, height, bitsPerPixel, flags);
  DXGLrestoreSurfs();
  return 1;
}

int DXGLpresentPixels(const uint8_t* pixels, int pitch) {
  Surface* primary = DXGLsurf(SURF_PRIMARY);
  if (!pixels || !primary || !HOSTdisplayOpen()) return 0;
  const int32_t W = primary->width, H = primary->height;
  if (HOSTdisplayHasRenderer()) {
    HOSTpresentShifted(pixels, pitch, W, H, 0, 0, Rect{0, 0, W, H});
    primaryStale = true;
    return 1;
  }
  uint8_t* d = bufferOf(primary);
  if (!d) return 0;
  for (int32_t y = 0; y < H; ++y)
    std::memcpy(d + size_t(primary->pitch) * size_t(y), pixels + size_t(pitch) * size_t(y), size_t(W) * 4);
  showPrimary(nullptr);
  return 1;
}

int DXGLpresent(int backBufferIndex, const Rect* rects, int count) {
  if (Display.CompositorSuspended) return 0;
  const int32_t backSlot = SURF_BACK + (backBufferIndex ? 1 : 0);
  if (!DXGLisSurfValid(SURF_PRIMARY) || !DXGLisSurfValid(backSlot)) {
    Display.SurfacesLost = 1;
    return 0;
  }
  DXGLlockSurf(SURF_PRIMARY, 0);
  DXGLlockSurf(backSlot, 0);
  Surface* back = DXGLsurf(backSlot);
  Surface* primary = DXGLsurf(SURF_PRIMARY);
  const int32_t W = back->width, H = back->height;
  const int32_t sx = Display.ShakeOffset[0], sy = Display.ShakeOffset[1];
  Rect S{std::max(0, -sx), std::max(0, -sy), W - std::max(0, sx), H - std::max(0, sy)};
  Rect D{std::max(0, sx), std::max(0, sy), 0, 0};
  D.right = D.left + (S.right - S.left);
  D.bottom = D.top + (S.bottom - S.top);

  Rect box{};
  const Rect* U = nullptr;
  if (rects && count > 0) {
    box = rects[0];
    for (int i = 1; i < count; ++i) {
      box.left = std::min(box.left, rects[i].left);
      box.top = std::min(box.top, rects[i].top);
      box.right = std::max(box.right, rects[i].right);
      box.bottom = std::max(box.bottom, rects[i].bottom);
    }
    U = &box;
  }
  if (!empty(S)) {
    if (U && (!DXGLclipRects(&D, &S, U) || !DXGLclipRects(&S, &D, U))) return 1;
    if (!DXGLisSurfValid(SURF_BRIDGE)) {
      Display.SurfacesLost = 1;
      return 0;
    }
    DXGLlockSurf(SURF_BRIDGE, 0);
    // The bridge's format is the back buffer's: the wanted part goes straight onto the screen.
    Rect from = S;
    Rect to = D;
    const Rect screen{0, 0, primary->width, primary->height};
    if (!DXGLclipRects(&from, &to, &screen)) return 1;
    if (HOSTdisplayHasRenderer()) return presentToTexture(back, primary, U);
    blit(primary, to.left, to.top, back, from);
  } else if (HOSTdisplayHasRenderer()) {
    return presentToTexture(back, primary, U);  // shaken off the screen: all border
  }
  const int32_t ax = sx < 0 ? -sx : sx, ay = sy < 0 ? -sy : sy;
  bool painted = true;
  if (sx != 0)
    painted = paintStrip(sx > 0 ? Rect{0, std::max(0, sy), sx, std::max(0, sy) + H - ay}
                                : Rect{W + sx, std::max(0, sy), W, std::max(0, sy) + H - ay},
                         U);
  if (painted && sy != 0)
    painted = paintStrip(sy > 0 ? Rect{std::max(0, sx), 0, std::max(0, sx) + W - ax, sy}
                                : Rect{std::max(0, sx), H + sy, std::max(0, sx) + W - ax, H},
                         U);
  if (painted && sx != 0 && sy != 0) {
    const Rect corner{sx > 0 ? 0 : W + sx, sy > 0 ? 0 : H + sy, sx > 0 ? sx : W, sy > 0 ? sy : H};
    paintStrip(corner, U);
  }
  showPrimary(U);
  return 1;
}

void DXGLrefreshPrimary() {
  if (!primaryStale) return;
  primaryStale = false;
  Surface* primary = DXGLsurf(SURF_PRIMARY);
  if (primary && primary->interface) HOSTreadFrame(primary->interface, primary->pitch);
}
