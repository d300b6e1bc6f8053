// Streaming sink buffer: one channel's buffer as a ring of 8 blocks fed by a decoder.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "sound/mixer.h"
#include "sound/sync.h"

struct StreamFormat {
  uint16_t channels = 0;
  uint16_t bitsPerSample = 0;
  uint32_t rate = 0;
  uint32_t blockBytes = 0;
};

enum : int { STREAM_BLOCKS = 8 };

class StreamBufferBase {
 public:
  virtual ~StreamBufferBase() = default;
  virtual int open(int ignored, const StreamFormat& format) = 0;
  virtual int close() = 0;
  virtual int write(const void* data, uint32_t length) = 0;
  virtual int stop() = 0;
  virtual int pause() = 0;
  virtual int resume() = 0;
  virtual int setVolume(int32_t left, int32_t right) = 0;
  virtual int blockCount() = 0;
  virtual int32_t playPosition(int32_t frames) = 0;
  virtual int setTotalLength(int32_t frames) = 0;
  virtual int setLoopFold(int32_t start, int32_t end) = 0;
  virtual int setLoopRegion(int32_t start, int32_t end) = 0;
};

class StreamBuffer : public StreamBufferBase {
 public:
  StreamBuffer() = default;
  ~StreamBuffer() override;
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;

  int open(int ignored, const StreamFormat& format) override;
  int close() override;
  // 1 written, 0 not open, 2 woken by the interrupt word before a block was free (nothing written).
  int write(const void* data, uint32_t length) override;
  int stop() override;
  int pause() override { return 0; }
  int resume() override { return 0; }
  int setVolume(int32_t left, int32_t right) override;
  int blockCount() override { return STREAM_BLOCKS; }
  int32_t playPosition(int32_t frames) override;
  int setTotalLength(int32_t frames) override;
  int setLoopFold(int32_t start, int32_t end) override;
  int setLoopRegion(int32_t start, int32_t end) override;

  // The writer's command word: while nonzero a write that waits for a block returns 2.
  void setInterrupt(const std::atomic<int>* word) { interrupt_ = word; }
  // Wakes a write that waits, so that it can look at the interrupt word.
  void kick();

  std::unique_ptr<SoundSemaphore> freeBlocks;
  int32_t ringNotify = 0;
  MixNotify notifyPositions[STREAM_BLOCKS];
  std::shared_ptr<SoundEventGroup> blockEvents;
  bool isOpen = false;
  std::atomic<uint32_t> writeOffset{0};
  std::thread notifyThread;
  std::shared_ptr<std::atomic<int32_t>> stopRequest = std::make_shared<std::atomic<int32_t>>(0);
  std::atomic<int32_t> volumeLeft{0}, volumeRight{0};
  std::atomic<int32_t> started{0};
  int32_t channel = 0;

 private:
  void notifyLoop(std::shared_ptr<SoundEventGroup> events, std::shared_ptr<std::atomic<int32_t>> stop);
  void endNotifyThread();
  std::mutex ringLock_;  // orders a write's copy and start against the reset on starvation
  uint32_t blockBytes_ = 0;
  const std::atomic<int>* interrupt_ = nullptr;
};
