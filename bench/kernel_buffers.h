// What the kernel benchmarks share: 800x600 of random pixels (the source as slot 1, the
// destination as slot 2, a mask or map as slot 3) through the kernels' resolver while a Buffers
// is current, the timing of calls, and the skip of a loop path the processor lacks.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <type_traits>
#include <vector>

#include "render/kernels/kernels.h"

namespace kbench {

constexpr int32_t kW = 800, kH = 600;

struct Buffers {
  std::vector<uint32_t> src, dst, mask;
  // alphaLo..alphaHi bound the source's alpha byte.
  Buffers(int alphaLo = 0, int alphaHi = 255)
      : src(size_t(kW) * kH), dst(size_t(kW) * kH), mask(size_t(kW) * kH) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> a(alphaLo, alphaHi);
    for (uint32_t& p : src) p = (rng() & 0x00FFFFFFu) | (uint32_t(a(rng)) << 24);
    for (uint32_t& p : dst) p = rng();
    for (uint32_t& p : mask) p = rng();
  }
};

inline Buffers* gBuf = nullptr;

inline bool benchResolver(int32_t slot, BlitSurface& out) {
  if (!gBuf || slot < 1 || slot > 3) return false;
  std::vector<uint32_t>& pixels = slot == 1 ? gBuf->src : slot == 2 ? gBuf->dst : gBuf->mask;
  out.pixels = reinterpret_cast<uint8_t*>(pixels.data());
  out.pitch = kW * 4;
  out.width = kW;
  out.height = kH;
  return true;
}

// Seconds per call over calls calls; a result is kept from the optimiser.
template <class F>
double secondsPerCall(F&& call, int32_t calls = 1) {
  const auto start = std::chrono::steady_clock::now();
  for (int32_t i = 0; i < calls; ++i) {
    if constexpr (std::is_void_v<decltype(call())>)
      call();
    else
      benchmark::DoNotOptimize(call());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / calls;
}

// Times kernel(rq) as the benchmark's loop under the current cell and sets x_plain: its time per
// call over that of the plain blit plainRq, measured in the same process.
inline void timeBesidePlain(benchmark::State& state, BlitKernel kernel, const BlitRequest& rq,
                            const BlitRequest& plainRq, const char* counter = "x_plain", int32_t plainCalls = 50) {
  const double plain = secondsPerCall([&] { return BLTdrawPlain(plainRq); }, plainCalls);
  double spent = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(kernel(rq));
    benchmark::ClobberMemory();
    spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters[counter] = state.iterations() ? spent / double(state.iterations()) / plain : 0;
}

// A draw of the whole 800x600 source onto the whole destination, clipped and bounded by it.
inline BlitRequest screenRequest(const int32_t* params) {
  static const Rect screen{0, 0, kW, kH};
  BlitRequest rq;
  rq.dstSurface = 2;
  rq.srcSurface = 1;
  rq.dstRect = screen;
  rq.srcRect = screen;
  rq.dstClip = &screen;
  rq.srcBounds = &screen;
  rq.effectParams = params;
  return rq;
}

// True (and the benchmark skipped) for the AVX2 loops on a processor without them.
inline bool pathMissing(benchmark::State& state, int32_t path) {
  if (path != BLT_PATH_AVX2 || BLTbestPath() == BLT_PATH_AVX2) return false;
  state.SkipWithError("no AVX2 here");
  return true;
}

}  // namespace kbench
