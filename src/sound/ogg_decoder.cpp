// Ogg stream decoder: one Ogg Vorbis file held in memory, decoded on its own thread into a
// streaming sink, or whole into a channel's static buffer; and the factory that makes decoders.
#include "sound/ogg_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/files/scrambler.h"
#include "sound/dsl.h"
#include "sound/sound_io.h"

OggHostState OggHost;
OggDecoder* DecoderInstances[OGS_DECODERS] = {};

namespace {

// Caps on the waits for a decode thread: long enough for a loaded machine, short of a hang.
constexpr int kCommandWaitMs = 5000;
// Reads that bring no audio in a row before a stream counts as ended: a loop region that
// seeks back without producing anything must not spin for ever.
constexpr int kMaxEmptyReads = 64;

// Vorbis orders a stream's channels by its own rule; a buffer holds them in the WAVE order of
// its speaker mask (WAVspeakerMask). Row n: the Vorbis channel that goes to each place.
//   3: L C R                    -> FL FR FC
//   5: FL C FR BL BR            -> FL FR FC BL BR
//   6: FL C FR BL BR LFE        -> FL FR FC LFE BL BR
//   7: FL C FR SL SR BC LFE     -> FL FR FC LFE BC SL SR
//   8: FL C FR SL SR BL BR LFE  -> FL FR FC LFE BL BR, SL SR in the FLC FRC places of 0xFF
constexpr int8_t kFromVorbis[9][8] = {
    {}, {0}, {0, 1}, {0, 2, 1}, {0, 1, 2, 3}, {0, 2, 1, 3, 4}, {0, 2, 1, 5, 3, 4}, {0, 2, 1, 6, 5, 3, 4},
    {0, 2, 1, 7, 5, 6, 3, 4},
};

void toWaveOrder(uint8_t* pcm, long bytes, int channels) {
  if (channels < 3 || channels == 4 || channels > 8 || bytes <= 0) return;
  const int8_t* from = kFromVorbis[channels];
  const size_t frameBytes = static_cast<size_t>(channels) * 2;
  for (size_t at = 0; at + frameBytes <= static_cast<size_t>(bytes); at += frameBytes) {
    int16_t vorbis[8];
    std::memcpy(vorbis, pcm + at, frameBytes);
    int16_t wave[8];
    for (int i = 0; i < channels; ++i) wave[i] = vorbis[from[i]];
    std::memcpy(pcm + at, wave, frameBytes);
  }
}

size_t cbRead(void* dst, size_t size, size_t count, void* src) {
  return static_cast<OggDecoder*>(src)->memRead(dst, size, count);
}
int cbSeek(void* src, ogg_int64_t offset, int origin) { return static_cast<OggDecoder*>(src)->memSeek(offset, origin); }
int cbClose(void*) { return 0; }
long cbTell(void* src) { return static_cast<OggDecoder*>(src)->memTell(); }
const ov_callbacks kMemoryCallbacks{cbRead, cbSeek, cbClose, cbTell};

}  // namespace

OggDecoder::~OggDecoder() {
  close();
  std::free(pcmBuffer);
  pcmBuffer = nullptr;
}

int OggDecoder::setHost(HostWindow window, const char* title) {
  OggHost.MainWindow = window;
  OggHost.AppTitle = title ? title : "";
  return 1;
}

int32_t OggDecoder::syncKeyMode(int32_t) { return SCMsetKeyMode(-1); }
int32_t OggDecoder::syncTrailerKeyMode(int32_t) { return SCMsetTrailerKeyMode(-1); }
int OggDecoder::fileExists(const char* name) { return SNDdataExists(name); }

int OggDecoder::setSink(StreamBufferBase* s) {
  if (state.load() != OGS_STOPPED) return 0;
  sink = s;
  return 1;
}

int OggDecoder::setCallback(OgsCallback cb, int32_t user) {
  if (state.load() != OGS_STOPPED) return 0;
  callback = cb;
  callbackUser = user;
  return 1;
}

size_t OggDecoder::memRead(void* dst, size_t size, size_t count) {
  if (!fileImage || readPos >= fileSize) return 0;
  size_t n = size * count;
  if (n > fileSize - readPos) n = fileSize - readPos;
  std::memcpy(dst, fileImage + readPos, n);
  readPos += static_cast<uint32_t>(n);
  return n;
}

