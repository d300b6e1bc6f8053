// tarvose-tool run: the engine headless on a virtual clock, for reproducible runs.
#include <charconv>
#include <cstdio>
#include <vector>

#include "shell/app.h"
#include "shell/frame.h"
#include "sound/dsl.h"
#include "tools/tool.h"

namespace {

bool parseCount(std::string_view text, int64_t& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && end == text.data() + text.size() && out > 0;
}

void put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

// 44100 Hz, 16-bit, stereo, as the mixer produced it.
bool writeWav(const std::string& path, const std::vector<int16_t>& samples) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> v = {'R', 'I', 'F', 'F'};
  put32(v, 36 + dataBytes);
  v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(v, 16);
  put16(v, 1);
  put16(v, 2);
  put32(v, 44100);
  put32(v, 44100 * 4);
  put16(v, 4);
  put16(v, 16);
  v.insert(v.end(), {'d', 'a', 't', 'a'});
  put32(v, dataBytes);
  for (int16_t s : samples) put16(v, static_cast<uint16_t>(s));
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(v.data(), 1, v.size(), f) == v.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int TOOLrun(std::span<const std::string_view> args) {
  AppOptions options;
  options.singleInstance = false;  // tests run the engine side by side
  options.headless = true;
  options.virtualClock = true;
  bool haveDir = false, haveTicks = false;
  std::string audioPath;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (a == "--ticks") {
      if (i + 1 >= args.size() || !parseCount(args[i + 1], options.tickLimit))
        return TOOLfail("--ticks needs a positive count");
      haveTicks = true;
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
  if (!haveDir || !haveTicks) return TOOLfail("usage: tarvose-tool run GAME_DIR --ticks N [--audio FILE.wav]");

  // No audio device: the frame loop pulls the mixer, so positions are the same on every run.
  DSLsetVirtualDevice(true);
  DSLsetRecording(!audioPath.empty());
  const int32_t code = WinMain(options);
  if (!audioPath.empty() && !writeWav(audioPath, DSLrecordedOutput()))
    return TOOLfail("cannot write " + audioPath);
  std::printf("ticks %lld frames %lld exit 0x%04X\n", static_cast<long long>(Frame.TicksRun),
              static_cast<long long>(Frame.FramesRendered), static_cast<unsigned>(code));
  return 0;
}
