// Blended picture loads (LoadPicAdd, LoadPicAddA).
#include "platform/display/blend_load.h"

#include <cstring>

#include "platform/display/loader.h"
#include "platform/display/surface.h"

namespace {

// Composes a picture file onto a surface that already has content, by the picture's own alpha or
// through a separate mask. Each load finds the file, decodes it into a borrowed surface slot,
// blends it pixel by pixel at x, y and gives the slot back. Recording is switched off during the
// inner loads, so that afterwards one record on the target can describe the whole blend. The two
// blend functions hold the arithmetic and know nothing of surfaces.
constexpr uint32_t kGraphSearch = 0x1010100;

// On failure the picture is reported here, so callers just return.
bool resolve(const char* name, char (&out)[LOAD_NAME_CAPACITY]) {
  uint32_t found = 0;
  out[0] = 0;
  if (!name || !PictureFiles.resolve(out, LOAD_NAME_CAPACITY, &found, name, "Graph", kGraphSearch)) {
    DXGLreportPicture(name, nullptr);
    return false;
  }
  out[LOAD_NAME_CAPACITY - 1] = 0;
  return true;
}

// Does no range check: callers test with inside() first. Widening before multiplying keeps large
// offsets from overflowing.
uint8_t* at(const Surface& s, int32_t x, int32_t y) {
  return s.pixels + size_t(s.pitch) * size_t(y) + size_t(x) * size_t(s.bytesPerPixel);
}

bool inside(const Surface& s, int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < s.width && y < s.height; }

// The records set aside while their slots are borrowed; put back on every way out.
struct Borrowed {
  int32_t slot;
  Surface* kept;
  explicit Borrowed(int32_t s) : slot(s), kept(DXGLborrowSurf(s)) {}
  ~Borrowed() { DXGLreturnSurf(slot, kept); }
};

}  // namespace

void DXGLblendOver(uint8_t* d, const uint8_t* s) {
  const int sA = s[3], dA = d[3];
  // The combined transparency, rounded down, which makes A round up; so wd + ws never exceeds 255
  // and no colour overflows its byte. With sA = 128 over dA = 0, t = 127, A = 128, wd = 0 and ws =
  // 255: the picture's colour arrives undimmed.
  const int t = (255 - sA) * (255 - dA) / 255;
  const int A = 255 - t;
  d[3] = uint8_t(A);
  // A is 0 only when both pixels are fully transparent; stopping here avoids dividing by zero and
  // leaves the colour as it was.
  if (A == 0) return;
  const int wd = (255 - sA) * dA / A;
  const int ws = sA * 255 / A;
  for (int c = 0; c < 3; ++c) d[c] = uint8_t((d[c] * wd + s[c] * ws) / 255);
}

void DXGLblendMasked(uint8_t* c, uint8_t* m, const uint8_t* p, const uint8_t* mask) {
  // Only the first byte of each grey pixel is read. The picture's own alpha plays no part, and the
  // colour pixel's fourth byte is not written.
  const int a = m[0], k = mask[0];
  const int A = 255 - (255 - a) * (255 - k) / 255;
  // Written to all three channels, so the alpha surface stays grey. With a = 100 and k = 51, A =
  // 131, and the weights below are 155 and 99.
  m[0] = m[1] = m[2] = uint8_t(A);
  if (A == 0) return;
  const int wd = (255 - k) * a / A;
  const int ws = k * 255 / A;
  for (int i = 0; i < 3; ++i) c[i] = uint8_t((c[i] * wd + p[i] * ws) / 255);
}

int DXGLloadSurfAdd(int32_t surface, int32_t x, int32_t y, const char* name, int32_t flags) {
  const int32_t index = DXGLsurfOpLogPosition(surface);
  // An invalid surface, or one whose log is empty while recording is on, has nothing to blend
  // over: the picture is loaded the plain way, and x and y are not used.
  if (!DXGLisSurfValid(surface) ||
      (index >= 0 && DXGLsurfOpLog(index).count == 0 && !Surfaces.LoadRecordingOff))
    return DXGLloadSurf(surface, name, flags);
  char resolved[LOAD_NAME_CAPACITY];
  if (!resolve(name, resolved)) return 0;
  int32_t width = 0, height = 0;
  {
    Borrowed scratch(SURF_SCRATCH);
    // Keeps the scratch load out of the log. The old value is put back rather than 0, so a
    // caller's own switch-off survives.
    const int32_t saveOff = Surfaces.LoadRecordingOff.exchange(1);
    const int loaded = DXGLloadSurf(SURF_SCRATCH, resolved, int32_t(SURF_SYSMEM));
    Surfaces.LoadRecordingOff = saveOff;
    if (!loaded) return 0;
    const Surface& pic = *DXGLsurf(SURF_SCRATCH);
    Surface& dst = *DXGLsurf(surface);
    DXGLlockSurf(surface, 1);
    // Copied out because the record below needs the size after the scratch slot has been given
    // back.
    width = pic.width;
    height = pic.height;
    if (dst.pixels && dst.bytesPerPixel == 4) {
      for (int32_t j = 0; j < pic.height; ++j)
        for (int32_t i = 0; i < pic.width; ++i)
          if (inside(dst, x + i, y + j)) DXGLblendOver(at(dst, x + i, y + j), at(pic, i, j));
    }
  }
  Surface& dst = *DXGLsurf(surface);
  // The content is now a mixture, so the surface no longer goes by one picture's name.
  std::memset(dst.name, 0, sizeof(dst.name));
  if (index >= 0 && !Surfaces.LoadRecordingOff) {
    if (const uint32_t key = DXGLpictureKey(resolved)) {
      // Each word packs a position in its low half and a size in its high half: x = 10 with width
      // 320 gives 0x0140000A.
      DXGLnoteSurfOp(surface,
                     SurfOpRecord{{(uint32_t(x) & 0xFFFF) | (uint32_t(width) << 16),
                                   (uint32_t(y) & 0xFFFF) | (uint32_t(height) << 16), uint32_t(flags), COLORKEY_NONE,
                                   0, 0}},
                     key);
    } else {
      DXGLclearSurfOpAtCount(surface);
    }
  }
  return 1;
}

