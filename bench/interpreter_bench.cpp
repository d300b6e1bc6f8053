// Interpreter speed: statements per second over a run of register adds.
#include <benchmark/benchmark.h>

#include "host/bytes.h"
#include "script/register_file.h"
#include "script/command_table.h"
#include "script/interpreter.h"
#include "script/slots.h"
#include "shell/app.h"

namespace {

std::vector<uint8_t> addImage(int statements) {
  std::vector<uint8_t> out = {'G', 'S', 'X', '1'};
  const uint32_t codeSize = static_cast<uint32_t>(statements) * 5 * 8;
  for (uint32_t v : {kCommandTableSignature, 40u, 0u, 40u, 0u, 40u, 0u, 40u, codeSize}) HOSTappendU32(out, v);
  auto ins = [&](uint16_t type, int8_t argc, int32_t value) {
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(argc));
    HOSTappendU16(out, type);
    HOSTappendU32(out, static_cast<uint32_t>(value));
  };
  for (int i = 0; i < statements; ++i) {
    ins(0x8000, 0, 100);      // register 100
    ins(0x8000, 0, 1);        // plus the immediate 1
    ins(0x8000, 0, 0x30010);  // RegCalc add, immediate source
    ins(static_cast<uint16_t>(SCRfindCommand("RegCalc")), 3, 0);
    ins(3, 0, 0);  // ;
  }
  return out;
}

std::vector<uint8_t> Image;

int serve(const char*, std::vector<uint8_t>& out) {
  out = Image;
  return 1;
}

void BM_RegisterAdds(benchmark::State& state) {
  const int statements = 1000;
  Image = addImage(statements);
  Cells.reset();
  ScriptSlots.reset();
  Interp.reset();
  Registers.reset();
  ScriptSlots.ReadImage = serve;
  Engine.ProcessingEnabled = 1;
  SCRinit();
  SCRstartMain("bench.gks");
  for (auto _ : state) {
    SCRsetCellPc(*SCRcell(CELL_MAIN_SCRIPT), 0);
    benchmark::DoNotOptimize(SCRrunFrame());
  }
  state.counters["statements/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * statements, benchmark::Counter::kIsRate);
  ScriptSlots.reset();
  Cells.reset();
  Engine.ProcessingEnabled = 0;
}
BENCHMARK(BM_RegisterAdds);

}  // namespace
