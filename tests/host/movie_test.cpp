// The movie decoder on generated clips: pictures at given times, sound, end, seek, damage,
// and files that try to make the demuxer read another file.
#include "host/movie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "support/test_folder.h"
#include "tools/movie_writer.h"

namespace {

class HostMovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clip = folder.path("clip.mpg").string();
    ASSERT_TRUE(TOOLwriteMovieClip(clip, MovieClipParams{}));  // 25 frames at 25 a second, 1 s of tone
  }
  int shownFrame(HostMovie& m) {
    std::vector<uint8_t> px(160 * 128 * 4);
    if (!m.picture(px.data(), 160 * 4, 160, 128)) return -1;
    return TOOLreadMovieBars(px.data(), 160 * 4, 160, 128);
  }
  TestFolder folder{"movie"};
  std::string clip;
};

TEST_F(HostMovieTest, ShowsTheFrameOfEachTime) {
  std::string why;
  auto m = HostMovie::open(clip, &why);
  ASSERT_TRUE(m) << why;
  EXPECT_TRUE(m->hasVideo());
  EXPECT_TRUE(m->hasAudio());
  EXPECT_EQ(m->width(), 160);
  EXPECT_EQ(m->height(), 128);
  // Frame k starts at 40 k ms and shows until the next one starts.
  const struct {
    int64_t ms;
    int frame;
  } cases[] = {{0, 0}, {39, 0}, {40, 1}, {41, 1}, {100, 2}, {480, 12}, {999, 24}, {5000, 24}};
  for (const auto& c : cases) {
    m->advance(c.ms, c.ms * 441 / 10);
    EXPECT_EQ(shownFrame(*m), c.frame) << c.ms << " ms";
  }
  EXPECT_FALSE(m->ended(999));
  EXPECT_TRUE(m->ended(5000));
}

TEST_F(HostMovieTest, PictureColoursAndScaling) {
  auto m = HostMovie::open(clip, nullptr);
  ASSERT_TRUE(m);
  m->advance(0, 0);
  std::vector<uint8_t> px(320 * 256 * 4);
  ASSERT_TRUE(m->picture(px.data(), 320 * 4, 320, 256));
  EXPECT_EQ(TOOLreadMovieBars(px.data(), 320 * 4, 320, 256), 0);
  const uint8_t* lower = px.data() + (size_t(200) * 320 + 160) * 4;  // B, G, R, A
  EXPECT_NEAR(lower[2], 0x20, 12);
  EXPECT_NEAR(lower[1], 0x60, 12);
  EXPECT_NEAR(lower[0], 0xC0, 12);
  EXPECT_EQ(lower[3], 255);
}

TEST_F(HostMovieTest, SoundIsTheToneAtTheMixRate) {
  auto m = HostMovie::open(clip, nullptr);
  ASSERT_TRUE(m);
  m->advance(0, 22050);
  std::vector<int16_t> s;
  m->takeAudio(s);
  ASSERT_GE(s.size(), size_t(2 * 22050));
  // A 440 Hz tone: about 2 x 440 sign changes a second on each side, the sides equal.
  int crossings = 0;
  double power = 0;
  for (size_t i = 2 * 4410; i + 2 < 2 * 22050; i += 2) {
    crossings += (s[i] < 0) != (s[i + 2] < 0);
    power += double(s[i]) * s[i];
    EXPECT_EQ(s[i], s[i + 1]);
  }
  EXPECT_NEAR(crossings, 2 * 440 * 0.4, 8);
  EXPECT_GT(std::sqrt(power / (22050 - 4410)), 4000);
}

TEST_F(HostMovieTest, SeekShowsTheFrameOfTheTime) {
  auto m = HostMovie::open(clip, nullptr);
  ASSERT_TRUE(m);
  m->advance(900, 0);
  ASSERT_TRUE(m->seek(500));
  m->advance(500, 0);
  EXPECT_EQ(shownFrame(*m), 12);
  ASSERT_TRUE(m->seek(0));
  m->advance(0, 0);
  EXPECT_EQ(shownFrame(*m), 0);
  EXPECT_FALSE(m->ended(0));
}

