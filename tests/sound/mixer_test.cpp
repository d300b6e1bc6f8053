// The mixer against values worked out by hand: decibel law, pan, formats, resampling, cursors,
// loops, loop regions and notifications.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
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

std::vector<int16_t> noise16(int n, uint32_t seed) {
  std::vector<int16_t> s(static_cast<size_t>(n));
  for (int16_t& v : s) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<int16_t>(static_cast<int>(seed >> 16) / 3 - 10922);
  }
  return s;
}

TEST_F(Mixer, ResamplingFollowsTheFilterDefinition) {
  const uint32_t rates[] = {22050, 11025, 8000, 32000, 48000, 96000, 44101, 30001};
  for (uint32_t rate : rates) {
    MIXreset();
    const auto in = noise16(600, rate);
    load16(1, rate, in);
    MIXplay(0, false);
    const int frames = static_cast<int>(600ull * 44100 / rate) + 40;
    const auto out = render(frames);
    const auto want = modelResample(std::vector<double>(in.begin(), in.end()), rate, frames);
    int worst = 0;
    // A one-shot play ends when its cursor reaches the end, the filter's tail with it.
    for (int k = 0; static_cast<uint64_t>(k) * rate / 44100 < 600; ++k) worst = std::max(worst, std::abs(out[2 * k] - want[k]));
    for (int k = static_cast<int>((600ull * 44100 + rate - 1) / rate); k < frames; ++k) EXPECT_EQ(out[2 * k], 0) << rate;
    EXPECT_LE(worst, 1) << rate;
  }
}

struct ResponseCase {
  uint32_t rate;
  double toneHz, probeHz;  // the tone played, the frequency measured in the output
  double minDb, maxDb;     // its level against the tone's
};

// Tones through the filter: the pass band flat, its edge falling, images and aliases gone.
TEST_F(Mixer, FrequencyResponse) {
  const ResponseCase cases[] = {
      {11025, 500, 500, -0.05, 0.05},      {11025, 3000, 3000, -0.1, 0.1},
      {11025, 11025 - 500, 11025 - 500, -200, -70},  // the first image of 500 Hz
      {11025, 11025 + 3000, 11025 + 3000, -200, -60},
      {11025, 4500, 4500, -0.3, 0.05},     {11025, 4500, 11025 - 4500, -200, -80},  // near the top
      {11025, 5000, 5000, -5, -2.5},       {11025, 5000, 11025 - 5000, -200, -80},  // the edge
      {22050, 1000, 1000, -0.05, 0.05},    {22050, 22050 - 1000, 22050 - 1000, -200, -70},
      {22050, 8000, 8000, -0.2, 0.1},
      {48000, 1000, 1000, -0.05, 0.05},    {48000, 23500, 44100 - 23500, -200, -60},  // alias
  };
  constexpr int kOut = 44100;
  for (const ResponseCase& c : cases) {
    MIXreset();
    const int n = static_cast<int>(c.rate) + 200;
    std::vector<int16_t> tone(static_cast<size_t>(n));
    const double src = c.toneHz < c.rate / 2.0 ? c.toneHz : c.toneHz - c.rate;  // the tone in the source's band
    for (int i = 0; i < n; ++i) tone[i] = static_cast<int16_t>(std::lround(10000 * std::sin(2 * M_PI * src * i / c.rate)));
    load16(1, c.rate, tone);
    MIXplay(0, false);
    const auto out = render(kOut);
    // One Hann-windowed DFT bin at the probe frequency over the middle half second.
    double re = 0, im = 0, wsum = 0;
    const int from = kOut / 4, len = kOut / 2;
    for (int i = 0; i < len; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / len);
      const double a = 2 * M_PI * c.probeHz * (from + i) / kOut;
      re += w * out[2 * (from + i)] * std::cos(a);
      im += w * out[2 * (from + i)] * std::sin(a);
      wsum += w;
    }
    const double level = 2 * std::sqrt(re * re + im * im) / wsum;
    const double db = 20 * std::log10(std::max(level, 1e-9) / 10000);
    EXPECT_GE(db, c.minDb) << c.rate << " " << c.toneHz << " at " << c.probeHz << ": " << db;
    EXPECT_LE(db, c.maxDb) << c.rate << " " << c.toneHz << " at " << c.probeHz << ": " << db;
  }
}

struct SeamCase {
  const char* what;
  uint32_t rate;
  int channels;
  int32_t loopStart, loopEnd;  // a loop region, or 0, 0 for the whole buffer looping
  int setAfter;                // output frames played before the region is set
};

