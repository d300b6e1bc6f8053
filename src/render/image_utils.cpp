// Image utilities. The arithmetic wraps as 32-bit words do and divides by the engine's one
// rule, so curves a script fills with any numbers give the bytes they always gave.
#include "render/image_utils.h"

#include <cstring>

#include "host/divide.h"
#include "platform/display/surface.h"
#include "script/command_api.h"

ImageUtilState ImageUtils;

// Nothing is set until the lock succeeds, so after a failure pixels stays null and slot_ stays -1.
// Callers must test pixels before they use at().
PixelAccess::PixelAccess(int32_t surface) {
  const int32_t slot = DXGLaliasSurf(surface);
  const Surface* s = DXGLsurf(slot);
  if (!s || s->bytesPerPixel != 4) return;
  uint8_t* p = DXGLlockSurf(slot, 1);
  if (!p) return;
  slot_ = slot;
  pixels = p;
  width = s->width;
  height = s->height;
  pitch = s->pitch;
}

// Unlocks the slot the constructor locked; slot_ is negative when there is no lock to give back.
PixelAccess::~PixelAccess() {
  if (slot_ >= 0) DXGLlockSurf(slot_, 0);
}

namespace {

// The area a thumbnail samples, and the finest reduction: one sample per pixel.
constexpr int32_t kSampleWidth = 800, kSampleHeight = 600;

// These three go through unsigned words because signed overflow is undefined in C++, while
// unsigned arithmetic wraps.
int32_t add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
int32_t sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
int32_t mul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }

// Two straight segments that meet at the pivot p. With 128, 0, 105, 255, an input of 128 gives 0 +
// 105 * 128 / 128 = 105, and 255 gives 105 + 150 * 127 / 127 = 255. A pivot of 255 keeps byte
// inputs in the first segment, away from the zero divisor 255 - p.
int32_t curve(const int32_t* curves, int k, int32_t v) {
  const int32_t p = curves[4 * k], lo = curves[4 * k + 1], mid = curves[4 * k + 2], hi = curves[4 * k + 3];
  if (p > 0 && v <= p) return add(lo, HOSTdivide(mul(sub(mid, lo), v), p));
  return add(mid, HOSTdivide(mul(sub(hi, mid), sub(v, p)), sub(255, p)));
}

// Strength 51 with out 200 and input 100 gives (10200 + 20400) / 255 = 120. The result is cut to
// its low byte, not clamped.
uint8_t mix(int32_t strength, int32_t out, int32_t input) {
  return uint8_t(HOSTdivide(add(mul(strength, out), mul(sub(255, strength), input)), 255));
}

// Each curve maps a byte to itself, so mode 1 with these gives plain grey.
const int32_t kStraight[FILTER_CURVE_WORDS] = {255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255};
// Meant for mode 1, where the first curve feeds red: grey 128 becomes red 128, green 105, blue 90.
const int32_t kSepia[FILTER_CURVE_WORDS] = {255, 0, 255, 255, 128, 0, 105, 255, 128, 0, 90, 255};

}  // namespace

// The buffer must hold w * h * 3 bytes. Each return of 0 comes before the first write, so a failed
// call keeps the old picture.
int PIXmakeThumbnail(uint8_t* buffer, int32_t surface, int32_t w, int32_t h, int32_t sx, int32_t sy) {
  if (!buffer || w <= 0 || w >= kSampleWidth || h <= 0 || sx <= 0 || sy <= 0 || surface < 0) return 0;
  const int64_t columns = int64_t(w) * sx, rows = int64_t(h) * sy;
  // More samples than pixels would only read the same pixels again, for ever longer.
  if (columns > kSampleWidth || rows > kSampleHeight) return 0;
  const PixelAccess px(surface);
  if (!px.pixels) return 0;
  const int32_t C = int32_t(columns), R = int32_t(rows);
  // Whole steps plus a carried remainder spread the samples evenly without fractions. For 224
  // columns the step is 3 and the remainder 128; the error starts at 112, so x runs 0, 4, 7, 11.
  const int32_t colStep = kSampleWidth / C, colRem = kSampleWidth % C;
  const int32_t rowStep = kSampleHeight / R, rowRem = kSampleHeight % R;
  int32_t colErr = C / 2, rowErr = R / 2, y = 0;
  // A sum reaches at most 800 * 600 * 255, which fits 32 bits.
  uint32_t acc[kSampleWidth * 3];
  std::memset(acc, 0, sizeof acc);
  const uint32_t samples = uint32_t(sx) * uint32_t(sy);
  for (int32_t j = 0; j < R; ++j) {
    int32_t x = 0;
    for (int32_t k = 0; k < C; ++k) {
      if (x < px.width && y < px.height) {
        const uint8_t* p = px.at(x, y);
        uint32_t* a = acc + (k / sx) * 3;
        a[0] += p[0];
        a[1] += p[1];
        a[2] += p[2];
      }
      x += colStep;
      colErr += colRem;
      if (colErr >= C) {
        ++x;
        colErr -= C;
      }
    }
    y += rowStep;
    rowErr += rowRem;
    if (rowErr >= R) {
      ++y;
      rowErr -= R;
    }
    // An output row is complete after sy sample rows: with sy 2, j = 1 writes row 0 and j = 3
    // writes row 1.
    if ((j + 1) % sy != 0) continue;
    uint8_t* out = buffer + int64_t(j / sy) * w * 3;
    // Divides by the full sample count even where samples fell outside the surface, which darkens
    // the edge.
    for (int32_t i = 0; i < w * 3; ++i) out[i] = uint8_t(acc[i] / samples);
    std::memset(acc, 0, sizeof acc);
  }
  return 1;
}

