// Movies in a whole run: the picture the run captures at given ticks, the sound it records,
// the end of a movie, an archive member through its temporary copy, and MovieS's checks.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/pictures.h"
#include "support/process.h"
#include "support/test_folder.h"
#include "tools/movie_writer.h"

namespace {

const std::string Tool = TARVOSE_TOOL_PATH;

class MovieRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(game.path("Movie"));
    std::filesystem::create_directories(game.path("tmp"));
    ASSERT_TRUE(TOOLwriteMovieClip(game.path("Movie/clip.mpg").string(), MovieClipParams{}));
    std::filesystem::create_directories(game.path("in"));
    std::filesystem::copy_file(game.path("Movie/clip.mpg"), game.path("in/inarc.mpg"));
    ASSERT_EQ(TESTrun(Tool + " fpk pack " + game.path("KZR_AD1.fpk").string() + " --prefix Movie/ " +
                      game.path("in/inarc.mpg").string()),
              0);
    // The movie starts once the game's frame is on the screen; slot 1 gets no numbers after the name (all 0).
    game.writeText("Script/_system.gks", R"(:start
SMake 2, 800, 600
SFillR 2, 0, 0, -1, -1, 0xFF305070
CMake 0, 2, 0, 0, 800, 600, 0, 0, 0, -10
CShow 0, 1
Wait 70
MovieS 0, 0, "clip", 5, 100, 50, -1, -1, 1, 0
MovieS 0, 1, "clip"
MovieS 0, 2, "inarc", 0, 0, 0, -1, -1, 0x20000, 0
MovieS 0, 3, "inarc", 0, 0, 0, -1, -1, 0, 0
MovieS 0, 9, "clip", 5, 0, 0, -1, -1, 1, 0
:loop
MovieS 128, 0, "", 100
MovieS 129, 0, "", 101
MovieS 128, 9, "", 102
MovieS 128, 0, "", 5000
MovieS 128, 0, "", -1
MovieS 128, 1, "", 103
MovieS 128, 2, "", 104
MovieS 128, 3, "", 105
Wait 1
Jump "loop"
)");
    const ProcessResult c = TESTcapture(Tool + " compile --dir " + game.str(), TEST_BOTH);
    ASSERT_EQ(c.status, 0) << c.out;
  }
  ProcessResult run(int ticks, const std::string& extra) {
    return TESTcapture("TMPDIR=" + game.path("tmp").string() + " " + Tool + " run " + game.str() + " --ticks " +
                           std::to_string(ticks) + " --registers 100-105 " + extra,
                       TEST_BOTH);
  }
  TestFolder game{"movie"};
};

// The first frame runs ticks 1 to 63 (62 of them the start's input swallow), each later frame
// one tick 16 ms on; the movie starts in tick 71, and its picture k shows from 40 k ms on.
int expectedFrame(int ticks) { return (ticks - 71) * 16 / 40; }

TEST_F(MovieRun, TheCapturedFrameShowsThePictureOfItsTick) {
  for (int ticks : {80, 90, 111}) {
    const std::string png = game.path("f" + std::to_string(ticks) + ".png").string();
    const ProcessResult r = run(ticks, "--frame " + png);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("R100=1"), std::string::npos) << r.out;
    fixtures::RgbaPicture f;
    ASSERT_TRUE(fixtures::readPng(png, f));
    ASSERT_EQ(f.width, 800u);
    // The picture at its own size at (100, 50), over the game's frame.
    EXPECT_EQ(TOOLreadMovieBars(f.at(100, 50), 800 * 4, 160, 128), expectedFrame(ticks)) << ticks;
    const uint8_t* lower = f.at(180, 50 + 100);
    EXPECT_NEAR(lower[0], 0x20, 12);
    EXPECT_NEAR(lower[1], 0x60, 12);
    EXPECT_NEAR(lower[2], 0xC0, 12);
    const uint8_t* outside = f.at(400, 400);
    EXPECT_EQ(std::vector<int>(outside, outside + 3), (std::vector<int>{0x30, 0x50, 0x70}));
  }
}

TEST_F(MovieRun, RunsAreTheSameEveryTimeAndRecordTheSound) {
  const std::string a = game.path("a.png").string(), b = game.path("b.png").string();
  const std::string wa = game.path("a.wav").string(), wb = game.path("b.wav").string();
  ASSERT_EQ(run(100, "--frame " + a + " --audio " + wa).status, 0);
  ASSERT_EQ(run(100, "--frame " + b + " --audio " + wb).status, 0);
  EXPECT_EQ(TESTreadFile(a), TESTreadFile(b));
  const std::vector<uint8_t> wav = TESTreadFile(wa);
  EXPECT_EQ(wav, TESTreadFile(wb));
  // The tone plays from the movie's start: the last 400 ms of the recording carry it.
  ASSERT_GT(wav.size(), 44u + 4 * 17640u);
  double power = 0;
  for (size_t i = wav.size() - 4 * 17640; i + 1 < wav.size(); i += 2) {
    const int16_t s = static_cast<int16_t>(wav[i] | (wav[i + 1] << 8));
    power += double(s) * s;
  }
  EXPECT_GT(std::sqrt(power / (2 * 17640)), 2000);
}

TEST_F(MovieRun, AnEndedMovieGivesTheScreenBackToTheGame) {
  const std::string png = game.path("end.png").string();
  const ProcessResult r = run(150, "--frame " + png);  // 1.26 s after the start
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("R100=0"), std::string::npos) << r.out;
  fixtures::RgbaPicture f;
  ASSERT_TRUE(fixtures::readPng(png, f));
  const uint8_t* at = f.at(150, 80);
  EXPECT_EQ(std::vector<int>(at, at + 3), (std::vector<int>{0x30, 0x50, 0x70}));
}

TEST_F(MovieRun, ArchiveMembersPlayOnlyThroughATemporaryCopyThatIsRemoved) {
  const ProcessResult r = run(80, "");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("R104=1"), std::string::npos) << r.out;  // copied out and played
  EXPECT_NE(r.out.find("R105=0"), std::string::npos) << r.out;  // no copy: nothing plays
  EXPECT_NE(r.out.find("movie: movie \"Movie\\inarc.MPG\" cannot be played"), std::string::npos) << r.out;
  EXPECT_TRUE(std::filesystem::is_empty(game.path("tmp")));
}

TEST_F(MovieRun, OperandsNotGivenReadAsZeroAndBadSlotsAndRegistersAreRefused) {
  const ProcessResult r = run(80, "");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("R101=0"), std::string::npos) << r.out;  // slot 0 does not loop
  EXPECT_NE(r.out.find("R102=0"), std::string::npos) << r.out;  // slot 9 has nothing to tell
  EXPECT_NE(r.out.find("R103=1"), std::string::npos) << r.out;  // slot 1 plays unseen
}

}  // namespace
