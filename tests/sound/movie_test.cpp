// Movie slots on generated clips under the virtual clock: ends and loops, ids, push and pop,
// the sound's master and balance, sources, the compositor's suspension, failed loads.
#include "sound/movie.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/clock.h"
#include "platform/display/display.h"
#include "platform/files/paths.h"
#include "sound/mixer.h"
#include "sound/movie_request.h"
#include "sound/sound.h"
#include "support/diag_capture.h"
#include "support/test_folder.h"
#include "tools/movie_writer.h"

namespace {

class MovieSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TOOLwriteMovieClip(game.path("clip.mpg").string(), MovieClipSpec{}));  // 1 s, 160 x 128
    std::filesystem::create_directories(game.path("Movie"));
    std::filesystem::copy_file(game.path("clip.mpg"), game.path("Movie/efclip.mpg"));
    std::filesystem::copy_file(game.path("clip.mpg"), game.path("Movie/music.mpg"));
    FILsetFolders(game.str(), "");
    HOSTuseVirtualClock(1000);
    MOVinit();
  }
  // One frame period on the virtual clock, then the frame's poll.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      HOSTsleepMs(15);
      MOVpollEvents();
    }
  }
  TestFolder game{"movie"};
};

TEST_F(MovieSlots, AMovieThatEndsIsReleasedALoopingOneRewinds) {
  ASSERT_EQ(MOVload(0, "music", 7, 0, 0, -1, -1, 1, 0), 1);
  ASSERT_EQ(MOVload(1, "music", 8, 0, 0, -1, -1, 1, 1), 1);
  EXPECT_EQ(MOVslot(0)->playing, 1);
  frames(60);  // 960 ms: the last picture shows
  EXPECT_EQ(MOVslot(0)->built, 1);
  frames(10);
  EXPECT_EQ(MOVslot(0)->built, 0);
  EXPECT_EQ(MOVslot(0)->playing, 0);
  EXPECT_EQ(MOVslot(1)->built, 1);
  EXPECT_EQ(MOVslot(1)->playing, 1);
  EXPECT_LT(MOVposition(1), 200);  // back near the start
}

TEST_F(MovieSlots, FindByIdGivesTheLowestPlayingSlot) {
  MOVload(3, "music", 40, 0, 0, -1, -1, 1, 0);
  MOVload(5, "music", 40, 0, 0, -1, -1, 1, 0);
  EXPECT_EQ(MOVfindById(40), 3);
  MOVstop(3);
  EXPECT_EQ(MOVfindById(40), 5);
  EXPECT_EQ(MOVfindById(41), -1);
  EXPECT_EQ(MOVlockSlot(5), 1);
  EXPECT_EQ(MOVlockSlot(5), 0);  // not taken twice
  MOVunlockSlot(5);
  EXPECT_EQ(MOVlockSlot(6), 0);  // nothing built
}

TEST_F(MovieSlots, EffectMoviesUseTheEffectMasterWithItsBalance) {
  Sound.levels.seMaster[0] = 50;
  Sound.levels.seMaster[1] = 100;
  // Volume max(50 x 100 - 10000, 100 x 100 - 10000) = 0, balance 5000: the left side 50 dB down.
  MOVload(0, "efclip", 0, 0, 0, -1, -1, 1, 0);
  frames(10);
  std::vector<int16_t> out(2 * 4410);
  MIXrender(out.data(), 4410, false, nullptr);
  double left = 0, right = 0;
  for (size_t i = 0; i < out.size(); i += 2) {
    left += double(out[i]) * out[i];
    right += double(out[i + 1]) * out[i + 1];
  }
  ASSERT_GT(std::sqrt(right / 4410), 3000);
  EXPECT_NEAR(std::sqrt(left / right), std::pow(10.0, -5000 / 2000.0), 0.001);
  // Any other movie follows the music master, here at 100 on both sides.
  MOVrelease(0);
  MOVload(0, "music", 0, 0, 0, -1, -1, 1, 0);
  frames(10);
  MIXrender(out.data(), 4410, false, nullptr);
  left = right = 0;
  for (size_t i = 0; i < out.size(); i += 2) {
    left += double(out[i]) * out[i];
    right += double(out[i + 1]) * out[i + 1];
  }
  EXPECT_NEAR(left, right, right * 1e-6);
}

