// The benchmarks' entry: the engine set up once, as the runtime does before it starts.
#include <benchmark/benchmark.h>

#include "engine/engine.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ENGsetUp();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