int OggDecoder::memSeek(ogg_int64_t offset, int origin) {
  if (!fileImage) return -1;
  int64_t base;
  if (origin == SEEK_SET) base = 0;
  else if (origin == SEEK_CUR) base = readPos;
  else if (origin == SEEK_END) base = fileSize;
  else return -1;
  const int64_t at = base + offset;
  // Positions outside the image are allowed; reads there give nothing.
  readPos = at < 0 ? 0xFFFFFFFFu : at > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(at);
  return 0;
}

int OggDecoder::open(const char* name) {
  if (fileImage) return 0;
  uint32_t size = 0;
  uint8_t* image = SNDreadData(name, &size);
  if (!image) {
    SNDdiag("sound \"%s\" not found", name ? name : "");
    return 0;
  }
  if (!openImage(image, size)) {
    SNDdiag("sound \"%s\" does not decode", name);
    return 0;
  }
  if (cutLink_ >= 0) {
    const vorbis_info* later = ov_info(&vorbisFile, cutLink_);
    SNDdiag("sound \"%s\" ends where link %ld of its chain begins: %d channels at %ld Hz after %d at %ld Hz", name,
            cutLink_ + 1, later ? later->channels : 0, later ? later->rate : 0L, channels_, rate_);
  }
  return 1;
}

int OggDecoder::openImage(uint8_t* image, uint32_t size) {
  if (fileImage || !image) {
    if (image && image != fileImage) SNDfreeData(image);
    return 0;
  }
  fileImage = image;
  fileSize = size;
  readPos = 0;
  void* grown = std::realloc(pcmBuffer, OGS_PCM_CAPACITY);
  if (!grown) {
    close();
    return 0;
  }
  pcmBuffer = static_cast<uint8_t*>(grown);
  pcmPending = 0;
  if (ov_open_callbacks(this, &vorbisFile, nullptr, 0, kMemoryCallbacks) != 0) {
    close();
    return 0;
  }
  vorbisOpen = true;
  const vorbis_info* info = ov_info(&vorbisFile, 0);
  if (!info || info->channels < 1 || info->channels > 8 || info->rate <= 0) {
    close();
    return 0;
  }
  // A channel has one format: a chain ends where a link of another channel count or rate
  // begins.
  ogg_int64_t total = 0;
  cutLink_ = -1;
  for (long link = 0; link < ov_streams(&vorbisFile); ++link) {
    const vorbis_info* li = ov_info(&vorbisFile, link);
    if (!li || li->channels != info->channels || li->rate != info->rate) {
      cutLink_ = link;
      break;
    }
    const ogg_int64_t frames = ov_pcm_total(&vorbisFile, link);
    if (frames < 0) {
      close();
      return 0;
    }
    total += frames;
  }
  channels_ = info->channels;
  rate_ = info->rate;
  // Whole frames only: a frame cut at a block's edge would shift every channel after it.
  blockBytes = OGS_BLOCK_BYTES - OGS_BLOCK_BYTES % (channels_ * 2);
  total_ = total > 0x7FFFFFFF ? 0x7FFFFFFF : total;
  return 1;
}

void OggDecoder::joinThread() {
  if (thread_.joinable() && !threadAlive_.load()) thread_.join();
}

int OggDecoder::close() {
  if (!fileImage && !vorbisOpen) return 0;
  stop();
  joinThread();
  if (vorbisOpen) ov_clear(&vorbisFile);
  vorbisOpen = false;
  SNDfreeData(fileImage);
  fileImage = nullptr;
  fileSize = 0;
  readPos = 0;
  total_ = 0;
  cutLink_ = -1;
  return 1;
}

int OggDecoder::play() {
  if (state.load() != OGS_STOPPED || !sink || !callback || !vorbisOpen) return 0;
  joinThread();
  if (thread_.joinable()) return 0;
  readPos = 0;
  decodedBytes = 0;
  void* grown = std::realloc(pcmBuffer, OGS_PCM_CAPACITY);
  if (!grown) return 0;
  pcmBuffer = static_cast<uint8_t*>(grown);
  pcmPending = 0;
  sinkOpen = 0;
  // The thread sets the playing state itself, but a caller polling right after play must
  // not see the decoder as stopped before the thread has run.
  state.store(OGS_PLAYING);
  threadAlive_.store(true);
  tellPos_.store(0);
  if (auto* sb = dynamic_cast<StreamBuffer*>(sink)) sb->setInterrupt(&commandsWaiting_);
  thread_ = SYNstartThread([this] { decodeThread(); });
  return 1;
}

