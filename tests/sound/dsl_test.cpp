// The channel layer on the virtual device: formats, loads, volume and pan, positions, loops.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sound/dsl.h"
#include "sound/mixer.h"
#include "tests/sound/sound_fixture.h"

namespace {

// A capability value with one bit set selects a rate, a channel count and a sample size, and the
// other fields follow: 2 channels x 16 bits make a block of 4 bytes, and 44100 x 4 = 176400 bytes
// per second. Two bits together, as in 0x801, select nothing and leave the format zeroed.
TEST(DslCreate, PrimaryFormatFromTheCapabilityBit) {
  WaveFormat f = DSLformatFromCapability(0x800);
  EXPECT_EQ(f.samplesPerSec, 44100u);
  EXPECT_EQ(f.channels, 2);
  EXPECT_EQ(f.bitsPerSample, 16);
  EXPECT_EQ(f.blockAlign, 4);
  EXPECT_EQ(f.avgBytesPerSec, 176400u);
  EXPECT_EQ(f.formatTag, 1);
  f = DSLformatFromCapability(0x40000);
  EXPECT_EQ(f.samplesPerSec, 96000u);
  EXPECT_EQ(f.channels, 1);
  EXPECT_EQ(f.bitsPerSample, 16);
  f = DSLformatFromCapability(0x1);
  EXPECT_EQ(f.samplesPerSec, 11025u);
  EXPECT_EQ(f.bitsPerSample, 8);
  f = DSLformatFromCapability(0x801);
  EXPECT_EQ(f.samplesPerSec, 0u);
  EXPECT_EQ(f.channels, 0);
}

TEST(DslCreate, NullWindowAndNoDeviceFailQuietly) {
  MemoryFiles files;
  // Drops any device an earlier test left, since the calls below must find none.
  DSLresetState();
  EXPECT_EQ(DSLcreate(nullptr, 0x800), 0);
  ASSERT_EQ(files.lines.size(), 1u);
  EXPECT_EQ(files.lines[0], "tarvose: sound: sound device refused: no window");
  // Without a device every channel call answers 0 (the position -1) and touches nothing.
  EXPECT_EQ(DSLplay(3, 1), 0);
  EXPECT_EQ(DSLloadTable(3, "a.wav"), 0);
  EXPECT_EQ(DSLsetVolume(3, 50), 0);
  EXPECT_EQ(DSLgetPosition(3), -1);
  // Starts at 5 so that the 0 checked below shows the status is written even when the call fails.
  uint32_t status = 5;
  EXPECT_EQ(DSLgetStatus(3, &status), 0);
  EXPECT_EQ(status, 0u);
}

// No device (an audio driver that does not exist): one line for the process, however often
// the script asks again, with the way out.
TEST(DslCreate, NoDeviceIsReportedOncePerProcess) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  // Copied at once, because setenv may invalidate the pointer getenv returned.
  const std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "tarvose_no_such_driver", 1);
  MemoryFiles files;
  DSLresetState();
  static int window = 0;
  EXPECT_EQ(DSLcreate(&window, 0x800), 0);
  DIAGforget();
  EXPECT_EQ(DSLcreate(&window, 0x800), 0);
  // The environment is restored before the assertions: a failing ASSERT leaves the test, and later
  // tests would inherit the bogus driver.
  if (old) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_AUDIODRIVER");
  ASSERT_EQ(files.lines.size(), 1u);
  const std::string& line = files.lines[0];
  EXPECT_EQ(line.rfind("tarvose: sound: DSLcreate : DirectSoundCreate error: no sound device (", 0), 0u) << line;
  EXPECT_NE(line.find("tarvose_no_such_driver"), std::string::npos) << line;
  EXPECT_NE(line.find("); the game runs without sound; SDL_AUDIODRIVER chooses another driver"), std::string::npos)
      << line;
  DSLresetState();
}

class DslChannels : public ::testing::Test {
 protected:
  MemoryFiles files;
  VirtualSound sound;
  // Returns interleaved stereo: frame i has its left sample at 2i and its right one at 2i + 1.
  // Each call continues where the last one stopped.
  std::vector<int16_t> mix(int frames) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    DSLmixVirtual(frames, out.data());
    return out;
  }
};

TEST_F(DslChannels, LoadTableCopiesThePcmAndRefusesBadFiles) {
  files.add("a.wav", constantWav(12000, 100));
  // A bare RIFF header without any chunk, so there is neither a format nor data to load.
  files.add("bad.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'});
  ASSERT_EQ(DSLloadTable(2, "a.wav"), 1);
  // 100 mono frames of 16 bits are 200 bytes.
  EXPECT_EQ(Dsl.channels[2].pcmBytes, 200u);
  EXPECT_EQ(Dsl.channels[2].fileData, nullptr);
  ASSERT_EQ(DSLplay(2, 0), 1);
  EXPECT_EQ(mix(2), (std::vector<int16_t>{12000, 12000, 12000, 12000}));
  // Channel 2 still holds the good sound here; a failed load must drop it, not leave the old
  // buffer in place.
  EXPECT_EQ(DSLloadTable(2, "bad.wav"), 0);
  EXPECT_EQ(Dsl.channels[2].fileData, nullptr);
  EXPECT_EQ(Dsl.channels[2].buffer.load(), 0);
  EXPECT_EQ(DSLloadTable(2, "missing.wav"), 0);
  EXPECT_EQ(files.lines.back(), "tarvose: sound: sound \"missing.wav\" not found");
}

TEST_F(DslChannels, VolumeAndPanAreClampedHundredths) {
  files.add("a.wav", constantWav(16000, 1000));
  ASSERT_EQ(DSLloadTable(0, "a.wav"), 1);
  DSLplay(0, 1);
  DSLsetVolume(0, 150);  // 0 dB
  EXPECT_EQ(mix(1)[0], 16000);
  DSLsetVolume(0, -5);  // -10000: silence
  EXPECT_EQ(mix(1)[0], 0);
  // (94 - 100) x 100 = -600 hundredths of a decibel, and 16000 x 10^(-0.3) = 8019 on the right,
  // which the pan does not touch.
  DSLsetVolume(0, 94);  // -600
  DSLsetPan(0, 250);    // 10000: the left side silent
  auto out = mix(1);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 8019);
}

