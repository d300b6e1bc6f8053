// Ogg stream decoder: one Ogg Vorbis file held in memory, decoded on its own thread into a
// streaming sink, or whole into a channel's static buffer; and the factory that makes decoders.
#pragma once
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "host/window.h"
#include "sound/stream_buffer.h"
#include "sound/sync.h"

enum : int32_t { OGS_STOPPED = 0, OGS_PLAYING = 1, OGS_PAUSED = 2 };
enum : uint32_t {
  OGS_CMD_STOP = 0x8000,
  OGS_CMD_PAUSE = 0x8001,
  OGS_CMD_RESUME = 0x8002,
  OGS_CMD_SEEK = 0x8003,
  OGS_CMD_LOOP_START = 0x8004,
  OGS_CMD_LOOP_END = 0x8005,
};
enum : int32_t { OGS_EVENT_END = 1, OGS_EVENT_STATUS = 2 };
enum : int32_t { OGS_DECODERS = 33, OGS_PCM_CAPACITY = 0x40000, OGS_BLOCK_BYTES = 0x10000, OGS_READ_BYTES = 8192 };

using OgsCallback = int (*)(int32_t event, int32_t value, int32_t user);

// What the host hooks keep: the window and the title they were handed.
struct OggHostState {
  HostWindow MainWindow = nullptr;
  std::string AppTitle;
};
extern OggHostState OggHost;

class DecoderBase {
 public:
  virtual ~DecoderBase() = default;
  virtual int setHost(HostWindow window, const char* title) = 0;
  virtual int setFolders(const char* a, const char* b, int32_t c) = 0;
  virtual int32_t syncKeyMode(int32_t value) = 0;
  virtual int32_t passThrough(int32_t value) = 0;
  virtual int32_t syncTrailerKeyMode(int32_t value) = 0;
  virtual int32_t hostQuery(int32_t a, int32_t b) = 0;
  virtual void hostNotify(int32_t value) = 0;
  virtual int fileExists(const char* name) = 0;
  virtual int setSink(StreamBufferBase* sink) = 0;
  virtual int setCallback(OgsCallback callback, int32_t user) = 0;
  virtual int open(const char* name) = 0;
  virtual int close() = 0;
  virtual int32_t getState() = 0;
  virtual int play() = 0;
  virtual int stop() = 0;
  virtual int pause() = 0;
  virtual int resume() = 0;
  virtual int32_t tell() = 0;
  virtual int seek(int32_t frame) = 0;
  virtual int setVolume(int32_t left, int32_t right) = 0;
  virtual int setLoopStart(int32_t frame) = 0;
  virtual int setLoopEnd(int32_t frame) = 0;
  virtual int decodeToStaticBuffer(int channel) = 0;
};

class OggDecoder : public DecoderBase {
 public:
  OggDecoder() = default;
  ~OggDecoder() override;
  OggDecoder(const OggDecoder&) = delete;
  OggDecoder& operator=(const OggDecoder&) = delete;

  int setHost(HostWindow window, const char* title) override;
  int setFolders(const char*, const char*, int32_t) override { return 1; }
  int32_t syncKeyMode(int32_t value) override;
  int32_t passThrough(int32_t value) override { return value; }
  int32_t syncTrailerKeyMode(int32_t value) override;
  int32_t hostQuery(int32_t, int32_t) override { return 0; }
  void hostNotify(int32_t) override {}
  int fileExists(const char* name) override;
  int setSink(StreamBufferBase* sink) override;
  int setCallback(OgsCallback callback, int32_t user) override;
  int open(const char* name) override;
  // Opens from a memory image that the decoder takes over (released with SNDfreeData).
  int openImage(uint8_t* image, uint32_t size);
  int close() override;
  int32_t getState() override { return state.load(); }
  int play() override;
  int stop() override;
  int pause() override;
  int resume() override;
  int32_t tell() override;
  int seek(int32_t frame) override;
  int setVolume(int32_t left, int32_t right) override;
  int setLoopStart(int32_t frame) override;
  int setLoopEnd(int32_t frame) override;
  int decodeToStaticBuffer(int channel) override;

  // Total samples (frames) of the open stream, 0 when none.
  int64_t totalSamples() const { return total_; }
  bool threadRunning() const { return threadAlive_.load(); }

  int32_t index = -1;
  uint8_t* fileImage = nullptr;
  uint32_t fileSize = 0;
  uint32_t readPos = 0;
  int32_t decodedBytes = 0;
  std::atomic<int32_t> state{OGS_STOPPED};
  OgsCallback callback = nullptr;
  int32_t callbackUser = 0;
  StreamBufferBase* sink = nullptr;
  int32_t sinkOpen = 0;
  uint8_t* pcmBuffer = nullptr;
  int32_t pcmPending = 0;
  int32_t blockBytes = OGS_BLOCK_BYTES;  // cut to whole frames of the open stream
  std::atomic<int32_t> loopStart{-1};
  std::atomic<int32_t> loopEnd{-1};
  OggVorbis_File vorbisFile{};
  bool vorbisOpen = false;

  // The memory reader's callbacks.
  size_t memRead(void* dst, size_t size, size_t count);
  int memSeek(ogg_int64_t offset, int origin);
  long memTell() const { return static_cast<long>(readPos); }

 private:
  void decodeThread();
  int postCommand(uint32_t id, int32_t arg);
  // 1 handled, 0 no message.
  int handleOne(const SoundMessage& m);
  void applyLoopStart(int32_t frame);
  void applyLoopEnd(int32_t frame);
  void emit(int32_t event, int32_t value);
  void joinThread();

  std::thread thread_;
  std::atomic<bool> threadAlive_{false};
  SoundMessageQueue queue_;
  std::atomic<int> commandsWaiting_{0};
  std::atomic<int64_t> tellPos_{-1};
  int64_t seekedTo_ = -1;  // set by a seek command: where the next read starts
  int64_t total_ = 0;  // up to the cut of a chain, when there is one
  long cutLink_ = -1;   // the first link of another format, -1 when none
  int channels_ = 0;
  long rate_ = 0;
};

int OGSinitFactory();
OggDecoder* OGScreateDecoder();
void OGSdestroyDecoder(OggDecoder* decoder);
void OGSdestroyAllDecoders();
extern OggDecoder* DecoderInstances[OGS_DECODERS];
