// tarvose-tool run --audio: the virtual device's output as a WAV file, 705.6 frames per tick.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/script_image.h"

namespace {

int run(const std::string& command) {
  const int st = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::vector<uint8_t> slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

uint32_t rd32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

TEST(ToolAudio, WritesEveryFrameTheMixerProduced) {
  const auto dir = std::filesystem::temp_directory_path() / ("tarvose-audio-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  TESTwriteIdleStartup(dir.string());
  for (int ticks : {1, 100, 333}) {
    const auto out = dir / ("out" + std::to_string(ticks) + ".wav");
    ASSERT_EQ(run(std::string(TARVOSE_TOOL_PATH) + " run " + dir.string() + " --ticks " + std::to_string(ticks) +
                  " --audio " + out.string()),
              0);
    const auto wav = slurp(out);
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(rd32(wav.data() + 24), 44100u);
    EXPECT_EQ(wav[22], 2);
    EXPECT_EQ(wav[34], 16);
    // floor(ticks x 705.6) frames of 4 bytes.
    const uint32_t frames = static_cast<uint32_t>(ticks * 7056 / 10);
    EXPECT_EQ(rd32(wav.data() + 40), frames * 4) << ticks;
    EXPECT_EQ(wav.size(), 44u + frames * 4) << ticks;
  }
  EXPECT_NE(run(std::string(TARVOSE_TOOL_PATH) + " run " + dir.string() + " --ticks 5 --audio"), 0);
  EXPECT_NE(run(std::string(TARVOSE_TOOL_PATH) + " run " + dir.string() + " --ticks 5 --audio /nonexistent/x.wav"), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
