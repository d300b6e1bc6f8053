// tarvose-tool run: the engine headless on a virtual clock, for reproducible runs.
#include <charconv>
#include <cstdio>

#include "gamestate/registers.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "tools/tool.h"

namespace {

bool parseCount(std::string_view text, int64_t& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && end == text.data() + text.size() && out > 0;
}

// "A-B" with 0 <= A <= B < 5000.
bool parseRange(std::string_view text, int32_t& first, int32_t& last) {
  const size_t dash = text.find('-', 1);
  if (dash == std::string_view::npos) return false;
  auto num = [](std::string_view t, int32_t& out) {
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return ec == std::errc{} && end == t.data() + t.size();
  };
  return num(text.substr(0, dash), first) && num(text.substr(dash + 1), last) && first >= 0 && first <= last &&
         last < REG_COUNT;
}

}  // namespace

int TOOLrun(std::span<const std::string_view> args) {
  AppOptions options;
  options.singleInstance = false;  // tests run the engine side by side
  options.headless = true;
  options.virtualClock = true;
  bool haveDir = false, haveTicks = false, haveRegisters = false;
  int32_t firstReg = 0, lastReg = -1;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--ticks") {
      if (i + 1 >= args.size() || !parseCount(args[i + 1], options.tickLimit))
        return TOOLfail("--ticks needs a positive count");
      haveTicks = true;
      ++i;
    } else if (a == "--registers") {
      if (i + 1 >= args.size() || !parseRange(args[i + 1], firstReg, lastReg))
        return TOOLfail("--registers needs a range A-B of register numbers");
      haveRegisters = true;
      ++i;
    } else if (!a.starts_with("--") && !haveDir) {
      options.gameDir = TOOLabsolutePath(a);
      haveDir = true;
    } else {
      return TOOLfail("run: unknown argument " + std::string(a));
    }
  }
  if (!haveDir || !haveTicks) return TOOLfail("usage: tarvose-tool run GAME_DIR --ticks N [--registers A-B]");

  const int32_t code = WinMain(options);
  std::printf("ticks %lld frames %lld exit 0x%04X\n", static_cast<long long>(Frame.TicksRun),
              static_cast<long long>(Frame.FramesRendered), static_cast<unsigned>(code));
  if (haveRegisters)
    for (int32_t r = firstReg; r <= lastReg; ++r) std::printf("R%d=%d\n", r, REGget(r));
  return 0;
}