TEST_F(HostMovieTest, TruncatedFilePlaysWhatItHoldsAndEnds) {
  const std::vector<uint8_t> whole = TESTreadFile(clip);
  for (size_t keep : {whole.size() / 2, size_t(3000), size_t(100), size_t(0)}) {
    folder.write("cut.mpg", std::vector<uint8_t>(whole.begin(), whole.begin() + keep));
    auto m = HostMovie::open(folder.path("cut.mpg").string(), nullptr);
    if (!m) continue;  // too little left to be a movie: refused, never a crash
    for (int64_t ms = 0; ms <= 2000 && !m->ended(ms); ms += 16) m->advance(ms, (ms + 120) * 441 / 10);
    EXPECT_TRUE(m->ended(2000)) << keep;
  }
}

TEST_F(HostMovieTest, DamagedBytesNeverHangOrCrash) {
  const std::vector<uint8_t> whole = TESTreadFile(clip);
  // Each damage at a few places: one byte flipped, a run zeroed, a run of 0xFF (start codes
  // and lengths gone wrong), a copy of the header in the middle.
  for (size_t at : {size_t(4), size_t(40), whole.size() / 3, whole.size() / 2, whole.size() - 30})
    for (int kind = 0; kind < 4; ++kind) {
      std::vector<uint8_t> bad = whole;
      const size_t run = std::min<size_t>(512, bad.size() - at);
      if (kind == 0) bad[at] ^= 0x5A;
      if (kind == 1) std::fill(bad.begin() + at, bad.begin() + at + run, 0);
      if (kind == 2) std::fill(bad.begin() + at, bad.begin() + at + run, 0xFF);
      if (kind == 3) std::copy(whole.begin(), whole.begin() + run, bad.begin() + at);
      folder.write("bad.mpg", bad);
      auto m = HostMovie::open(folder.path("bad.mpg").string(), nullptr);
      if (!m) continue;
      std::vector<uint8_t> px(64 * 64 * 4);
      int64_t ms = 0;
      for (; ms <= 3000 && !m->ended(ms); ms += 16) {
        m->advance(ms, (ms + 120) * 441 / 10);
        m->picture(px.data(), 64 * 4, 64, 64);
      }
      EXPECT_LE(ms, 3000) << "damage " << kind << " at " << at;
    }
}

TEST_F(HostMovieTest, FilesNamingOtherFilesAreNotFollowed) {
  // A playlist and a concatenation list naming the good clip, each under a movie's name.
  folder.writeText("list.mpg", "ffconcat version 1.0\nfile 'clip.mpg'\n");
  folder.writeText("play.mpg", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nclip.mpg\n#EXT-X-ENDLIST\n");
  folder.writeText("sdp.mpg", "v=0\nc=IN IP4 127.0.0.1\nm=video 5004 RTP/AVP 32\n");
  for (const char* name : {"list.mpg", "play.mpg", "sdp.mpg"}) {
    std::string why;
    EXPECT_FALSE(HostMovie::open(folder.path(name).string(), &why)) << name;
    EXPECT_FALSE(why.empty());
  }
  // Protocol and concatenation names are no file names.
  for (const std::string& name : std::vector<std::string>{"concat:" + clip + "|" + clip, "file:" + clip, "http://127.0.0.1:1/x.mpg"})
    EXPECT_FALSE(HostMovie::open(name, nullptr)) << name;
  EXPECT_FALSE(HostMovie::open(folder.str(), nullptr));  // a folder
}

TEST_F(HostMovieTest, SoundOnlyAndPicturesOnlyClips) {
  MovieClipParams quiet;
  quiet.toneHz = 0;
  MovieClipParams blind;
  blind.video = false;
  ASSERT_TRUE(TOOLwriteMovieClip(folder.path("quiet.mpg").string(), quiet));
  ASSERT_TRUE(TOOLwriteMovieClip(folder.path("blind.mpg").string(), blind));
  auto q = HostMovie::open(folder.path("quiet.mpg").string(), nullptr);
  auto b = HostMovie::open(folder.path("blind.mpg").string(), nullptr);
  ASSERT_TRUE(q && b);
  EXPECT_FALSE(q->hasAudio());
  EXPECT_FALSE(b->hasVideo());
  EXPECT_EQ(b->width(), 0);
  b->advance(500, 44100 / 2);
  EXPECT_FALSE(b->ended(500));
  b->advance(1200, 44100 * 2);
  EXPECT_TRUE(b->ended(1200));
}

}  // namespace
