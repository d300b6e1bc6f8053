// 800x600 of random pixels for the kernel benchmarks: the source as slot 1 and the destination
// as slot 2 through the kernels' resolver while a Buffers is current.
#pragma once
#include <cstdint>
#include <random>
#include <vector>

#include "render/kernels/kernels.h"

namespace kbench {

constexpr int32_t kW = 800, kH = 600;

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

}  // namespace kbench