// A looped buffer sounds exactly as the same frames laid out one after another: the filter
// reads ahead across the loop's jump, and positions stay on the source's frames.
TEST_F(Mixer, LoopSeamsAreSampleExact) {
  const SeamCase cases[] = {
      {"whole buffer at 22050", 22050, 1, 0, 0, 0},   {"whole buffer at 11025, stereo", 11025, 2, 0, 0, 0},
      {"region at 22050", 22050, 1, 100, 357, 0},     {"region at 32000, stereo", 32000, 2, 3, 40, 0},
      {"region at 48000", 48000, 1, 250, 500, 0},     {"region at 11025", 11025, 1, 0, 9, 0},
      // set while playing, 5 frames before its end: the frames read ahead are read again
      {"region set late at 22050", 22050, 1, 100, 357, 704},
      {"region set late at 48000, stereo", 48000, 2, 250, 500, 450},
  };
  constexpr int kFrames = 600, kPasses = 5;
  for (const SeamCase& c : cases) {
    const auto in = noise16(kFrames * c.channels, c.rate + c.loopEnd);
    const bool region = c.loopEnd > 0;
    std::vector<int16_t> unrolled(in.begin(), in.begin() + (region ? c.loopEnd : kFrames) * c.channels);
    const int32_t from = region ? c.loopStart : 0, to = region ? c.loopEnd : kFrames;
    for (int p = 1; p < kPasses; ++p) unrolled.insert(unrolled.end(), in.begin() + from * c.channels, in.begin() + to * c.channels);
    const int frames = static_cast<int>(static_cast<uint64_t>(unrolled.size() / c.channels) * 44100 / c.rate) - 60;

    MIXreset();
    load16(c.channels, c.rate, unrolled);
    MIXplay(0, false);
    const auto straight = render(frames);

    MIXreset();
    load16(c.channels, c.rate, in);
    SoundEvent jumped;
    if (region && !c.setAfter) MIXsetLoopRegion(0, c.loopStart, c.loopEnd, &jumped);
    MIXplay(0, !region);
    render(c.setAfter);  // what sounded before the region was set read ahead without it
    if (c.setAfter) MIXsetLoopRegion(0, c.loopStart, c.loopEnd, &jumped);
    const auto looped = render(frames - c.setAfter);
    EXPECT_EQ(looped, std::vector<int16_t>(straight.begin() + 2 * c.setAfter, straight.end())) << c.what;
    uint32_t play = 0;
    MIXgetCursor(0, &play, nullptr);
    const uint64_t played = static_cast<uint64_t>(frames) * c.rate / 44100;
    const uint64_t want = played < static_cast<uint64_t>(to) ? played : from + (played - to) % (to - from);
    EXPECT_EQ(play, want) << c.what;
  }
}

// Frames already played may be overwritten at once, as a stream's freed block is: the output
// does not change.
TEST_F(Mixer, ResamplerKeepsItsOwnHistory) {
  const auto in = noise16(2000, 5);
  load16(1, 22050, in);
  MIXplay(0, false);
  const auto whole = render(3000);
  MIXreset();
  load16(1, 22050, in);
  MIXplay(0, false);
  auto part = render(1000);
  const std::vector<int16_t> garbage(400, 32000);
  const auto bytes = pcm16(garbage);
  MIXwrite(0, 0, bytes.data(), static_cast<uint32_t>(bytes.size()));  // frames 0-399, played
  const auto rest = render(2000);
  part.insert(part.end(), rest.begin(), rest.end());
  EXPECT_EQ(part, whole);
  // Frames written just ahead of the cursor are the ones that sound from then on.
  MIXreset();
  load16(1, 22050, std::vector<int16_t>(2000, 0));
  MIXplay(0, false);
  render(1000);  // the cursor at 500
  MIXwrite(0, 1002, pcm16(std::vector<int16_t>(in.begin() + 501, in.end())).data(), 2 * 1499);
  const auto late = render(2000);
  std::vector<int16_t> ahead(in);
  std::fill(ahead.begin(), ahead.begin() + 501, 0);
  MIXreset();
  load16(1, 22050, ahead);
  MIXplay(0, false);
  const auto straight = render(3000);
  EXPECT_EQ(late, std::vector<int16_t>(straight.begin() + 2000, straight.end()));

  // Setting the cursor starts afresh: the output is that of a play started there.
  MIXreset();
  load16(1, 22050, in);
  MIXplay(0, false);
  render(1000);
  MIXsetCursor(0, 0);
  EXPECT_EQ(render(3000), whole);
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
