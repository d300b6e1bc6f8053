// Movie slots on generated clips under the virtual clock: ends and loops, ids, push and pop,
// the sound's master and balance, sources, the compositor's suspension, failed loads.
#include "sound/movie.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>

#include "host/clock.h"
#include "platform/display/display.h"
#include "platform/files/paths.h"
#include "sound/mixer.h"
#include "sound/movie_request.h"
#include "sound/sound.h"
#include "platform_files/fixture.h"
#include "support/diag_capture.h"
#include "support/script_image.h"
#include "support/test_folder.h"
#include "tools/movie_writer.h"

namespace {

class MovieSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TOOLwriteMovieClip(game.path("clip.mpg").string(), MovieClipParams{}));  // 1 s, 160 x 128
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
  // The power of each side over the next 100 ms of the mix.
  static void mixPower(double& left, double& right) {
    std::vector<int16_t> out(2 * 4410);
    MIXrender(out.data(), 4410, false, nullptr);
    left = right = 0;
    for (size_t i = 0; i < out.size(); i += 2) {
      left += double(out[i]) * out[i];
      right += double(out[i + 1]) * out[i + 1];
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

TEST_F(MovieSlots, ALoopingMoviesSoundRunsOnAcrossTheRewind) {
  MOVload(0, "music", 0, 0, 0, -1, -1, 1, 1);
  std::vector<int16_t> mix;
  for (int f = 0; f < 100; ++f) {  // 1.6 s: one rewind
    frames(1);
    std::vector<int16_t> out(2 * 706);
    const int n = f % 5 == 4 ? 706 : 705;  // 705.6 frames a tick
    MIXrender(out.data(), n, false, nullptr);
    mix.insert(mix.end(), out.begin(), out.begin() + 2 * n);
  }
  // The longest quiet stretch after the start: the codec's own padding at the rewind at most.
  size_t longest = 0, run = 0;
  for (size_t i = 2 * 4410; i < mix.size(); i += 2) {
    run = std::abs(mix[i]) < 64 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  EXPECT_LT(longest, size_t(1100)) << longest;  // 25 ms
  EXPECT_EQ(MOVslot(0)->playing, 1);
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
  double left = 0, right = 0;
  mixPower(left, right);
  ASSERT_GT(std::sqrt(right / 4410), 3000);
  EXPECT_NEAR(std::sqrt(left / right), std::pow(10.0, -5000 / 2000.0), 0.001);
  // Any other movie follows the music master, here at 100 on both sides.
  MOVrelease(0);
  MOVload(0, "music", 0, 0, 0, -1, -1, 1, 0);
  frames(10);
  mixPower(left, right);
  EXPECT_NEAR(left, right, right * 1e-6);
  // A new load into a built slot is judged by its own name, not the one it replaces.
  MOVload(0, "efclip", 0, 0, 0, -1, -1, 1, 0);
  EXPECT_STREQ(MOVslot(0)->requestNames[0], "Movie\\efclip.MPG");
  frames(10);
  mixPower(left, right);
  EXPECT_LT(left, right * 1e-4);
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

// The movie inputs of the mixer, by the decibel law worked by hand: -600 is 10^-0.3 =
// 0.501187, a balance of 2000 takes the left side 20 dB further down.
TEST(MixerMovieInputs, QueueGainBalanceRunningAndUnderrun) {
  MIXreset();
  const std::vector<int16_t> frames = {10000, 10000, -20000, 4000, 0, 0, 30000, -30000};
  EXPECT_EQ(MIXqueueMovie(3, frames.data(), 4), 4);
  EXPECT_EQ(MIXmovieQueued(3), 4);
  std::vector<int16_t> out(12, 7);
  MIXrender(out.data(), 2, false, nullptr);
  EXPECT_EQ(out[0], 0);  // not running yet: silence, the queue kept
  EXPECT_EQ(MIXmovieQueued(3), 4);
  MIXsetMovieRunning(3, true);
  MIXsetMovieGain(3, -600, 2000);
  MIXrender(out.data(), 6, false, nullptr);
  EXPECT_EQ(std::vector<int16_t>(out.begin(), out.end()),
            (std::vector<int16_t>{501, 5012, -1002, 2005, 0, 0, 1504, -15036, 0, 0, 0, 0}));
  EXPECT_EQ(MIXmovieQueued(3), 0);  // ran dry: silence follows
  // Two inputs add; the queue takes at most two seconds.
  MIXsetMovieGain(3, 0, 0);
  MIXsetMovieRunning(4, true);
  MIXqueueMovie(3, frames.data(), 1);
  MIXqueueMovie(4, frames.data() + 2, 1);
  MIXrender(out.data(), 1, false, nullptr);
  EXPECT_EQ(out[0], -10000);
  EXPECT_EQ(out[1], 14000);
  std::vector<int16_t> big(2 * (MIX_MOVIE_QUEUE + 10), 1);
  EXPECT_EQ(MIXqueueMovie(5, big.data(), MIX_MOVIE_QUEUE + 10), MIX_MOVIE_QUEUE);
  MIXclearMovie(5);
  EXPECT_EQ(MIXmovieQueued(5), 0);
  EXPECT_EQ(MIXqueueMovie(MIX_MOVIE_INPUTS, frames.data(), 1), 0);
}

// Archive members through their temporary copies, in a temporary folder of the test's own.
class MovieCopies : public MovieSlots {
 protected:
  void SetUp() override {
    MovieSlots::SetUp();
    const char* old = std::getenv("TMPDIR");
    oldTmp = old ? old : "";
    hadTmp = old != nullptr;
    std::filesystem::create_directories(game.path("tmp"));
    setenv("TMPDIR", game.path("tmp").c_str(), 1);
    game.write("KZR_AD1.fpk", buildFpk({{"inarc.mpg", TESTreadFile(game.path("clip.mpg"))}}, "Movie\\"));
    ASSERT_GT(FPKopen("KZR_AD1.fpk", 0), 0);
  }
  void TearDown() override {
    MOVshutdown();
    if (hadTmp) setenv("TMPDIR", oldTmp.c_str(), 1);
    else unsetenv("TMPDIR");
  }
  std::vector<std::string> copies() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(game.path("tmp"))) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string oldTmp;
  bool hadTmp = false;
};

TEST_F(MovieCopies, EachCopyIsANewPrivateFileWithTheMembersExtensionGoneAtShutdown) {
  // The member is found as "Movie\\inarc.MPG"; an existing name is never taken over.
  game.writeText("tmp/KZR1.MPG", "someone else's");
  ASSERT_EQ(MOVload(0, "inarc", 0, 0, 0, -1, -1, MOV_REQ_TEMPFILE | 1, 0), 1);
  ASSERT_EQ(MOVload(1, "inarc", 0, 0, 0, -1, -1, MOV_REQ_TEMPFILE | 1, 0), 1);
  EXPECT_EQ(MOVslot(0)->playing, 1);
  EXPECT_EQ(MOVslot(1)->playing, 1);
  EXPECT_EQ(copies(), (std::vector<std::string>{"KZR1.MPG", "KZR2.MPG", "KZR3.MPG"}));
  struct stat st;
  ASSERT_EQ(stat(game.path("tmp/KZR2.MPG").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(MOVslot(0)->sourceFlags[0], MOV_SRC_TEMPFILE);
  MOVshutdown();
  EXPECT_EQ(copies(), (std::vector<std::string>{"KZR1.MPG"}));
  EXPECT_EQ(TESTreadFile(game.path("tmp/KZR1.MPG")), bytesOf("someone else's"));
}

TEST_F(MovieCopies, APushedSlotKeepsItsCopyUntilTheLastOwnerLetsGo) {
  MOVload(0, "inarc", 0, 0, 0, -1, -1, MOV_REQ_TEMPFILE | 1, 0);
  ASSERT_EQ(copies().size(), 1u);
  MOVpushState();
  MOVrelease(0);  // the live slot goes; the pushed copy still owns the file
  EXPECT_EQ(copies().size(), 1u);
  MOVpopState();
  EXPECT_EQ(MOVslot(0)->playing, 1);  // rebuilt from the copy
  EXPECT_EQ(copies().size(), 1u);
  MOVrelease(0);
  EXPECT_TRUE(copies().empty());
}

TEST_F(MovieCopies, WithoutTheCopyAMemberIsNotPlayedAndSaysSo) {
  DiagCapture diag;
  for (int32_t flags : {1, MOV_REQ_MEMORY | 1}) {
    EXPECT_EQ(MOVload(0, "inarc", 0, 0, 0, -1, -1, flags, 0), 1);
    EXPECT_EQ(MOVslot(0)->playing, 0);
  }
  EXPECT_TRUE(copies().empty());
  ASSERT_FALSE(diag.lines.empty());
  EXPECT_NE(diag.lines[0].find("inarc"), std::string::npos);
}

// MovieS from a compiled script: each sub-command reaches its slot operation.
class MovieCommand : public MovieSlots {
 protected:
  void SetUp() override {
    MovieSlots::SetUp();
    TESTstartScripts();
  }
  void run(std::initializer_list<ImageOperand> operands, bool replay = false) {
    ImageWriter w;
    w.stmt("MovieS", operands);
    TESTrunMain(w, replay);
  }
};

TEST_F(MovieCommand, SubCommandsReachTheSlots) {
  run({Int(0), Int(2), Str("music"), Int(4), Int(10), Int(20), Int(-1), Int(-1), Int(1), Int(1)});
  const MovieSlot* s = MOVslot(2);
  EXPECT_EQ(s->playing, 1);
  EXPECT_EQ(s->loop, 1);
  EXPECT_EQ(s->id, 4);
  EXPECT_EQ(s->x, 10);
  run({Int(129), Int(2), Str(""), Int(300)});
  EXPECT_EQ(REGget(300), 1);
  run({Int(2), Int(2), Str(""), Int(6), Int(1), Int(2), Int(3), Int(4), Int(0)});
  EXPECT_EQ(s->id, 6);
  EXPECT_EQ(s->h, 4);
  EXPECT_EQ(s->visible, 0);
  run({Int(3), Int(2), Str(""), Int(0)});
  EXPECT_EQ(s->loop, 0);
  run({Int(4), Int(2), Str(""), Int(1)});
  run({Int(130), Int(2), Str(""), Int(301)});
  EXPECT_EQ(REGget(301), 1);
  run({Int(1), Int(2), Str("")});
  EXPECT_EQ(s->built, 0);
  run({Int(128), Int(2), Str(""), Int(302)});
  EXPECT_EQ(REGget(302), 0);
  // 16 twice: the first builds unplayed, the second adds with alpha 1 / seventh; 32 plays.
  run({Int(16), Int(3), Str("music"), Int(0), Int(0), Int(0), Int(160), Int(128), Int(1), Int(0)});
  EXPECT_EQ(MOVslot(3)->built, 1);
  EXPECT_EQ(MOVslot(3)->playing, 0);
  run({Int(16), Int(3), Str("music"), Int(0), Int(80), Int(64), Int(80), Int(64), Int(0), Int(4)});
  run({Int(16), Int(3), Str("music"), Int(0), Int(0), Int(0), Int(80), Int(64), Int(0), Int(0)});
  ASSERT_EQ(MOVslot(3)->sourceCount, 3);
  EXPECT_FLOAT_EQ(MOVslot(3)->alphas[1], 0.25f);
  EXPECT_FLOAT_EQ(MOVslot(3)->alphas[2], 1.0f);  // a seventh number of 0 divides nothing
  run({Int(32), Int(3), Str("")});
  EXPECT_EQ(MOVslot(3)->playing, 1);
  run({Int(1), Int(-1), Str("")});
  EXPECT_EQ(MOVanyPlaying(), 0);
}

TEST_F(MovieCommand, OutOfRangeSlotsAndRegistersAndReplayChangeNothing) {
  Registers.RegisterFile[10] = 77;
  run({Int(0), Int(8), Str("music"), Int(0), Int(0), Int(0), Int(-1), Int(-1), Int(1), Int(0)});
  run({Int(0), Int(-2), Str("music"), Int(0), Int(0), Int(0), Int(-1), Int(-1), Int(1), Int(0)});
  EXPECT_EQ(MOVanyPlaying(), 0);
  run({Int(0), Int(0), Str("music")}, true);  // a replayed page plays nothing
  EXPECT_EQ(MOVanyPlaying(), 0);
  run({Int(0), Int(0), Str("music")});  // operands not given are 0: invisible, no size
  EXPECT_EQ(MOVslot(0)->playing, 1);
  EXPECT_EQ(MOVslot(0)->visible, 0);
  for (int32_t reg : {-1, 5000, 1 << 30}) run({Int(128), Int(0), Str(""), Int(reg)});
  run({Int(128), Int(9), Str(""), Int(10)});
  EXPECT_EQ(REGget(10), 77);
}

}  // namespace
