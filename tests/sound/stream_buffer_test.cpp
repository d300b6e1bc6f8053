// The streaming sink: the 8-block ring, its free-block count, starvation and volume.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "sound/dsl.h"
#include "sound/mixer.h"
#include "sound/stream_buffer.h"
#include "sound/sync.h"
#include "tests/sound/sound_fixture.h"

namespace {

constexpr uint32_t kBlock = 4096;  // 1024 stereo frames
const StreamFormat kFormat{2, 16, 44100, kBlock};

class Sink : public ::testing::Test {
 protected:
  MemoryFiles files;
  VirtualSound sound;
  StreamBuffer sink;
  std::vector<uint8_t> block = std::vector<uint8_t>(kBlock, 0);
  void SetUp() override { sink.channel = 9; }
};

TEST_F(Sink, OpensOnceAndSetsTheRing) {
  ASSERT_EQ(sink.open(0, kFormat), 1);
  EXPECT_EQ(sink.open(0, kFormat), 0);
  EXPECT_EQ(Dsl.channels[9].pcmBytes, 8 * kBlock);
  EXPECT_NE(Dsl.channels[9].flags.load() & CH_STREAM, 0u);
  EXPECT_EQ(sink.notifyPositions[0].frame, 1023u);
  EXPECT_EQ(sink.notifyPositions[7].frame, 8191u);
  EXPECT_EQ(sink.playPosition(10), 10);
  EXPECT_EQ(sink.close(), 1);
  EXPECT_EQ(sink.close(), 0);
  EXPECT_EQ(sink.write(block.data(), kBlock), 0);
  EXPECT_EQ(Dsl.channels[9].flags.load() & CH_STREAM, 0u);
}

// Eight writes go at once (the first starts the ring); the ninth waits for block 0 to play.
TEST_F(Sink, NinthWriteWaitsForTheFirstBlock) {
  ASSERT_EQ(sink.open(0, kFormat), 1);
  std::atomic<int> written{0};
  std::thread writer = SYNstartThread([&] {
    for (int i = 0; i < 9; ++i) {
      sink.write(block.data(), kBlock);
      written.fetch_add(1);
    }
  });
  ASSERT_TRUE(SYNwaitQuiet(2000));
  EXPECT_EQ(written.load(), 8);
  EXPECT_EQ(sink.started.load(), 1);
  DSLmixVirtual(1023, nullptr);
  ASSERT_TRUE(SYNwaitQuiet(2000));
  EXPECT_EQ(written.load(), 8);
  DSLmixVirtual(1, nullptr);  // the last frame of block 0 has played
  writer.join();
  EXPECT_EQ(written.load(), 9);
  EXPECT_EQ(sink.writeOffset.load(), kBlock);
}

// A writer that stops: the ring plays what it has, then stops at cursor 0; the next write
// starts it again at offset 0.
TEST_F(Sink, StarvationStopsAndTheNextWriteRestarts) {
  ASSERT_EQ(sink.open(0, kFormat), 1);
  ASSERT_EQ(sink.write(block.data(), kBlock), 1);
  ASSERT_EQ(sink.write(block.data(), kBlock), 1);
  DSLmixVirtual(8 * 1024 + 100, nullptr);
  int playing = 1;
  MIXstatus(9, &playing);
  uint32_t cursor = 7;
  MIXgetCursor(9, &cursor, nullptr);
  EXPECT_EQ(playing, 0);
  EXPECT_EQ(cursor, 0u);
  EXPECT_EQ(sink.started.load(), 0);
  EXPECT_EQ(sink.writeOffset.load(), 0u);
  EXPECT_EQ(sink.freeBlocks->count(), 8);
  ASSERT_EQ(sink.write(block.data(), kBlock), 1);
  MIXstatus(9, &playing);
  EXPECT_EQ(playing, 1);
  EXPECT_EQ(sink.writeOffset.load(), kBlock);
}

// 80, 20: volume 80 (-2000, a tenth), pan -60 (-6000): 16000 -> left 1600, right 1.6.
TEST_F(Sink, VolumePairIsStoredAndAppliedAtStart) {
  EXPECT_EQ(sink.setVolume(80, 20), 0);
  ASSERT_EQ(sink.open(0, kFormat), 1);
  std::vector<int16_t> loud(kBlock / 2, 16000);
  ASSERT_EQ(sink.write(loud.data(), kBlock), 1);
  int16_t out[2];
  DSLmixVirtual(1, out);
  EXPECT_EQ(out[0], 1600);
  EXPECT_EQ(out[1], 2);
}

// A stop gives every block back, so a writer never waits on a ring that no longer plays.
TEST_F(Sink, StopFreesTheRing) {
  ASSERT_EQ(sink.open(0, kFormat), 1);
  for (int i = 0; i < 8; ++i) ASSERT_EQ(sink.write(block.data(), kBlock), 1);
  EXPECT_EQ(sink.freeBlocks->count(), 0);
  EXPECT_EQ(sink.stop(), 1);
  EXPECT_EQ(sink.freeBlocks->count(), 8);
  EXPECT_EQ(sink.writeOffset.load(), 0u);
  EXPECT_EQ(sink.started.load(), 0);
}

}  // namespace
