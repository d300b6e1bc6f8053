// Interpreter speed: statements per second over a run of register adds, and counting loops
// beside Lua 5.4 running the same loop, timed in turns within one process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "host/bytes.h"
#include "script/register_file.h"
#include "script/command_table.h"
#include "script/compiler.h"
#include "script/interpreter.h"
#include "script/slots.h"
#include "shell/app.h"

namespace {

// Builds a script image by hand, without the compiler. The header is 4 bytes of signature and nine
// 32-bit values, 40 bytes in all, hence the offset 40 at which the code begins. Each statement is
// five instructions of 8 bytes, so 1000 statements make 40,000 bytes of code.
std::vector<uint8_t> addImage(int statements) {
  std::vector<uint8_t> out = {'G', 'S', 'X', '1'};
  const uint32_t codeSize = static_cast<uint32_t>(statements) * 5 * 8;
  for (uint32_t v : {kCommandTableSignature, 40u, 0u, 40u, 0u, 40u, 0u, 40u, codeSize}) HOSTappendU32(out, v);
  // Appends one 8-byte instruction: a zero byte, the argument count, a 16-bit type and a 32-bit
  // value.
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
    // The three operands come first and the command after them, with its count of 3. Its number is
    // looked up by name, so the image follows the command table if that is reordered.
    ins(static_cast<uint16_t>(SCRfindCommand("RegCalc")), 3, 0);
    ins(3, 0, 0);  // ;
  }
  return out;
}

// Held at file level because serve, installed as the image reader, receives only a name and an
// output buffer.
std::vector<uint8_t> Image;

// Hands out a copy whatever name is asked for, so Image stays whole for a further read.
int serve(const char*, std::vector<uint8_t>& out) {
  out = Image;
  return 1;
}

// Image is filled and the reader installed before SCRstartMain asks for the script; the reader
// goes in after ScriptSlots.reset(), which could otherwise clear it.
void startScript(std::vector<uint8_t> image) {
  Image = std::move(image);
  Cells.reset();
  ScriptSlots.reset();
  Interp.reset();
  Registers.reset();
  ScriptSlots.ReadImage = serve;
  Engine.ProcessingEnabled = 1;
  SCRinit();
  SCRstartMain("bench.gks");
}

void stopScript() {
  ScriptSlots.reset();
  Cells.reset();
  Engine.ProcessingEnabled = 0;
}

void BM_RegisterAdds(benchmark::State& state) {
  const int statements = 1000;
  startScript(addImage(statements));
  for (auto _ : state) {
    // Rewinds the script, since the previous frame has run through to its end.
    SCRsetCellPc(*SCRcell(CELL_MAIN_SCRIPT), 0);
    benchmark::DoNotOptimize(SCRrunFrame());
  }
  state.counters["statements/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * statements, benchmark::Counter::kIsRate);
  stopScript();
}
BENCHMARK(BM_RegisterAdds);

constexpr int kPasses = 20000;

std::vector<uint8_t> compiled(const std::string& source) {
  std::vector<CompileError> errors;
  std::vector<uint8_t> image = SCRcompileSource(source.data(), source.size(), &errors);
  // A script that does not compile is a mistake in the benchmark itself, so it stops the whole
  // run.
  if (!errors.empty()) std::abort();
  return image;
}

// The yardstick: the same count kept in a table slot, as the script keeps it in a register.
const char* kLuaLoop =
    "local n = ...\n"
    "local r = {}\n"
    "r[100] = 0\n"
    "while r[100] < n do r[100] = r[100] + 1 end\n"
    "return r[100]\n";

// Runs the script's loop one frame at a time beside Lua's, and reports both rates and their ratio.
void countingLoop(benchmark::State& state, const std::string& source, int statementsPerPass) {
  startScript(compiled(source));
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  if (luaL_loadstring(L, kLuaLoop) != LUA_OK) std::abort();
  // luaL_ref takes the compiled chunk off the stack and keeps it in the registry, so each pass
  // fetches it without compiling again.
  const int chunk = luaL_ref(L, LUA_REGISTRYINDEX);

  using Clock = std::chrono::steady_clock;
  Clock::duration ours{}, lua{};
  for (auto _ : state) {
    // Both loops count in register 100 and must start from zero, and Loop keeps its progress in
    // the cell, so registers, position and loop state are all cleared before the clock starts.
    Registers.reset();
    Cell* main = SCRcell(CELL_MAIN_SCRIPT);
    SCRsetCellPc(*main, 0);
    main->loopCount = main->loopKey = 0;
    const Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(SCRrunFrame());
    const Clock::time_point t1 = Clock::now();
    lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
    lua_pushinteger(L, kPasses);
    lua_call(L, 1, 1);
    benchmark::DoNotOptimize(lua_tointeger(L, -1));
    // The call leaves one result; without the pop the Lua stack would grow on every iteration.
    lua_pop(L, 1);
    ours += t1 - t0;
    lua += Clock::now() - t1;
    // Guards the figures: a frame that ended early would otherwise look fast.
    if (REGget(100) != kPasses) state.SkipWithError("the script's loop did not count to the end");
  }
  const double passes = static_cast<double>(state.iterations()) * kPasses;
  const double oursRate = passes / std::chrono::duration<double>(ours).count();
  const double luaRate = passes / std::chrono::duration<double>(lua).count();
  state.counters["passes/s"] = oursRate;
  state.counters["statements/s"] = oursRate * statementsPerPass;
  state.counters["lua passes/s"] = luaRate;
  // Above 1 the script interpreter is ahead of Lua.
  state.counters["x lua"] = oursRate / luaRate;
  lua_close(L);
  stopScript();
}

void BM_CountingLoopIf2Jump(benchmark::State& state) {
  const std::string n = std::to_string(kPasses);
  // Tests at the top: each pass runs If2, the add and Jump, hence 3 statements.
  countingLoop(state, "@1 = 0\n:top\nIf2 @100 < " + n + "\n@100 = @100 + 1\nJump \"top\"\nEndIf\n", 3);
}
BENCHMARK(BM_CountingLoopIf2Jump);

void BM_CountingLoopLoop(benchmark::State& state) {
  const std::string n = std::to_string(kPasses);
  // Tests at the bottom: each pass runs the add and Loop, hence 2 statements.
  countingLoop(state, "@1 = 0\n:top\n@100 = @100 + 1\nLoop " + n + " \"top\"\n", 2);
}
BENCHMARK(BM_CountingLoopLoop);

}  // namespace