TEST_F(MovieSlots, FivePushesKeepFourLevelsAndPopRestoresPositionPauseAndSources) {
  MOVload(2, "music", 9, 10, 20, 200, 100, 1, 0);
  MOVloadSource(2, "efclip", 9, 100, 50, 100, 50, 0, 2, 0.5f);
  EXPECT_EQ(MOVslot(2)->sourceCount, 2);
  frames(20);
  const int64_t at = MOVposition(2);
  for (int i = 0; i < 5; ++i) MOVpushState();
  EXPECT_EQ(MOVstackDepth(), 4);
  EXPECT_EQ(MOVslot(2)->paused, 1);
  EXPECT_EQ(MOVslot(2)->savedPosition, at * 10000);
  frames(20);
  EXPECT_EQ(MOVposition(2), at);  // paused while pushed
  // The first pop restores the fourth level, which the first push had already paused.
  MOVpopState();
  EXPECT_EQ(MOVstackDepth(), 3);
  EXPECT_EQ(MOVslot(2)->paused, 1);
  for (int i = 0; i < 4; ++i) MOVpopState();
  EXPECT_EQ(MOVstackDepth(), 0);
  const MovieSlot* s = MOVslot(2);
  EXPECT_EQ(s->playing, 1);
  EXPECT_EQ(s->paused, 0);  // as it was at the first push
  EXPECT_EQ(s->pushed, 0);
  EXPECT_EQ(MOVposition(2), at);
  ASSERT_EQ(s->sourceCount, 2);
  EXPECT_FLOAT_EQ(s->outputRects[1][0], 0.5f);
  EXPECT_FLOAT_EQ(s->outputRects[1][1], 0.5f);
  EXPECT_FLOAT_EQ(s->outputRects[1][2], 1.0f);
  EXPECT_FLOAT_EQ(s->outputRects[1][3], 1.0f);
  EXPECT_FLOAT_EQ(s->alphas[1], 0.5f);
  EXPECT_EQ(s->x, 10);
  EXPECT_EQ(s->id, 9);
}

TEST_F(MovieSlots, PushOfAPlayingMovieIsRestoredRunning) {
  MOVload(0, "music", 0, 0, 0, -1, -1, 1, 0);
  frames(5);
  MOVpushState();
  MOVpopState();
  EXPECT_EQ(MOVslot(0)->paused, 0);
  const int64_t at = MOVposition(0);
  frames(5);
  EXPECT_EQ(MOVposition(0), at + 80);
}

TEST_F(MovieSlots, SourcesArePlacedOverTheShownSize) {
  DiagCapture diag;
  MOVloadSource(4, "music", 0, 0, 0, -1, -1, 0, 0, 1.0f);  // native 160 x 128
  EXPECT_EQ(MOVslot(4)->playing, 0);                       // built, not played
  MOVloadSource(4, "music", 0, 40, 32, 80, 64, 0, 0, 1.0f);
  const MovieSlot* s = MOVslot(4);
  ASSERT_EQ(s->sourceCount, 2);
  EXPECT_FLOAT_EQ(s->outputRects[1][0], 0.25f);
  EXPECT_FLOAT_EQ(s->outputRects[1][3], 0.75f);
  // A slot shown at no size has nowhere to put a source.
  MOVload(5, "music", 0, 0, 0, 0, 100, 1, 0);
  EXPECT_EQ(MOVaddSource(5, "Movie\\music.mpg", 0, 0, 0, 10, 10, 1.0f), 0);
  EXPECT_EQ(MOVslot(5)->sourceCount, 1);
  EXPECT_FALSE(diag.lines.empty());
}

TEST_F(MovieSlots, TheCompositorResumesOnlyWhenNoVisibleMovieIsLeft) {
  MOVload(0, "music", 0, 0, 0, -1, -1, 1, 0);
  MOVload(1, "music", 0, 0, 0, -1, -1, 1, 0);
  MOVload(2, "music", 0, 0, 0, -1, -1, 0, 0);  // not visible
  EXPECT_EQ(Display.CompositorSuspended, 1);
  MOVrelease(0);
  EXPECT_EQ(Display.CompositorSuspended, 1);
  MOVrelease(1);
  EXPECT_EQ(Display.CompositorSuspended, 0);
  EXPECT_EQ(MOVslot(2)->playing, 1);
}

TEST_F(MovieSlots, ALoadThatFailsIsReportedWithTheName) {
  DiagCapture diag;
  EXPECT_EQ(MOVload(0, "nothing", 0, 0, 0, -1, -1, 1, 0), 0);
  ASSERT_EQ(diag.lines.size(), 1u);
  EXPECT_NE(diag.lines[0].find("Movie Load Error:[nothing]"), std::string::npos);
  game.writeText("Movie/broken.mpg", "not a movie at all");
  EXPECT_EQ(MOVload(0, "broken", 0, 0, 0, -1, -1, 1, 0), 1);  // set up, but empty
  EXPECT_EQ(MOVslot(0)->playing, 0);
  EXPECT_EQ(MOVslot(0)->built, 0);
  ASSERT_EQ(diag.lines.size(), 2u);
  EXPECT_NE(diag.lines[1].find("broken"), std::string::npos);
  EXPECT_EQ(MOVload(8, "music", 0, 0, 0, -1, -1, 1, 0), 0);
  EXPECT_EQ(MOVload(-1, "music", 0, 0, 0, -1, -1, 1, 0), 0);
}

}  // namespace
