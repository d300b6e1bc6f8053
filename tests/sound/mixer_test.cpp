// The mixer against values worked out by hand: decibel law, pan, formats, resampling, cursors,
// loops, loop regions and notifications.
#include <gtest/gtest.h>

#include <vector>

#include "sound/mixer.h"
#include "sound/sync.h"
#include "tests/sound/sound_fixture.h"

namespace {

class Mixer : public ::testing::Test {
 protected:
  // A buffer on voice 0 holding the 16-bit samples given.
  void load16(int channels, uint32_t rate, const std::vector<int16_t>& samples, int voice = 0) {
    const auto bytes = pcm16(samples);
    ASSERT_EQ(MIXcreateBuffer(voice, WAVmakeFormat(channels, 16, rate), static_cast<uint32_t>(bytes.size())), 1);
    ASSERT_EQ(MIXwrite(voice, 0, bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
  }
  std::vector<int16_t> render(int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    EXPECT_EQ(MIXrender(out.data(), frames, false, nullptr), frames);
    return out;
  }
};

struct GainCase {
  int32_t volume, pan;
  int16_t left, right;
};

// 16000 x 10^(v/2000): -600 gives 16000 x 0.501187 = 8018.99; -1200 gives 4019.02.
TEST(MixerGain, DecibelLawAndPan) {
  const GainCase cases[] = {
      {0, 0, 16000, 16000},      {-600, 0, 8019, 8019},     {0, 600, 8019, 16000},
      {0, -1200, 16000, 4019},   {-600, 600, 4019, 8019},   {-10000, 0, 0, 0},
      {0, 10000, 0, 16000},      {0, -10000, 16000, 0},
  };
  for (const GainCase& c : cases) {
    MIXreset();
    const auto bytes = pcm16(std::vector<int16_t>(100, 16000));
    ASSERT_EQ(MIXcreateBuffer(0, WAVmakeFormat(1, 16, 44100), 200), 1);
    MIXwrite(0, 0, bytes.data(), 200);
    ASSERT_EQ(MIXsetVolume(0, c.volume), 1);
    ASSERT_EQ(MIXsetPan(0, c.pan), 1);
    MIXplay(0, true);
    int16_t out[20];
    MIXrender(out, 10, false, nullptr);
    EXPECT_EQ(out[10], c.left) << c.volume << " " << c.pan;
    EXPECT_EQ(out[11], c.right) << c.volume << " " << c.pan;
  }
  MIXreset();
}

TEST_F(Mixer, FormatsToStereo) {
  // 8-bit unsigned: (192 - 128) x 256 = 16384, (64 - 128) x 256 = -16384, to both sides.
  const uint8_t eight[] = {192, 64};
  ASSERT_EQ(MIXcreateBuffer(0, WAVmakeFormat(1, 8, 44100), 2), 1);
  MIXwrite(0, 0, eight, 2);
  MIXplay(0, false);
  auto out = render(2);
  EXPECT_EQ(out, (std::vector<int16_t>{16384, 16384, -16384, -16384}));

  MIXreset();
  load16(2, 44100, {1000, -2000});
  MIXplay(0, false);
  EXPECT_EQ(render(1), (std::vector<int16_t>{1000, -2000}));

  // Four channels: even ones left (100, 300 -> 200), odd ones right (200, 400 -> 300).
  MIXreset();
  load16(4, 44100, {100, 200, 300, 400});
  MIXplay(0, false);
  EXPECT_EQ(render(1), (std::vector<int16_t>{200, 300}));

  // Two voices add and clip.
  MIXreset();
  load16(1, 44100, {30000}, 0);
  load16(1, 44100, {10000}, 1);
  MIXplay(0, false);
  MIXplay(1, false);
  EXPECT_EQ(render(1), (std::vector<int16_t>{32767, 32767}));
}

struct DownmixCase {
  const char* layout;
  int channels;
  int bits;
  uint32_t ownMask;  // an extensible format's own mask; 0 keeps the wave format rule's
  std::vector<int> samples;
  int16_t left, right;
};

// Worked from the rules alone, k = 10^(-3/20) = 0.7079458: FL, BL, SL (and FLC) go left, FR,
// BR, SR (and FRC) right, FC, LFE (and BC) to both times k; then both sides are divided by the
// larger side's sum of shares, so that full scale everywhere gives full scale.
TEST_F(Mixer, DownmixBySpeakers) {
  const DownmixCase cases[] = {
      // (20000 + 6000k) / (1 + k) = 14196.98; (-10000 + 6000k) / (1 + k) = -3367.98
      {"3: FL FR FC", 3, 16, 0, {20000, -10000, 6000}, 14197, -3368},
      // the centre alone, to both sides: 10000k / (1 + k) = 4145.01
      {"3: FL FR FC", 3, 16, 0, {0, 0, 10000}, 4145, 4145},
      // 64 x 256 = 16384 on FL: 16384 / (1 + k) = 9592.81
      {"3: FL FR FC, 8 bits", 3, 8, 0, {192, 128, 128}, 9593, 0},
      // FL FR BL: the left side sums 2, the right 1: both halved
      {"3: FL FR BL, own mask", 3, 16, 0x13, {0, 4000, 10000}, 5000, 2000},
      // (100 + 300) / 2, (200 + 400) / 2
      {"4: FL FR BL BR", 4, 16, 0, {100, 200, 300, 400}, 200, 300},
      {"4: too few bits, the usual layout", 4, 16, 0x3, {100, 200, 300, 400}, 200, 300},
      // FL FR FC BC: (1000 + 4000k) / (1 + 2k) = 1586.07; 4000k / (1 + 2k) = 1172.15
      {"4: FL FR FC BC, own mask", 4, 16, 0x107, {1000, 0, 2000, 2000}, 1586, 1172},
      // 9000 / (2 + k) = 3323.55; 15000 / (2 + k) = 5539.25
      {"5: FL FR FC BL BR", 5, 16, 0, {0, 12000, 0, 9000, 3000}, 3324, 5539},
      // (8000 + 7000k) / (2 + 2k) = 3792.75; (7000k - 6000) / (2 + 2k) = -305.74
      {"6: FL FR FC LFE BL BR", 6, 16, 0, {8000, 0, 4000, 3000, 0, -6000}, 3793, -306},
      {"6: full scale", 6, 16, 0, {32767, 32767, 32767, 32767, 32767, 32767}, 32767, 32767},
      {"6: full scale", 6, 16, 0, {-32768, -32768, -32768, -32768, -32768, -32768}, -32768, -32768},
      // 10000k / (2 + 3k) = 1716.72; (10000 + 10000k) / (2 + 3k) = 4141.64
      {"7: FL FR FC LFE BC SL SR", 7, 16, 0, {0, 0, 0, 0, 10000, 0, 10000}, 1717, 4142},
      // (1000 + 7000k + 5000 + 7000) / (3 + 2k) = 4066.14; (2000 + 7000k + 6000 + 9000) / (3 + 2k) = 4971.96
      {"8: FL FR FC LFE BL BR FLC FRC", 8, 16, 0, {1000, 2000, 3000, 4000, 5000, 6000, 7000, 9000}, 4066, 4972},
  };
  for (const DownmixCase& c : cases) {
    MIXreset();
    WaveFormat f = WAVmakeFormat(c.channels, c.bits, 44100);
    if (c.ownMask) f.channelMask = c.ownMask;
    std::vector<uint8_t> frame;
    for (int s : c.samples) {
      frame.push_back(static_cast<uint8_t>(s & 0xFF));
      if (c.bits == 16) frame.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
    ASSERT_EQ(MIXcreateBuffer(0, f, static_cast<uint32_t>(frame.size())), 1) << c.layout;
    MIXwrite(0, 0, frame.data(), static_cast<uint32_t>(frame.size()));
    MIXplay(0, false);
    EXPECT_EQ(render(1), (std::vector<int16_t>{c.left, c.right})) << c.layout;
  }
}

TEST_F(Mixer, RefusesFormatsItCannotPlay) {
  WaveFormat f = WAVmakeFormat(1, 16, 44100);
  f.formatTag = 3;  // float
  EXPECT_EQ(MIXcreateBuffer(0, f, 100), 0);
  EXPECT_EQ(MIXcreateBuffer(0, WAVmakeFormat(1, 24, 44100), 99), 0);
  EXPECT_EQ(MIXcreateBuffer(0, WAVmakeFormat(9, 16, 44100), 180), 0);
  EXPECT_EQ(MIXcreateBuffer(0, WAVmakeFormat(2, 16, 0), 100), 0);
  EXPECT_EQ(MIXcreateBuffer(0, WAVmakeFormat(2, 16, 44100), 3), 0);  // no whole frame
  EXPECT_EQ(MIXcreateBuffer(0, WAVmakeFormat(6, 16, 48000), 120), 1);  // extensible PCM
  EXPECT_EQ(MIXhasBuffer(0), 1);
}

// A ramp of 1000 per frame: at 22050 Hz every other output frame lies halfway between two
// frames (500 per output frame); at 11025 Hz a quarter of the way (250 per frame).
TEST_F(Mixer, LinearResampling) {
  std::vector<int16_t> ramp(40);
  for (int i = 0; i < 40; ++i) ramp[i] = static_cast<int16_t>(1000 * i);
  for (uint32_t rate : {22050u, 11025u}) {
    MIXreset();
    load16(1, rate, ramp);
    MIXplay(0, false);
    auto out = render(16);
    const int step = rate == 22050 ? 500 : 250;
    for (int k = 0; k < 16; ++k) EXPECT_EQ(out[2 * k], step * k) << rate << " frame " << k;
  }
}

TEST_F(Mixer, PlayCursorCountsTheBuffersOwnFrames) {
  struct Case {
    uint32_t rate;
    int outFrames;
    uint32_t cursor;
  };
  // floor(N x rate / 44100)
  const Case cases[] = {{44100, 441, 441}, {22050, 441, 220}, {48000, 441, 480}, {11025, 1001, 250}, {8000, 44100, 8000}};
  for (const Case& c : cases) {
    MIXreset();
    ASSERT_EQ(MIXcreateBuffer(0, WAVmakeFormat(1, 16, c.rate), 200000), 1);
    MIXplay(0, false);
    render(c.outFrames);
    uint32_t play = 0;
    ASSERT_EQ(MIXgetCursor(0, &play, nullptr), 1);
    EXPECT_EQ(play, c.cursor) << c.rate;
  }
}

TEST_F(Mixer, LoopingWrapsAndOneShotStopsAtTheEnd) {
  load16(1, 44100, std::vector<int16_t>(1000, 5000));
  MIXplay(0, true);
  render(2500);
  uint32_t play = 0;
  int playing = 0;
  MIXgetCursor(0, &play, nullptr);
  MIXstatus(0, &playing);
  EXPECT_EQ(play, 500u);
  EXPECT_EQ(playing, 1);

  MIXsetCursor(0, 0);
  MIXplay(0, false);
  auto out = render(1500);
  EXPECT_EQ(out[2 * 999], 5000);
  EXPECT_EQ(out[2 * 1000], 0);
  MIXstatus(0, &playing);
  MIXgetCursor(0, &play, nullptr);
  EXPECT_EQ(playing, 0);
  EXPECT_EQ(play, 0u);
}

// The jump happens exactly when frame 4999 has played: output frame 5000 is frame 1000.
TEST_F(Mixer, LoopRegionJumpsExactlyAtItsEnd) {
  std::vector<int16_t> ramp(10000);
  for (int i = 0; i < 10000; ++i) ramp[i] = static_cast<int16_t>(i);
  load16(1, 44100, ramp);
  SoundEvent jumped;
  ASSERT_EQ(MIXsetLoopRegion(0, 1000, 5000, &jumped), 1);
  MIXplay(0, false);
  auto out = render(9001);
  EXPECT_EQ(out[2 * 4999], 4999);
  EXPECT_EQ(out[2 * 5000], 1000);
  EXPECT_EQ(out[2 * 9000], 1000);  // second jump after another 4000 frames
  EXPECT_TRUE(jumped.wait(0));
  EXPECT_FALSE(jumped.wait(0));  // auto-reset: two jumps, one wake

  // A region that cannot be a loop (start at or past end) is ignored.
  MIXsetCursor(0, 0);
  MIXsetLoopRegion(0, 5000, 5000, &jumped);
  out = render(6000);
  EXPECT_EQ(out[2 * 5999], 5999);
}

TEST_F(Mixer, NotificationStopsTheMixWhenAsked) {
  load16(1, 44100, std::vector<int16_t>(1000, 1));
  SoundEventGroup group;
  MixNotify n[2] = {{99, &group, 0}, {499, &group, 3}};
  ASSERT_EQ(MIXsetNotifications(0, n, 2), 1);
  MIXplay(0, true);
  int16_t out[2 * 1000];
  bool fired = false;
  EXPECT_EQ(MIXrender(out, 1000, true, &fired), 100);
  EXPECT_TRUE(fired);
  EXPECT_EQ(group.waitAny(0), 0);
  EXPECT_EQ(MIXrender(out, 1000, true, &fired), 400);
  EXPECT_EQ(group.waitAny(0), 3);
  EXPECT_EQ(MIXrender(out, 100, true, &fired), 100);
  EXPECT_FALSE(fired);
  // Positions past the buffer are refused.
  MixNotify bad{1000, &group, 0};
  EXPECT_EQ(MIXsetNotifications(0, &bad, 1), 0);
}

}  // namespace
