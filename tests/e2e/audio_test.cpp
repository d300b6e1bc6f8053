// tarvose-tool run --audio: the virtual device's output as a WAV file, 705.6 frames per tick.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/script_image.h"

namespace {

// Runs the tool on an idle start-up script for several tick counts and checks the header fields
// and exact length of each WAV file, then that a missing or unusable output path makes the run
// fail.
TEST(ToolAudio, WritesEveryFrameTheMixerProduced) {
  TestFolder folder("audio");
  const std::filesystem::path& dir = folder.path();
  TESTwriteIdleStartup(dir.string());
  // 1 tick gives 705 of 705.6 frames and 333 give 234964 of 234964.8, so both show the rounding
  // down; 100 give exactly 70560.
  for (int ticks : {1, 100, 333}) {
    const auto out = dir / ("out" + std::to_string(ticks) + ".wav");
    ASSERT_EQ(TESTrun(std::string(TARVOSE_TOOL_PATH) + " run " + dir.string() + " --ticks " + std::to_string(ticks) +
                  " --audio " + out.string()),
              0);
    const auto wav = TESTreadFile(out);
    // Stops here on a short file, as the checks below read at fixed header offsets.
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(TESTget32(wav.data() + 24), 44100u);
    EXPECT_EQ(wav[22], 2);
    EXPECT_EQ(wav[34], 16);
    // floor(ticks x 705.6) frames of 4 bytes.
    const uint32_t frames = static_cast<uint32_t>(ticks * 7056 / 10);
    EXPECT_EQ(TESTget32(wav.data() + 40), frames * 4) << ticks;
    EXPECT_EQ(wav.size(), 44u + frames * 4) << ticks;
  }
  EXPECT_NE(TESTrun(std::string(TARVOSE_TOOL_PATH) + " run " + dir.string() + " --ticks 5 --audio"), 0);
  EXPECT_NE(TESTrun(std::string(TARVOSE_TOOL_PATH) + " run " + dir.string() + " --ticks 5 --audio /nonexistent/x.wav"), 0);
}

}  // namespace
