// The sample game as a player meets it: music from the start, a sound on a key press.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

int run(const std::string& command) {
  const int st = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::vector<int16_t> samples(const fs::path& wav) {
  std::ifstream f(wav, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
  std::vector<int16_t> s;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2)
    s.push_back(static_cast<int16_t>(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
  return s;
}

TEST(SampleGame, PlaysMusicAndASoundOnTheDecideKey) {
  const fs::path dir = fs::temp_directory_path() / ("tarvose-sample-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "in.txt") << "# Return after the start-up swallow\n80 key Return down\n82 key Return up\n";
  const std::string base = std::string(TARVOSE_TOOL_PATH) + " run " + TARVOSE_SAMPLE_DIR + " --ticks 120 --audio ";
  ASSERT_EQ(run(base + (dir / "quiet.wav").string()), 0);
  ASSERT_EQ(run(base + (dir / "pressed.wav").string() + " --input " + (dir / "in.txt").string()), 0);
  const std::vector<int16_t> quiet = samples(dir / "quiet.wav"), pressed = samples(dir / "pressed.wav");
  fs::remove_all(dir);
  ASSERT_EQ(quiet.size(), pressed.size());
  ASSERT_FALSE(quiet.empty());

  // The music is there from the first tick.
  bool music = false;
  for (size_t i = 0; i < 705 * 2 * 10 && !music; ++i) music = quiet[i] != 0;
  EXPECT_TRUE(music);
  // The runs agree until the tick of the press, and differ once the sound starts.
  size_t first = quiet.size();
  for (size_t i = 0; i < quiet.size(); ++i)
    if (quiet[i] != pressed[i]) {
      first = i;
      break;
    }
  const size_t frame = first / 2;  // stereo samples
  EXPECT_GE(frame, static_cast<size_t>(79 * 7056 / 10));
  EXPECT_LE(frame, static_cast<size_t>(82 * 7056 / 10));
}

}  // namespace
