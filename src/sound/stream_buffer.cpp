// Streaming sink buffer: one channel's buffer as a ring of 8 blocks fed by a decoder.
#include "sound/stream_buffer.h"

#include <chrono>

#include "sound/dsl.h"

StreamBuffer::~StreamBuffer() {
  stop();
  close();
}

int StreamBuffer::open(int, const StreamFormat& f) {
  if (isOpen) return 0;
  if (channel < 0 || channel >= DSL_CHANNELS || f.blockBytes == 0) return 0;
  ChannelRecord& c = Dsl.channels[channel];
  c.format = WAVmakeFormat(f.channels, f.bitsPerSample, f.rate);
  c.pcmBytes = STREAM_BLOCKS * f.blockBytes;
  if (!DSLcreateStream(channel)) {
    c.flags.fetch_and(~CH_STREAM);
    DSLstop(channel);
    return 0;
  }
  isOpen = true;
  c.flags.fetch_or(CH_STREAM);
  blockBytes_ = f.blockBytes;
  freeBlocks = std::make_unique<SoundSemaphore>(STREAM_BLOCKS, STREAM_BLOCKS);
  writeOffset.store(0);
  blockEvents = std::make_shared<SoundEventGroup>();
  const uint32_t align = c.format.blockAlign ? c.format.blockAlign : 1;
  for (int i = 0; i < STREAM_BLOCKS; ++i) {
    // The last frame of block i.
    notifyPositions[i].frame = ((i + 1) * f.blockBytes - align) / align;
    notifyPositions[i].target = blockEvents.get();
    notifyPositions[i].tag = i;
  }
  stopRequest = std::make_shared<std::atomic<int32_t>>(0);
  notifyThread = SYNstartThread([this, ev = blockEvents, stop = stopRequest] { notifyLoop(ev, stop); });
  if (!MIXsetNotifications(channel, notifyPositions, STREAM_BLOCKS)) {
    endNotifyThread();
    c.flags.fetch_and(~CH_STREAM);
    DSLstop(channel);
    isOpen = false;
    return 0;
  }
  ringNotify = 1;
  started.store(0);
  return 1;
}

void StreamBuffer::endNotifyThread() {
  if (!notifyThread.joinable()) return;
  stopRequest->store(1);
  for (int budget = 160; stopRequest->load() == 1 && budget > 0; budget -= 8) {
    blockEvents->signal(0);
    for (int i = 0; i < 8 && stopRequest->load() == 1; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The thread reads this buffer, so it is never abandoned: its only wait is on the events
  // signalled above, and the locks it takes are held for a copy at most.
  notifyThread.join();
}

int StreamBuffer::close() {
  if (!isOpen) return 0;
  ChannelRecord& c = Dsl.channels[channel];
  if (ringNotify) MIXsetNotifications(channel, nullptr, 0);
  ringNotify = 0;
  c.flags.fetch_and(~CH_STREAM);
  DSLstop(channel);
  endNotifyThread();
  freeBlocks.reset();
  started.store(0);
  isOpen = false;
  return 1;
}

int StreamBuffer::write(const void* data, uint32_t length) {
  if (!isOpen) return 0;
  const int got = freeBlocks->acquire(-1, interrupt_);
  if (got != 1) return 2;
  std::lock_guard<std::mutex> g(ringLock_);
  const uint32_t ring = STREAM_BLOCKS * blockBytes_;
  const uint32_t at = writeOffset.load();
  DSLwriteStream(channel, at, data, length);
  writeOffset.store((at + length) % ring);
  if (!started.load()) {
    DSLplay(channel, 1);
    Dsl.channels[channel].flags.fetch_or(CH_STREAM);
    started.store(1);
    setVolume(volumeLeft.load(), volumeRight.load());
  }
  return 1;
}

int StreamBuffer::stop() {
  if (!isOpen) return 0;
  std::lock_guard<std::mutex> g(ringLock_);
  started.store(0);
  Dsl.channels[channel].flags.fetch_and(~CH_STREAM);
  const int r = DSLstop(channel);
  // The stopped ring will never notify the blocks it held: give them back, and let the next
  // write start again at offset 0 where the cursor now is, instead of waiting for ever.
  freeBlocks->setCount(STREAM_BLOCKS);
  writeOffset.store(0);
  return r;
}

int StreamBuffer::setVolume(int32_t left, int32_t right) {
  volumeLeft.store(left);
  volumeRight.store(right);
  if (isOpen) {
    DSLsetVolume(channel, left > right ? left : right);
    DSLsetPan(channel, right - left);
  }
  return 0;
}

int32_t StreamBuffer::playPosition(int32_t frames) {
  const ChannelRecord& c = Dsl.channels[channel];
  const uint32_t align = c.format.blockAlign ? c.format.blockAlign : 1;
  const uint32_t ring = c.pcmBytes ? c.pcmBytes : 1;
  return static_cast<int32_t>(((align * static_cast<uint32_t>(frames) + writeOffset.load()) % ring) / align);
}

int StreamBuffer::setTotalLength(int32_t frames) {
  Dsl.channels[channel].totalFrames.store(frames);
  return 1;
}

int StreamBuffer::setLoopFold(int32_t start, int32_t end) {
  Dsl.channels[channel].foldStart.store(start);
  Dsl.channels[channel].foldEnd.store(end);
  return 1;
}

int StreamBuffer::setLoopRegion(int32_t start, int32_t end) {
  Dsl.channels[channel].loopStart = start;
  Dsl.channels[channel].loopEnd = end;
  return 1;
}

void StreamBuffer::kick() {
  if (freeBlocks) freeBlocks->kick();
}

void StreamBuffer::notifyLoop(std::shared_ptr<SoundEventGroup> events, std::shared_ptr<std::atomic<int32_t>> stop) {
  const int ch = channel;
  for (;;) {
    const int block = events->waitAny(-1);
    if (block < 0 || stop->load() == 1) break;
    std::lock_guard<std::mutex> g(ringLock_);
    int before = 0;
    freeBlocks->release(&before);
    if (before == STREAM_BLOCKS - 1) {
      // The ring ran dry: every block has been played and nothing new came.
      MIXstop(ch);
      MIXsetCursor(ch, 0);
      writeOffset.store(0);
      started.store(0);
    }
  }
  stop->store(0);
}
