// tarvose-tool run: the engine headless on a virtual clock, for reproducible runs.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gamestate/global_data.h"
#include "script/register_file.h"
#include "host/input.h"
#include "host/window.h"
#include "platform/display/surface.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/services.h"
#include "sound/dsl.h"
#include "tools/input_script.h"
#include "tools/png_file.h"
#include "tools/tool.h"
#include "tools/wav_writer.h"

namespace {

// Runs the engine without a window or audio device and reports its final state. The options are
// parsed first, then the hooks for timed input and for closing the display are installed, and only
// then does WinMain run the engine to its end. The input script fills a list that the hook before
// each tick consumes, while the close hook keeps the last picture in a shared buffer. After the
// run come the optional sound and picture files, then the counters, registers and flags on
// standard output.
std::vector<InputEvent> Timed;
size_t NextTimed = 0;

// Delivers the events due by this tick and stops at the first later one, so the list has to be in
// tick order. With events at 5, 5 and 9, tick 5 delivers two and the third waits. NextTimed keeps
// the place between calls, so no event is delivered twice.
void deliverTimedInput(int64_t tick) {
  while (NextTimed < Timed.size() && Timed[NextTimed].tick <= tick) TOOLdeliverInput(Timed[NextTimed++]);
}

// The whole text must be a number above zero: "12" passes, while "12x", "0" and an empty text
// fail.
bool parseCount(std::string_view text, int64_t& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && end == text.data() + text.size() && out > 0;
}

bool parseFlagNumber(std::string_view text, int64_t& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && end == text.data() + text.size() && out >= 0 && out < SAV_FLAG_COUNT;
}

// What the player sees after the last present: the primary surface as the present left it,
// copied once as the engine closes the display (shutdown releases the screen surfaces).
// Black until the first present.
std::vector<uint8_t> lastFrame;
int (*engineClose)() = nullptr;

// Stands in for the engine's close function and passes its result on. The copy has to come first,
// while the surface still exists. It goes row by row because the pitch may exceed the 3200 bytes
// of a packed row. A primary surface of another size, or without interface pixels, leaves the
// buffer as it was. lastFrame must already hold 800 x 600 x 4 bytes.
int keepAndClose() {
  const Surface* primary = DXGLsurf(SURF_PRIMARY);
  if (primary && primary->width == 800 && primary->height == 600 && primary->interface)
    for (int32_t y = 0; y < 600; ++y)
      std::memcpy(lastFrame.data() + size_t(y) * 800 * 4,
                  primary->interface + size_t(primary->pitch) * size_t(y), 800 * 4);
  return engineClose();
}

// "A-B" with 0 <= A <= B < 5000.
bool parseRange(std::string_view text, int32_t& first, int32_t& last) {
  // The search starts at the second character so that a leading minus is not taken for the
  // separator: "-3-7" splits into -3 and 7 and is then refused for its negative start, while
  // "10-20" gives 10 and 20.
  const size_t dash = text.find('-', 1);
  if (dash == std::string_view::npos) return false;
  auto num = [](std::string_view t, int32_t& out) {
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return ec == std::errc{} && end == t.data() + t.size();
  };
  return num(text.substr(0, dash), first) && num(text.substr(dash + 1), last) && first >= 0 && first <= last &&
         last < REG_COUNT;
}

// 44100 Hz, 16-bit, stereo, as the mixer produced it.
bool writeWav(const std::string& path, const std::vector<int16_t>& samples) {
  const std::vector<uint8_t> v = TOOLwavFile(samples, 2, 44100);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(v.data(), 1, v.size(), f) == v.size();
  // fclose is evaluated first so that the file is closed even after a short write.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int TOOLrun(std::span<const std::string_view> args) {
  AppOptions options;
  options.singleInstance = false;  // tests run the engine side by side
  options.headless = true;
  options.virtualClock = true;
  std::string inputFile;
  std::vector<int32_t> globalFlags;
  std::string framePath;
  bool haveDir = false, haveTicks = false, haveRegisters = false;
  int32_t firstReg = 0, lastReg = -1;
  std::string audioPath;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--ticks") {
      if (i + 1 >= args.size() || !parseCount(args[i + 1], options.tickLimit))
        return TOOLfail("--ticks needs a positive count");
      haveTicks = true;
      ++i;
    } else if (a == "--input") {
      if (i + 1 >= args.size()) return TOOLfail("--input needs a file");
      inputFile = TOOLabsolutePath(args[++i]);
    } else if (a == "--global-flag") {
      int64_t n = 0;
      if (i + 1 >= args.size() || !parseFlagNumber(args[i + 1], n))
        return TOOLfail("--global-flag needs a flag number 0 to 3199");
      globalFlags.push_back(static_cast<int32_t>(n));
      ++i;
    } else if (a == "--frame") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return TOOLfail("--frame needs a file name");
      framePath = TOOLabsolutePath(args[++i]);
    } else if (a == "--registers") {
      if (i + 1 >= args.size() || !parseRange(args[i + 1], firstReg, lastReg))
        return TOOLfail("--registers needs a range A-B of register numbers");
      haveRegisters = true;
      ++i;
    } else if (a == "--audio") {
      if (i + 1 >= args.size() || args[i + 1].empty()) return TOOLfail("--audio needs a file name");
      audioPath = TOOLabsolutePath(args[i + 1]);
      ++i;
    } else if (!a.starts_with("--") && !haveDir) {
      options.gameDir = TOOLabsolutePath(a);
      haveDir = true;
    } else {
      return TOOLfail("run: unknown argument " + std::string(a));
    }
  }
  if (!haveDir || !haveTicks)
    return TOOLfail(
        "usage: tarvose-tool run GAME_DIR --ticks N [--registers A-B] [--input FILE] [--frame FILE.png] "
        "[--audio FILE.wav] [--global-flag N]...");

  // The list and its position are file-level state, so both are reset before a script is read.
  Timed.clear();
  NextTimed = 0;
  if (!inputFile.empty()) {
    std::string error;
    if (!TOOLreadInputScript(inputFile, Timed, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
  }
  Frame.BeforeTick = deliverTimedInput;
  // No window manager gives a headless window the focus: it starts active, and start-up puts
  // the pointer at the screen's centre.
  HOSTinputMouseMove(0, 0);
  HOSTpostMessage(WM_ACTIVATEAPP, 1, 0);
  HOSTpostMessage(WM_ACTIVATE, 1, 0);

  if (!framePath.empty()) {
    lastFrame.assign(size_t(800) * 600 * 4, 0);
    // The original pointer is saved before it is replaced, since keepAndClose calls through it.
    engineClose = Services.DXGLclose;
    Services.DXGLclose = keepAndClose;
  }
  // No audio device: the frame loop pulls the mixer, so positions are the same on every run.
  DSLsetVirtualDevice(true);
  DSLsetRecording(!audioPath.empty());
  const int32_t code = WinMain(options);
  // Puts the engine's own close function back once the run is over.
  if (!framePath.empty()) Services.DXGLclose = engineClose;
  // An engine that never started made no picture and no sound to write.
  const bool started = code == EXIT_NORMAL;
  if (started && !audioPath.empty() && !writeWav(audioPath, DSLrecordedOutput()))
    return TOOLfail("cannot write " + audioPath);
  // Written as opaque, so the alpha bytes of the screen surface do not affect the picture.
  if (started && !framePath.empty() && !TOOLwritePng(framePath, lastFrame.data(), 800, 600, 800 * 4, true))
    return TOOLfail("run: cannot write " + framePath);
  std::printf("ticks %lld frames %lld exit 0x%04X\n", static_cast<long long>(Frame.TicksRun),
              static_cast<long long>(Frame.FramesRendered), static_cast<unsigned>(code));
  if (haveRegisters)
    for (int32_t r = firstReg; r <= lastReg; ++r) std::printf("R%d=%d\n", r, REGget(r));
  for (int32_t n : globalFlags) std::printf("global flag %d %d\n", n, SAVtestGlobalFlag(n));
  // 2 tells a run that did not end with EXIT_NORMAL from the 1 returned for an unreadable input
  // script.
  return started ? 0 : 2;
}