// One second at 44100 Hz, looping: the position follows the cursor and comes back to 0 at each
// wrap; 16 ticks of 705.6 frames make 11289.6 frames, 11289 mixed and 0.6 carried.
TEST_F(DslChannels, PositionFollowsTheCursorThroughWraps) {
  files.add("loop.wav", constantWav(1, 44100));
  ASSERT_EQ(DSLloadTable(1, "loop.wav"), 1);
  // The table load is called on its own here, so the test sets the frame count and the fold end
  // itself before playing.
  Dsl.channels[1].totalFrames = 44100;
  Dsl.channels[1].foldEnd = -1;
  ASSERT_EQ(DSLplay(1, 1), 1);
  for (int i = 0; i < 16; ++i) DSLpullVirtual();
  EXPECT_EQ(Dsl.framesMixed, 11289u);
  // The stored position changes in a tracker pass, not while mixing, so the test runs a pass
  // before reading it.
  DSLtrackerPass();
  EXPECT_EQ(DSLgetPosition(1), 11289);
  EXPECT_EQ(Dsl.channels[1].position.load(), 11289);
  // Brings the total to 44600 frames, 500 past the wrap. A null output advances the cursor without
  // returning samples.
  DSLmixVirtual(44100 - 11289 + 500, nullptr);
  DSLtrackerPass();
  EXPECT_EQ(Dsl.channels[1].position.load(), 500);
  // A second play without a stop keeps the cursor but restarts the position at 0.
  ASSERT_EQ(DSLplay(1, 1), 1);
  EXPECT_EQ(Dsl.channels[1].position.load(), 0);
  EXPECT_EQ(DSLgetPosition(1), 500);
}

// Region 1000..5000: at frame 5000 the cursor is at 1000 again, and the position with it.
TEST_F(DslChannels, LoopRegionThreadKeepsThePosition) {
  files.add("r.wav", constantWav(1, 10000));
  ASSERT_EQ(DSLloadTable(4, "r.wav"), 1);
  ChannelRecord& c = Dsl.channels[4];
  c.totalFrames = 10000;
  c.foldEnd = -1;
  // The region must be in the record before DSLplay, which starts the loop thread for it.
  c.loopStart = 1000;
  c.loopEnd = 5000;
  ASSERT_EQ(DSLplay(4, 1), 1);
  EXPECT_TRUE(c.loopThread.joinable());
  // 5000 frames reach the end of the region and the other 1000 run on from frame 1000, giving
  // 2000.
  DSLmixVirtual(6000, nullptr);
  DSLtrackerPass();
  EXPECT_EQ(DSLgetPosition(4), 2000);
  EXPECT_EQ(c.position.load(), 2000);
  // 4000 frames are exactly one region length, so the position comes back to 2000.
  DSLmixVirtual(4000, nullptr);  // passes 5000 again
  DSLtrackerPass();
  EXPECT_EQ(c.position.load(), 2000);
  ASSERT_EQ(DSLstop(4), 1);
  EXPECT_FALSE(c.loopThread.joinable());
  EXPECT_EQ(DSLgetPosition(4), -1);
  // Starts at 9 so that the 0 must come from the mixer: stopping also rewinds the cursor.
  uint32_t cursor = 9;
  MIXgetCursor(4, &cursor, nullptr);
  EXPECT_EQ(cursor, 0u);
}

TEST_F(DslChannels, StatusSeesAOneShotEnd) {
  files.add("s.wav", constantWav(1, 300));
  ASSERT_EQ(DSLloadTable(5, "s.wav"), 1);
  DSLplay(5, 0);
  uint32_t status = 0;
  ASSERT_EQ(DSLgetStatus(5, &status), 1);
  EXPECT_EQ(status, CH_PLAYING);
  // 400 frames run past the end of the 300-frame sound, so it ends without any DSLstop.
  DSLmixVirtual(400, nullptr);
  ASSERT_EQ(DSLgetStatus(5, &status), 1);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(Dsl.channels[5].flags.load() & CH_PLAYING, 0u);
}

TEST_F(DslChannels, WriteStreamWrapsAtTheBufferEnd) {
  // The stream buffer is created from the format and size in the record, so both are set first; 8
  // bytes hold 4 mono frames.
  Dsl.channels[6].format = WAVmakeFormat(1, 16, 44100);
  Dsl.channels[6].pcmBytes = 8;
  ASSERT_EQ(DSLcreateStream(6), 1);
  const int16_t data[3] = {1, 2, 3};
  EXPECT_EQ(DSLwriteStream(6, 4, data, 6), 6u);  // frames 2, 3, then 0
  DSLplay(6, 1);
  auto out = mix(4);
  EXPECT_EQ(out[0], 3);
  // Frame 1 was never written and sounds as silence, so a new stream buffer starts zeroed.
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[4], 1);
  EXPECT_EQ(out[6], 2);
}

}  // namespace