int OggDecoder::postCommand(uint32_t id, int32_t arg) {
  if (!threadAlive_.load()) return 1;
  auto done = std::make_shared<SoundEvent>();
  queue_.post(SoundMessage{id, arg, done});
  commandsWaiting_.fetch_add(1);
  if (auto* sb = dynamic_cast<StreamBuffer*>(sink)) sb->kick();
  // Bounded: a thread that has just ended handles what is left in its queue on the way out.
  done->wait(kCommandWaitMs);
  return 1;
}

int OggDecoder::stop() {
  if (state.load() == OGS_STOPPED && !threadAlive_.load()) {
    joinThread();
    return 1;
  }
  for (int tries = 0; threadAlive_.load() && tries < 4; ++tries) {
    postCommand(OGS_CMD_STOP, 0);
    if (threadAlive_.load()) std::this_thread::sleep_for(std::chrono::milliseconds(8));
  }
  // The thread reads this decoder, so it is joined, never abandoned: a waiting write is
  // woken by every command, and a paused thread waits for commands.
  if (thread_.joinable()) thread_.join();
  return 1;
}

int OggDecoder::pause() {
  if (state.load() == OGS_PLAYING) return postCommand(OGS_CMD_PAUSE, 0);
  return 1;
}

int OggDecoder::resume() {
  if (state.load() == OGS_PAUSED) return postCommand(OGS_CMD_RESUME, 0);
  return 1;
}

int32_t OggDecoder::tell() {
  if (state.load() == OGS_STOPPED) return -1;
  const int64_t p = tellPos_.load();
  return static_cast<int32_t>(p > 0x7FFFFFFF ? 0x7FFFFFFF : p);
}

int OggDecoder::seek(int32_t frame) {
  const int32_t s = state.load();
  if (s != OGS_PLAYING && s != OGS_PAUSED) return 0;
  return postCommand(OGS_CMD_SEEK, frame);
}

int OggDecoder::setVolume(int32_t left, int32_t right) {
  if (sink) sink->setVolume(left, right);
  return 1;
}

void OggDecoder::applyLoopStart(int32_t frame) {
  int32_t s = frame < 0 ? -1 : static_cast<int32_t>(std::min<int64_t>(frame, total_));
  loopStart.store(s);
  const int32_t e = loopEnd.load();
  if (s >= 0 && e >= 0 && s > e) loopEnd.store(s);
  if (sink) sink->setLoopFold(loopStart.load(), loopEnd.load());
}

void OggDecoder::applyLoopEnd(int32_t frame) {
  const int32_t e = frame < 0 ? static_cast<int32_t>(total_) : static_cast<int32_t>(std::min<int64_t>(frame, total_));
  loopEnd.store(e);
  const int32_t s = loopStart.load();
  if (s >= 0 && e >= 0 && s >= e) loopEnd.store(s);
  if (sink) sink->setLoopFold(loopStart.load(), loopEnd.load());
}

int OggDecoder::setLoopStart(int32_t frame) {
  const int32_t s = state.load();
  if ((s == OGS_PLAYING || s == OGS_PAUSED) && threadAlive_.load()) return postCommand(OGS_CMD_LOOP_START, frame);
  applyLoopStart(frame);
  return 1;
}

int OggDecoder::setLoopEnd(int32_t frame) {
  const int32_t s = state.load();
  if ((s == OGS_PLAYING || s == OGS_PAUSED) && threadAlive_.load()) return postCommand(OGS_CMD_LOOP_END, frame);
  applyLoopEnd(frame);
  return 1;
}

void OggDecoder::emit(int32_t event, int32_t value) {
  if (callback) callback(event, value, callbackUser);
}

int OggDecoder::handleOne(const SoundMessage& m) {
  commandsWaiting_.fetch_sub(1);
  bool known = true;
  switch (m.id) {
    case OGS_CMD_STOP:
      if (sink) {
        sink->stop();
        sink->close();
      }
      state.store(OGS_STOPPED);
      emit(OGS_EVENT_STATUS, 0);
      break;
    case OGS_CMD_PAUSE:
      if (sink) sink->pause();
      state.store(OGS_PAUSED);
      break;
    case OGS_CMD_RESUME:
      if (sink) sink->resume();
      state.store(OGS_PLAYING);
      break;
    case OGS_CMD_SEEK: {
      const int32_t frame = m.arg < 0 ? 0 : m.arg;
      if (sink) sink->stop();
      decodedBytes = 0;
      if (vorbisOpen) ov_pcm_seek(&vorbisFile, frame);
      tellPos_.store(frame);
      seekedTo_ = frame;
      emit(OGS_EVENT_STATUS, frame);
      break;
    }
    case OGS_CMD_LOOP_START:
      applyLoopStart(m.arg);
      break;
    case OGS_CMD_LOOP_END:
      applyLoopEnd(m.arg);
      break;
    default:
      known = false;
  }
  if (known && m.done) m.done->set();
  return 1;
}

