// The sample game's movie: the C key plays the build's clip over the game's frame, at twice
// its size, and the game's frame comes back when it ends.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/pictures.h"
#include "support/process.h"
#include "support/test_folder.h"
#include "tools/movie_writer.h"

namespace {

TEST(SampleMovie, TheCKeyPlaysTheClipOverTheGame) {
  TestFolder dir("sample-movie");
  std::ofstream(dir.path("c.txt")) << "70 key C down\n72 key C up\n";
  const std::string base = std::string(TARVOSE_TOOL_PATH) + " run " + TARVOSE_SAMPLE_DIR + " --input " +
                           dir.path("c.txt").string() + " --registers 110-110 --ticks ";
  // The run's register line and its last frame.
  auto frameAt = [&](int ticks, fixtures::RgbaPicture& f) {
    const std::string png = dir.path(std::to_string(ticks) + ".png").string();
    const ProcessResult r = TESTcapture(base + std::to_string(ticks) + " --frame " + png);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(fixtures::readPng(png, f));
    return r.out;
  };
  // Pressed before tick 70 runs, the movie starts in it: tick 130 is 960 ms on, picture 24.
  fixtures::RgbaPicture f;
  const std::string during = frameAt(130, f);
  EXPECT_NE(during.find("R110=1"), std::string::npos) << during;
  ASSERT_EQ(f.width, 800u);
  EXPECT_EQ(TOOLreadMovieBars(f.at(240, 180), 800 * 4, 320, 240), 24);
  EXPECT_NEAR(f.at(400, 380)[2], 0xC0, 12);  // the clip's lower half, blue
  // Three seconds later the clip has ended and the game draws its own frame again.
  fixtures::RgbaPicture g;
  const std::string after = frameAt(300, g);
  EXPECT_NE(after.find("R110=0"), std::string::npos) << after;
  ASSERT_EQ(g.width, 800u);
  EXPECT_NE(TOOLreadMovieBars(g.at(240, 180), 800 * 4, 320, 240), 24);
  EXPECT_GT(g.at(400, 380)[0], 0xC0);  // the sky's orange, not the clip's blue
}

}  // namespace