// Returns 1 even when the surface gives no pixels.
int PIXpasteRgb(int32_t surface, int32_t x, int32_t y, const uint8_t* data, int32_t width, int32_t height) {
  if (!data) return 0;
  const PixelAccess px(surface);
  if (!px.pixels) return 1;
  for (int32_t r = 0; r < height; ++r) {
    // 64-bit positions keep a large script offset from wrapping back into the surface.
    const int64_t ty = int64_t(y) + r;
    if (ty < 0) continue;
    if (ty >= px.height) break;
    const uint8_t* in = data + int64_t(r) * width * 3;
    for (int32_t c = 0; c < width; ++c) {
      const int64_t tx = int64_t(x) + c;
      if (tx < 0) continue;
      if (tx >= px.width) break;
      std::memcpy(px.at(int32_t(tx), int32_t(ty)), in + int64_t(c) * 3, 3);
    }
  }
  return 1;
}

int PIXcolourFilter(int32_t destination, int32_t source, int32_t strength, int32_t mode, const int32_t* curves) {
  if (!curves) curves = kStraight;
  const int32_t dstSlot = DXGLaliasSurf(destination), srcSlot = DXGLaliasSurf(source);
  if (!DXGLsurf(dstSlot) || !DXGLsurf(srcSlot)) return 0;
  {
    const PixelAccess d(dstSlot);
    const PixelAccess s(srcSlot);
    if (!d.pixels || !s.pixels) return 0;
    const int32_t w = d.width < s.width ? d.width : s.width;
    const int32_t h = d.height < s.height ? d.height : s.height;
    // Other modes write nothing, but are noted all the same.
    const bool writes = mode == 0 || mode == 1;
    for (int32_t y = 0; writes && y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* in = s.at(x, y);
        uint8_t* out = d.at(x, y);
        // All three channels are read before any is written, since in and out may be the same
        // pixel.
        const int32_t b = in[0], g = in[1], r = in[2];
        if (mode == 0) {
          out[0] = mix(strength, curve(curves, 0, b), b);
          out[1] = mix(strength, curve(curves, 1, g), g);
          out[2] = mix(strength, curve(curves, 2, r), r);
        } else {
          const int32_t grey = (b + g + r) / 3;
          out[2] = mix(strength, curve(curves, 0, grey), grey);
          out[1] = mix(strength, curve(curves, 1, grey), grey);
          out[0] = mix(strength, curve(curves, 2, grey), grey);
        }
      }
    }
  }
  // A filter in place is a step the page state must replay after loading the picture.
  if (dstSlot == srcSlot) {
    // Noted after the block above has released both locks. Each curve packs into one word, first
    // value lowest: 128, 0, 105, 255 becomes 0xFF690080.
    SurfOpRecord rec{{0, 0, uint32_t(add(strength, mul(mode, 256))), 0, 0, 0}};
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 4; ++i) rec.Words[3 + k] |= (uint32_t(curves[4 * k + i]) & 0xFF) << (8 * i);
    DXGLnoteSurfOp(dstSlot, rec, 0xFFFFFFFFu);
  }
  return 1;
}

void PIXcmdScrSnap(ArgCursor* cursor) {
  int32_t op = -1, surface = -1, x = 0, y = 0;
  SCRreadArgs(cursor, op, surface, x, y);
  if (SCRreplayGuard()) return;
  ImageUtilState& u = ImageUtils;
  switch (op) {
    // Only the number is kept here; no pixels are read.
    case 0: u.ThumbnailSource = surface; return;
    case 16: PIXmakeThumbnail(u.PageThumbnail, surface, THUMB_WIDTH, THUMB_HEIGHT, 2, 2); return;
    case 17: PIXmakeThumbnail(u.PreviewThumbnail, surface, THUMB_WIDTH, THUMB_HEIGHT, 2, 2); return;
    case 32: PIXpasteRgb(surface, x, y, u.PageThumbnail, THUMB_WIDTH, THUMB_HEIGHT); return;
    case 33: PIXpasteRgb(surface, x, y, u.PreviewThumbnail, THUMB_WIDTH, THUMB_HEIGHT); return;
    default: return;
  }
}

void PIXcmdColFilter(ArgCursor* cursor) {
  int32_t destination = -1, source = -1, strength = 0, mode = 0;
  int32_t curves[FILTER_CURVE_WORDS] = {};
  SCRreadArgs(cursor, destination, source, strength, mode);
  // The curves are read for every mode, even those that use a preset instead.
  for (int32_t& v : curves) SCRreadArgs(cursor, v);
  if (SCRreplayGuard()) return;
  // Modes 1 and 17 are tested before the mask, which would turn 17 into 1 and lose the preset.
  // Script curves reach the grey mode through a number such as 33, since 33 & 15 = 1.
  if (mode == 1) PIXcolourFilter(destination, source, strength, 1, kStraight);
  else if (mode == 17) PIXcolourFilter(destination, source, strength, 1, kSepia);
  else PIXcolourFilter(destination, source, strength, int32_t(uint32_t(mode) & 15u), curves);
}
