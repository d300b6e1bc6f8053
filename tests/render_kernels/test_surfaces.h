// Surfaces for the kernel tests: plain pixel buffers in numbered slots, seeded noise, hashes.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "render/kernels/kernels.h"

// Keeps up to eight pixel buffers in a global array and lets the kernels find them by slot number
// through testResolver. resetSurfaces comes first: it empties the slots, resets Kernels and
// installs the resolver. makeSurface then fills a slot, and making it again replaces its pixels.
struct TestSurface {
  std::vector<uint32_t> pixels;
  int32_t width = 0, height = 0, pitchPixels = 0;  // pitch may exceed the width
  bool present = false;
  // Rows are pitchPixels apart, so an x from width up to the pitch lands in the row's padding. The
  // position must lie within the buffer.
  uint32_t& at(int32_t x, int32_t y) { return pixels[size_t(y) * pitchPixels + x]; }
};

inline TestSurface gSurfaces[8];

inline bool testResolver(int32_t slot, BlitSurface& out) {
  if (slot < 0 || slot >= 8 || !gSurfaces[slot].present) return false;
  TestSurface& s = gSurfaces[slot];
  out.pixels = reinterpret_cast<uint8_t*>(s.pixels.data());
  // Pitch is handed over in bytes: 1300 pixels plus 3 of padding give 5212.
  out.pitch = s.pitchPixels * 4;
  out.width = s.width;
  out.height = s.height;
  return true;
}

inline void resetSurfaces() {
  for (TestSurface& s : gSurfaces) s = TestSurface{};
  Kernels.reset();
  BLTsetSurfaceResolver(testResolver);
}

inline TestSurface& makeSurface(int32_t slot, int32_t w, int32_t h, uint32_t fill = 0, int32_t extraPitch = 0) {
  TestSurface& s = gSurfaces[slot];
  s.width = w;
  s.height = h;
  s.pitchPixels = w + extraPitch;
  s.pixels.assign(size_t(s.pitchPixels) * h, fill);
  s.present = true;
  return s;
}

// Random pixels; alphaLo..alphaHi bound the alpha byte.
inline void fillNoise(TestSurface& s, uint32_t seed, int alphaLo = 0, int alphaHi = 255) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> a(alphaLo, alphaHi);
  for (uint32_t& p : s.pixels) p = (rng() & 0x00FFFFFFu) | (uint32_t(a(rng)) << 24);
}

inline uint64_t hashPixels(const std::vector<uint32_t>& v) {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t p : v)
    for (int i = 0; i < 4; ++i) {
      h ^= (p >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  return h;
}

// No channel is masked, so each must be 0 to 255 or it spills into the others.
inline uint32_t bgra(int b, int g, int r, int a) {
  return uint32_t(b) | (uint32_t(g) << 8) | (uint32_t(r) << 16) | (uint32_t(a) << 24);
}
