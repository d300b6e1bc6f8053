// The benchmarks' surfaces: 800x600 of seeded random pixels in slot 1 (source) and slot 2
// (destination), reached through the kernels' resolver while a Buffers is installed in gBuf.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "render/kernels/kernels.h"

namespace bench {

constexpr int32_t kW = 800, kH = 600;

// alphaLo..alphaHi bound the source's alpha byte.
struct Buffers {
  std::vector<uint32_t> src, dst;
  Buffers(int alphaLo = 0, int alphaHi = 255) : src(size_t(kW) * kH), dst(size_t(kW) * kH) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> a(alphaLo, alphaHi);
    for (uint32_t& p : src) p = (rng() & 0x00FFFFFFu) | (uint32_t(a(rng)) << 24);
    for (uint32_t& p : dst) p = rng();
  }
};

inline Buffers* gBuf = nullptr;

inline bool benchResolver(int32_t slot, BlitSurface& out) {
  if (!gBuf || (slot != 1 && slot != 2)) return false;
  out.pixels = reinterpret_cast<uint8_t*>(slot == 1 ? gBuf->src.data() : gBuf->dst.data());
  out.pitch = kW * 4;
  out.width = kW;
  out.height = kH;
  return true;
}

}  // namespace bench
