// The Ogg decoder and the stream channels, on Ogg files the encoder makes here.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sound/dsl.h"
#include "sound/mixer.h"
#include "sound/ogg_decoder.h"
#include "sound/ogg_stream.h"
#include "sound/stream_buffer.h"
#include "sound/sync.h"
#include "tests/sound/sound_fixture.h"
#include "tools/ogg_writer.h"

namespace {

// A sink that takes every block at once and keeps what it gets.
class RecordingSink : public StreamBufferBase {
 public:
  int open(int, const StreamFormat& f) override {
    std::lock_guard<std::mutex> g(m);
    ++opens;
    format = f;
    return 1;
  }
  int close() override {
    ++closes;
    return 1;
  }
  int write(const void* data, uint32_t length) override {
    std::lock_guard<std::mutex> g(m);
    ++writes;
    if (bytes.size() < limit) bytes.insert(bytes.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
    return 1;
  }
  int stop() override { return 1; }
  int pause() override { return 0; }
  int resume() override { return 0; }
  int setVolume(int32_t, int32_t) override { return 0; }
  int blockCount() override { return 8; }
  int32_t playPosition(int32_t) override { return 0; }
  int setTotalLength(int32_t frames) override {
    total = frames;
    return 1;
  }
  int setLoopFold(int32_t s, int32_t e) override {
    foldStart = s;
    foldEnd = e;
    return 1;
  }
  int setLoopRegion(int32_t, int32_t) override { return 1; }
  size_t size() {
    std::lock_guard<std::mutex> g(m);
    return bytes.size();
  }

  std::mutex m;
  std::vector<uint8_t> bytes;
  size_t limit = SIZE_MAX;
  StreamFormat format;
  std::atomic<int> opens{0}, closes{0}, writes{0};
  int32_t total = 0, foldStart = 0, foldEnd = 0;
};

std::atomic<int> g_ends{0};
int countEnds(int32_t event, int32_t, int32_t) {
  if (event == OGS_EVENT_END) g_ends.fetch_add(1);
  return 0;
}

class Ogg : public ::testing::Test {
 protected:
  MemoryFiles files;
  VirtualSound sound;
  void SetUp() override { g_ends = 0; }
  bool waitFor(const std::function<bool()>& p) {
    for (int i = 0; i < 4000 && !p(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return p();
  }
};

TEST_F(Ogg, LoopPointsAreClampedToTheStream) {
  files.add("t.ogg", makeOgg(30000));
  OggDecoder d;
  RecordingSink sink;
  ASSERT_EQ(d.open("t.ogg"), 1);
  EXPECT_EQ(d.open("t.ogg"), 0);
  EXPECT_EQ(d.totalSamples(), 30000);
  d.setSink(&sink);
  d.setLoopEnd(-1);
  EXPECT_EQ(d.loopEnd.load(), 30000);
  d.setLoopStart(40000);
  EXPECT_EQ(d.loopStart.load(), 30000);
  d.setLoopEnd(10000);  // a loop start at or past the end pulls the end up to it
  EXPECT_EQ(d.loopEnd.load(), 30000);
  d.setLoopStart(-7);
  d.setLoopEnd(5000);
  EXPECT_EQ(d.loopStart.load(), -1);
  EXPECT_EQ(d.loopEnd.load(), 5000);
  d.setLoopStart(6000);
  EXPECT_EQ(d.loopEnd.load(), 6000);
  EXPECT_EQ(sink.foldStart, 6000);
  EXPECT_EQ(sink.foldEnd, 6000);
  EXPECT_EQ(d.seek(100), 0);  // not playing
  EXPECT_EQ(d.tell(), -1);
}

TEST_F(Ogg, RejectsWhatIsNotVorbis) {
  files.add("x.ogg", std::vector<uint8_t>(5000, 0x4F));
  OggDecoder d;
  EXPECT_EQ(d.open("x.ogg"), 0);
  EXPECT_EQ(d.open("missing.ogg"), 0);
  RecordingSink sink;
  d.setSink(&sink);
  d.setCallback(countEnds, 0);
  EXPECT_EQ(d.play(), 0);
}

// A stream shorter than a block still reaches the sink, then 9 silent blocks follow; the
// decoder has used its stream and does not play again.
TEST_F(Ogg, ShortStreamEndsWithNineSilentBlocks) {
  files.add("s.ogg", makeOgg(3000));
  OggDecoder d;
  RecordingSink sink;
  ASSERT_EQ(d.open("s.ogg"), 1);
  d.setSink(&sink);
  EXPECT_EQ(d.play(), 0);  // no callback yet
  d.setCallback(countEnds, 0);
  d.setLoopEnd(-1);
  ASSERT_EQ(d.play(), 1);
  ASSERT_TRUE(waitFor([&] { return !d.threadRunning(); }));
  EXPECT_EQ(sink.opens.load(), 1);
  EXPECT_EQ(sink.writes.load(), 10);
  EXPECT_EQ(sink.bytes.size(), 3000u * 4 + 9u * OGS_BLOCK_BYTES);
  EXPECT_EQ(sink.total, 3000);
  EXPECT_EQ(g_ends.load(), 1);
  EXPECT_EQ(d.getState(), OGS_STOPPED);
  EXPECT_EQ(d.play(), 0);
}

// Loop 4410..8820 of a 12000-frame stream: the sink gets frames 0..8819, then 4410..8819
// again and again, each the same samples as a plain decode gives.
TEST_F(Ogg, LoopRegionRepeatsWithoutAGap) {
  const auto file = makeOgg(12000);
  const auto plain = decodeOgg(file);
  ASSERT_EQ(plain.size(), 24000u);
  files.add("l.ogg", file);
  OggDecoder d;
  RecordingSink sink;
  sink.limit = (8820 + 3 * 4410) * 4;
  ASSERT_EQ(d.open("l.ogg"), 1);
  d.setSink(&sink);
  d.setCallback(countEnds, 0);
  d.setLoopStart(4410);
  d.setLoopEnd(8820);
  ASSERT_EQ(d.play(), 1);
  ASSERT_TRUE(waitFor([&] { return sink.size() >= sink.limit; }));
  ASSERT_EQ(d.stop(), 1);
  EXPECT_FALSE(d.threadRunning());
  std::vector<int16_t> got(sink.limit / 2);
  std::memcpy(got.data(), sink.bytes.data(), sink.limit);
  std::vector<int16_t> want(plain.begin(), plain.begin() + 8820 * 2);
  for (int r = 0; r < 3; ++r) want.insert(want.end(), plain.begin() + 4410 * 2, plain.begin() + 8820 * 2);
  ASSERT_EQ(got.size(), want.size());
  size_t firstDiff = 0;
  while (firstDiff < got.size() && got[firstDiff] == want[firstDiff]) ++firstDiff;
  EXPECT_EQ(firstDiff, got.size()) << "first difference at sample " << firstDiff;
  EXPECT_EQ(sink.foldStart, 4410);
  EXPECT_EQ(sink.foldEnd, 8820);
}

// A region of zero length plays the stream once instead of seeking back for ever.
TEST_F(Ogg, ZeroLengthLoopDoesNotSpin) {
  files.add("z.ogg", makeOgg(5000));
  OggDecoder d;
  RecordingSink sink;
  ASSERT_EQ(d.open("z.ogg"), 1);
  d.setSink(&sink);
  d.setCallback(countEnds, 0);
  d.setLoopStart(0);
  d.setLoopEnd(0);
  ASSERT_EQ(d.play(), 1);
  ASSERT_TRUE(waitFor([&] { return !d.threadRunning(); }));
  EXPECT_EQ(g_ends.load(), 1);
}

// A seek while playing past the loop end keeps the staging buffer within bounds.
TEST_F(Ogg, SeekBeyondTheLoopEndKeepsToTheRead) {
  files.add("k.ogg", makeOgg(100000));
  OggDecoder d;
  StreamBuffer sink;
  sink.channel = 3;
  ASSERT_EQ(d.open("k.ogg"), 1);
  d.setSink(&sink);
  d.setCallback(countEnds, 0);
  d.setLoopStart(0);
  d.setLoopEnd(90000);
  ASSERT_EQ(d.play(), 1);
  ASSERT_TRUE(waitFor([&] { return sink.started.load() == 1; }));
  ASSERT_TRUE(SYNwaitQuiet(2000));
  EXPECT_EQ(d.seek(-5), 1);  // to frame 0
  EXPECT_EQ(d.seek(95000), 1);
  DSLmixVirtual(44100, nullptr);
  EXPECT_EQ(d.getState(), OGS_PLAYING);
  EXPECT_EQ(d.stop(), 1);
  EXPECT_FALSE(d.threadRunning());
}

TEST_F(Ogg, StreamChannelsAnswerWithoutADecoder) {
  EXPECT_EQ(OGSplay(5, "m.ogg", -1, -1, 100, 100), 0);
  EXPECT_EQ(OGSdecodeToBuffer(5), -1);
  EXPECT_EQ(OGSgetPosition(5), -1);
  EXPECT_EQ(OGSstop(5), 0);
  EXPECT_EQ(OGSsetVolume(5, 1, 1), 1);
  EXPECT_EQ(OGSopen(40, "m.ogg"), 0);
}

// The stream plays through the ring: the mixer's output is the plain decode with the loop,
// across the ring's edge (131072 frames), and the position stays folded into the loop.
TEST_F(Ogg, StreamRingRefillsAcrossTheEdgeWithTheLoop) {
  const uint32_t total = 110250;
  const auto file = makeOgg(total);
  const auto plain = decodeOgg(file);
  files.add("BGM01.ogg", file);
  ASSERT_EQ(OGSopen(0, "BGM01.ogg"), 1);
  ASSERT_EQ(OGSplay(0, "BGM01.ogg", 44100, 88200, 100, 100), 1);
  EXPECT_STREQ(Dsl.channels[0].name, "BGM01.ogg");
  const int frames = 150000;
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  for (int done = 0; done < frames; done += 5000) DSLmixVirtual(5000, out.data() + 2 * done);
  size_t bad = 0;
  for (int k = 0; k < frames && bad == 0; ++k) {
    const int src = k < 88200 ? k : 44100 + (k - 88200) % 44100;
    if (out[2 * k] != plain[2 * src] || out[2 * k + 1] != plain[2 * src + 1]) bad = static_cast<size_t>(k) + 1;
  }
  EXPECT_EQ(bad, 0u) << "first wrong output frame " << bad - 1;
  DSLtrackerPass();
  EXPECT_EQ(OGSgetPosition(0), 44100 + (frames - 88200) % 44100);
  // A second play without a new open stops the first and finds its stream used up.
  EXPECT_EQ(OGSplay(0, "BGM01.ogg", -1, -1, 100, 100), 0);
  EXPECT_EQ(OGSgetPosition(0), -1);
  EXPECT_EQ(OGSstop(0), 1);
}

TEST_F(Ogg, DecodeToStaticBufferHoldsTheWholeStream) {
  const auto file = makeOgg(20000, 1, 22050);
  const auto plain = decodeOgg(file);
  files.add("SEx.ogg", file);
  ASSERT_EQ(OGSopen(3, "SEx.ogg"), 1);
  ASSERT_EQ(OGSdecodeToBuffer(3), 1);
  EXPECT_EQ(OGSclose(3), 1);
  EXPECT_EQ(Dsl.channels[3].pcmBytes, 40000u);
  EXPECT_EQ(Dsl.channels[3].totalFrames.load(), 20000);
  EXPECT_EQ(Dsl.channels[3].format.samplesPerSec, 22050u);
  // The whole stream sounds, as the resampling filter makes it of the decoded frames.
  ASSERT_EQ(DSLplay(3, 0), 1);
  std::vector<int16_t> out(2 * 200);
  DSLmixVirtual(200, out.data());
  const auto want = modelResample(std::vector<double>(plain.begin(), plain.end()), 22050, 200);
  for (int k = 0; k < 200; ++k) EXPECT_NEAR(out[2 * k], want[k], 1) << k;
}

struct ChainCase {
  int channels;  // of the second link; the first has 2 at 44100 Hz, 20000 frames
  long rate;
  int32_t length;
  const char* line;  // null: none
};

// A chained file whose second link keeps the format plays both links; one of another format
// ends the sound where it begins, with one line, and the loop end is clamped to that length.
TEST_F(Ogg, ChainEndsWhereTheFormatChanges) {
  const ChainCase cases[] = {
      {2, 44100, 30000, nullptr},
      {1, 22050, 20000, "tarvose: sound: sound \"c.ogg\" ends where link 2 of its chain begins: 1 channels at 22050 Hz after 2 at 44100 Hz"},
      {2, 22050, 20000, "tarvose: sound: sound \"c.ogg\" ends where link 2 of its chain begins: 2 channels at 22050 Hz after 2 at 44100 Hz"},
      {1, 44100, 20000, "tarvose: sound: sound \"c.ogg\" ends where link 2 of its chain begins: 1 channels at 44100 Hz after 2 at 44100 Hz"},
  };
  const auto first = makeOgg(20000);
  const auto firstPcm = decodeOgg(first);
  for (const ChainCase& c : cases) {
    auto file = first;
    const auto second = TOOLencodeOgg(10000, c.channels, c.rate, 0.3f, 99, [](uint32_t i, int) {
      return 0.5f * std::sin(0.05f * static_cast<float>(i));
    });
    file.insert(file.end(), second.begin(), second.end());
    files.add("c.ogg", file);
    files.lines.clear();
    DIAGforget();
    OggDecoder d;
    RecordingSink sink;
    ASSERT_EQ(d.open("c.ogg"), 1);
    EXPECT_EQ(d.totalSamples(), c.length) << c.channels << " " << c.rate;
    if (c.line) EXPECT_EQ(files.lines, std::vector<std::string>{c.line});
    else EXPECT_TRUE(files.lines.empty());
    d.setSink(&sink);
    d.setCallback(countEnds, 0);
    d.setLoopEnd(40000);
    EXPECT_EQ(d.loopEnd.load(), c.length);
    ASSERT_EQ(d.play(), 1);
    ASSERT_TRUE(waitFor([&] { return !d.threadRunning(); }));
    const size_t bytes = static_cast<size_t>(c.length) * 4;
    ASSERT_EQ(sink.bytes.size(), bytes + 9u * OGS_BLOCK_BYTES) << c.channels << " " << c.rate;
    EXPECT_EQ(std::memcmp(sink.bytes.data(), firstPcm.data(), 80000), 0);
    EXPECT_EQ(sink.total, c.length);

    ASSERT_EQ(OGSopen(3, "c.ogg"), 1);
    ASSERT_EQ(OGSdecodeToBuffer(3), 1);
    EXPECT_EQ(Dsl.channels[3].pcmBytes, bytes);
    EXPECT_EQ(OGSclose(3), 1);
  }
  // Looping the whole of the last chain: the first link again and again, nothing of the second.
  OggDecoder d;
  RecordingSink sink;
  sink.limit = 3 * 80000;
  ASSERT_EQ(d.open("c.ogg"), 1);
  d.setSink(&sink);
  d.setCallback(countEnds, 0);
  d.setLoopStart(0);
  d.setLoopEnd(-1);
  ASSERT_EQ(d.play(), 1);
  ASSERT_TRUE(waitFor([&] { return sink.size() >= sink.limit; }));
  ASSERT_EQ(d.stop(), 1);
  for (int turn = 0; turn < 3; ++turn)
    EXPECT_EQ(std::memcmp(sink.bytes.data() + turn * 80000, firstPcm.data(), 80000), 0) << turn;
}

struct OrderCase {
  std::vector<std::string> vorbis;  // the stream's channels, by Vorbis's rule
  std::vector<std::string> wave;    // the places of the buffer, in the WAVE order of its mask
};

// The decoder hands the sink each frame in the WAVE order of the buffer's speaker mask; a
// speaker that the mask lacks (7.1's sides under 0xFF) takes the free places in order.
TEST_F(Ogg, ChannelsComeInTheOrderOfTheMask) {
  const OrderCase cases[] = {
      {{"FL"}, {"FL"}},
      {{"FL", "FR"}, {"FL", "FR"}},
      {{"FL", "FC", "FR"}, {"FL", "FR", "FC"}},
      {{"FL", "FR", "BL", "BR"}, {"FL", "FR", "BL", "BR"}},
      {{"FL", "FC", "FR", "BL", "BR"}, {"FL", "FR", "FC", "BL", "BR"}},
      {{"FL", "FC", "FR", "BL", "BR", "LFE"}, {"FL", "FR", "FC", "LFE", "BL", "BR"}},
      {{"FL", "FC", "FR", "SL", "SR", "BC", "LFE"}, {"FL", "FR", "FC", "LFE", "BC", "SL", "SR"}},
      {{"FL", "FC", "FR", "SL", "SR", "BL", "BR", "LFE"}, {"FL", "FR", "FC", "LFE", "BL", "BR", "SL", "SR"}},
  };
  for (const OrderCase& c : cases) {
    const int n = static_cast<int>(c.vorbis.size());
    const uint32_t frames = 3000;
    const auto file = makeOgg(frames, n);
    const auto plain = decodeOgg(file);
    ASSERT_EQ(plain.size(), static_cast<size_t>(frames) * n);
    files.add("o.ogg", file);
    OggDecoder d;
    RecordingSink sink;
    ASSERT_EQ(d.open("o.ogg"), 1);
    d.setSink(&sink);
    d.setCallback(countEnds, 0);
    ASSERT_EQ(d.play(), 1);
    ASSERT_TRUE(waitFor([&] { return !d.threadRunning(); }));
    ASSERT_GE(sink.bytes.size(), plain.size() * 2);
    std::vector<int16_t> got(plain.size());
    std::memcpy(got.data(), sink.bytes.data(), plain.size() * 2);
    int wrong = 0;
    for (int place = 0; place < n; ++place) {
      const int from = static_cast<int>(std::find(c.vorbis.begin(), c.vorbis.end(), c.wave[place]) - c.vorbis.begin());
      for (uint32_t k = 0; k < frames; ++k)
        if (got[k * n + place] != plain[k * n + from]) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << n << " channels";
  }
}

// Three channels L C R with only the centre sounding: the same on both sides.
TEST_F(Ogg, CentreOfThreeChannelsSoundsOnBothSides) {
  files.add("SEc.ogg", TOOLencodeOgg(4410, 3, 44100, 0.3f, 77, [](uint32_t i, int c) {
              return c == 1 ? 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * i / 44100) : 0.0f;
            }));
  ASSERT_EQ(OGSopen(3, "SEc.ogg"), 1);
  ASSERT_EQ(OGSdecodeToBuffer(3), 1);
  ASSERT_EQ(DSLplay(3, 0), 1);
  std::vector<int16_t> out(2 * 4000);
  DSLmixVirtual(4000, out.data());
  int loud = 0, unequal = 0;
  for (int k = 0; k < 4000; ++k) {
    if (std::abs(out[2 * k]) > 1000) ++loud;
    if (out[2 * k] != out[2 * k + 1]) ++unequal;
  }
  EXPECT_GT(loud, 1000);
  EXPECT_EQ(unequal, 0);
}

}  // namespace