void OggDecoder::decodeThread() {
  state.store(OGS_PLAYING);
  bool done = false;
  int64_t lastSecond = 0;
  int64_t prevPos = 0;
  int emptyReads = 0;
  const int frameBytes = channels_ * 2;
  const int64_t bytesPerSecond = static_cast<int64_t>(rate_) * frameBytes;
  emit(OGS_EVENT_STATUS, 0);
  ov_pcm_seek_page(&vorbisFile, 0);
  prevPos = ov_pcm_tell(&vorbisFile);
  if (prevPos < 0) prevPos = 0;

  for (;;) {
    if (done && pcmPending <= 0) break;
    if (!done) {
      // Room for one more read is always left: pending stays below one block between writes.
      int bitstream = 0;
      const long got = ov_read(&vorbisFile, reinterpret_cast<char*>(pcmBuffer + pcmPending), OGS_READ_BYTES, 0, 2,
                               1, &bitstream);
      // What a link past the cut brings is not of this stream's format.
      const bool cut = cutLink_ >= 0 && bitstream >= cutLink_;
      if (!cut) toWaveOrder(pcmBuffer + pcmPending, got, channels_);
      int64_t frames = got > 0 && !cut ? got / frameBytes : 0;
      int64_t pos = ov_pcm_tell(&vorbisFile);
      const int32_t ls = loopStart.load();
      const int32_t le = loopEnd.load();
      const int64_t end = le >= 0 ? le : total_;
      const bool loopOn = ls >= 0 && ls < end;
      bool jumped = false;
      if (got == 0 || cut || pos >= end) {
        if (loopOn) {
          // Keep only what lies before the loop end, never more than this read brought: the
          // last position can lie far before a loop end that a seek jumped past.
          frames = std::clamp<int64_t>(end - prevPos, 0, frames);
          if (ov_pcm_seek(&vorbisFile, ls) != 0) done = true;
          jumped = true;
        } else {
          done = true;
        }
      }
      emptyReads = frames > 0 ? 0 : emptyReads + 1;
      if (emptyReads > kMaxEmptyReads) done = true;
      const int32_t bytes = static_cast<int32_t>(frames * frameBytes);
      pcmPending += bytes;
      decodedBytes += bytes;
      prevPos = jumped ? ls : pos;
      tellPos_.store(prevPos);
    }

    if (done || pcmPending >= blockBytes) {
      const int32_t m = std::min(pcmPending, blockBytes);
      if (m > 0) {
        if (!sinkOpen) {
          StreamFormat f{static_cast<uint16_t>(channels_), 16, static_cast<uint32_t>(rate_),
                         static_cast<uint32_t>(blockBytes)};
          if (!sink->open(0, f)) break;
          sink->setTotalLength(static_cast<int32_t>(total_));
          sink->setLoopRegion(-1, -1);
          sink->setLoopFold(loopStart.load(), loopEnd.load());
          sinkOpen = 1;
        }
        int w = sink->write(pcmBuffer, static_cast<uint32_t>(m));
        while (w == 2) {
          // A command came while the ring was full: handle it, then try the block again.
          SoundMessage msg;
          while (queue_.take(msg)) handleOne(msg);
          while (state.load() == OGS_PAUSED && queue_.waitTake(msg, -1)) handleOne(msg);
          if (state.load() == OGS_STOPPED) break;
          w = sink->write(pcmBuffer, static_cast<uint32_t>(m));
        }
        if (state.load() == OGS_STOPPED) break;
        pcmPending -= m;
        if (pcmPending > 0) std::memmove(pcmBuffer, pcmBuffer + m, static_cast<size_t>(pcmPending));
      }
    }

    if (bytesPerSecond > 0) {
      const int64_t second = decodedBytes / bytesPerSecond;
      if (second != lastSecond) {
        emit(OGS_EVENT_STATUS, 0);
        lastSecond = second;
      }
    }
    SoundMessage msg;
    if (queue_.take(msg)) handleOne(msg);
    while (state.load() == OGS_PAUSED && queue_.waitTake(msg, -1)) handleOne(msg);
    if (state.load() == OGS_STOPPED) break;
    if (seekedTo_ >= 0) {
      prevPos = seekedTo_;
      seekedTo_ = -1;
    }
  }

  if (state.load() != OGS_STOPPED) {
    if (done && sinkOpen) {
      // blockCount + 1 silent blocks: when the last is accepted, every real block has played.
      std::memset(pcmBuffer, 0, static_cast<size_t>(blockBytes));
      for (int i = 0; i < sink->blockCount() + 1; ++i) {
        int w = sink->write(pcmBuffer, static_cast<uint32_t>(blockBytes));
        if (w == 2) {
          SoundMessage msg;
          while (queue_.take(msg)) handleOne(msg);
          if (state.load() == OGS_STOPPED) break;
          --i;
        } else if (w == 0) {
          break;
        }
      }
      pcmPending = 0;
    }
    if (state.load() != OGS_STOPPED) {
      sink->close();
      state.store(OGS_STOPPED);
      emit(OGS_EVENT_STATUS, 0);
      emit(OGS_EVENT_END, 0);
    }
  }
  ov_clear(&vorbisFile);
  vorbisOpen = false;
  tellPos_.store(-1);
  threadAlive_.store(false);
  SoundMessage msg;
  while (queue_.take(msg)) handleOne(msg);
}