int DXGLloadSurfMask(int32_t colourSurface, int32_t alphaSurface, int32_t x, int32_t y, const char* picture,
                     const char* mask, int32_t flags) {
  if (!DXGLisSurfValid(colourSurface) || !DXGLisSurfValid(alphaSurface)) return 0;
  // The loader stays parked for the whole call, while the screen slots are borrowed.
  ++Loader.LoaderHold;
  DXGLpauseLoader(1);
  // The pictures are needed now: a queued-load bit would leave the borrowed slots empty
  // while they are composed, and load into the screen slots later.
  const int32_t loadFlags = int32_t(uint32_t(flags) & ~SURF_ASYNC);
  char picturePath[LOAD_NAME_CAPACITY], maskPath[LOAD_NAME_CAPACITY];
  int32_t width = 0, height = 0;
  int result = 0;
  {
    Borrowed picSlot(SURF_PRIMARY);
    const int32_t saveOff = Surfaces.LoadRecordingOff.exchange(1);
    // Stops at the first failure, so the mask is not looked for when the picture is missing.
    bool ok = resolve(picture, picturePath) && DXGLloadSurf(SURF_PRIMARY, picturePath, loadFlags);
    if (ok) {
      Borrowed maskSlot(SURF_BACK);
      ok = resolve(mask, maskPath) && DXGLloadSurf(SURF_BACK, maskPath, loadFlags);
      Surfaces.LoadRecordingOff = saveOff;
      if (ok && DXGLsurf(SURF_PRIMARY) && DXGLsurf(SURF_BACK)) {
        Surface& pic = *DXGLsurf(SURF_PRIMARY);
        Surface& msk = *DXGLsurf(SURF_BACK);
        DXGLlockSurf(SURF_PRIMARY, 1);
        DXGLlockSurf(SURF_BACK, 1);
        Surface& c = *DXGLsurf(colourSurface);
        Surface& m = *DXGLsurf(alphaSurface);
        DXGLlockSurf(colourSurface, 1);
        DXGLlockSurf(alphaSurface, 1);
        width = pic.width;
        height = pic.height;
        if (pic.pixels && msk.pixels && c.pixels && m.pixels && c.bytesPerPixel == 4 && m.bytesPerPixel == 4) {
          for (int32_t j = 0; j < pic.height; ++j)
            for (int32_t i = 0; i < pic.width; ++i) {
              // A mask smaller than the picture covers only its own pixels.
              if (!inside(c, x + i, y + j) || !inside(m, x + i, y + j) || !inside(msk, i, j)) continue;
              DXGLblendMasked(at(c, x + i, y + j), at(m, x + i, y + j), at(pic, i, j), at(msk, i, j));
            }
        }
        DXGLlockSurf(SURF_PRIMARY, 0);
        DXGLlockSurf(SURF_BACK, 0);
        result = 1;
      }
    }
    // Also covers a failed picture load, which skips the restore above.
    Surfaces.LoadRecordingOff = saveOff;
  }
  --Loader.LoaderHold;
  DXGLpauseLoader(0);
  // Returns only after the loader hold is undone. Going on would read paths that are filled only
  // on success.
  if (!result) return 0;
  const int32_t cIndex = DXGLsurfOpLogPosition(colourSurface);
  const int32_t mIndex = DXGLsurfOpLogPosition(alphaSurface);
  // The record goes on the colour surface alone and names the alpha surface by its log position,
  // so both need one.
  if (cIndex >= 0 && mIndex >= 0 && !Surfaces.LoadRecordingOff) {
    const uint32_t picKey = DXGLpictureKey(picturePath), maskKey = DXGLpictureKey(maskPath);
    if (picKey && maskKey) {
      DXGLnoteSurfOp(colourSurface,
                     SurfOpRecord{{(uint32_t(x) & 0xFFFF) | (uint32_t(width) << 16),
                                   (uint32_t(y) & 0xFFFF) | (uint32_t(height) << 16), uint32_t(flags), COLORKEY_NONE,
                                   uint32_t(mIndex), maskKey}},
                     picKey);
    } else {
      DXGLclearSurfOpAtCount(colourSurface);
    }
  }
  return 1;
}
