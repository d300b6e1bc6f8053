// The frame step's own cost: one frame of one tick and one of eight, around services that
// do nothing, so what is measured is the step's bookkeeping.
#include <benchmark/benchmark.h>

#include "script/engine_flags.h"
#include "shell/app.h"
#include "shell/frame.h"

namespace {

void BM_FrameStep(benchmark::State& state) {
  App.reset();
  Frame.reset();
  Engine.ProcessingEnabled = 1;
  Frame.InputSwallowRequest = 0;
  const int32_t ticks = static_cast<int32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(APPframe(ticks));
  state.SetItemsProcessed(state.iterations() * ticks);
}
BENCHMARK(BM_FrameStep)->Arg(1)->Arg(8);

void BM_CatchUpRule(benchmark::State& state) {
  Frame.reset();
  uint32_t now = 0;
  for (auto _ : state) {
    now += 17;
    benchmark::DoNotOptimize(APPframeTicks(now));
  }
}
BENCHMARK(BM_CatchUpRule);

}  // namespace
