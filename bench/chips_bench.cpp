// One chip tick of the falling-sprite preset in its steady state (some 700 particles moving,
// projected and faded), beside a plain pass over the same chip records: what the tick costs
// beyond reading and writing the table once, and its share of the 16 ms frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "engine/engine.h"
#include "platform/display/pattern.h"
#include "platform/display/surface.h"
#include "render/chip_commands.h"
#include "render/chips.h"

namespace {

void BM_ChipTickFallingSprites(benchmark::State& state) {
  ENGreset();
  DXGLcreateSurf(SURF_BACK, 800, 600, 0);
  DXGLcreateSurf(40, 32, 32, 0);
  const int32_t n = CHPalloc(0);
  CHPapplyPreset(*CHPchip(n), 0, 0, 1, 1500, 40, 98304);
  CHPresetCamera(*CHPchip(n));
  for (int i = 0; i < 500; ++i) CHPupdateAll();

  std::vector<ChipRecord> copy(CHIP_COUNT);
  std::vector<int32_t> used;
  using Clock = std::chrono::steady_clock;
  Clock::duration ours{}, plain{};
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(CHPupdateAll());
    const Clock::time_point t1 = Clock::now();
    // The yardstick: every record in use read out and written back once.
    used.clear();
    for (int32_t i = 1; i <= CHIP_COUNT; ++i)
      if (CHPchip(i)->owner > 0) {
        used.push_back(i);
        std::memcpy(&copy[used.size() - 1], CHPchip(i), sizeof(ChipRecord));
      }
    benchmark::ClobberMemory();
    for (size_t k = 0; k < used.size(); ++k) std::memcpy(CHPchip(used[k]), &copy[k], sizeof(ChipRecord));
    benchmark::ClobberMemory();
    ours += t1 - t0;
    plain += Clock::now() - t1;
  }
  const double tick = std::chrono::duration<double>(ours).count() / double(state.iterations());
  const double pass = std::chrono::duration<double>(plain).count() / double(state.iterations());
  state.counters["chips"] = double(Chips.ChipCount);
  state.counters["us/tick"] = tick * 1e6;
  state.counters["x plain pass"] = tick / pass;
  state.counters["% of frame"] = tick / 0.016 * 100.0;
  ENGreset();
}
BENCHMARK(BM_ChipTickFallingSprites);

}  // namespace