int OggDecoder::decodeToStaticBuffer(int channel) {
  if (!vorbisOpen || state.load() != OGS_STOPPED || channel < 0 || channel >= DSL_CHANNELS) return 0;
  ChannelRecord& c = Dsl.channels[channel];
  c.format = WAVmakeFormat(channels_, 16, static_cast<uint32_t>(rate_));
  const int64_t bytes = total_ * channels_ * 2;
  if (bytes <= 0 || bytes > 0x7FFFFFFF) {
    c.flags.fetch_and(~CH_STREAM);
    return 0;
  }
  c.pcmBytes = static_cast<uint32_t>(bytes);
  c.totalFrames.store(static_cast<int32_t>(total_));
  c.foldStart.store(-1);
  c.foldEnd.store(-1);
  c.loopStart = loopStart.load();
  c.loopEnd = loopEnd.load();
  if (!DSLcreateStream(channel)) {
    c.flags.fetch_and(~CH_STREAM);
    return 0;
  }
  c.flags.fetch_or(CH_STREAM);
  readPos = 0;
  ov_pcm_seek_page(&vorbisFile, 0);
  decodedBytes = 0;
  for (int holes = 0;;) {
    int bitstream = 0;
    const long n = ov_read(&vorbisFile, reinterpret_cast<char*>(pcmBuffer), OGS_READ_BYTES, 0, 2, 1, &bitstream);
    if (n == OV_HOLE && ++holes < kMaxEmptyReads) continue;
    if (n <= 0 || (cutLink_ >= 0 && bitstream >= cutLink_)) break;
    toWaveOrder(pcmBuffer, n, channels_);
    // Never past the buffer: a write there would wrap over the start.
    const uint32_t room = c.pcmBytes - static_cast<uint32_t>(decodedBytes);
    const uint32_t len = static_cast<uint32_t>(n) < room ? static_cast<uint32_t>(n) : room;
    if (len == 0) break;
    DSLwriteStream(channel, static_cast<uint32_t>(decodedBytes), pcmBuffer, len);
    decodedBytes += static_cast<int32_t>(len);
  }
  // The rest of a new buffer is already silence.
  return 1;
}

int OGSinitFactory() {
  for (OggDecoder*& d : DecoderInstances) d = nullptr;
  return 1;
}

OggDecoder* OGScreateDecoder() {
  for (int i = 0; i < OGS_DECODERS; ++i) {
    if (DecoderInstances[i]) continue;
    OggDecoder* d = new (std::nothrow) OggDecoder();
    if (!d) return nullptr;
    d->index = i;
    DecoderInstances[i] = d;
    return d;
  }
  return nullptr;
}

void OGSdestroyDecoder(OggDecoder* decoder) {
  if (!decoder) return;
  for (OggDecoder*& d : DecoderInstances) {
    if (d != decoder) continue;
    delete d;
    d = nullptr;
    return;
  }
}

void OGSdestroyAllDecoders() {
  for (OggDecoder*& d : DecoderInstances) {
    delete d;
    d = nullptr;
  }
}
