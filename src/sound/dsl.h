// Sound channel layer: the device and its 32 channels.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/window.h"
#include "sound/wave.h"

class SoundEvent;

enum : int32_t { DSL_CHANNELS = 32 };
enum : uint32_t { CH_PLAYING = 0x1000000u, CH_STREAM = 0x80000000u };

// One channel. The words that sound threads share are atomics; nothing else locks the table
// but posLock, which keeps the position thread and the loop thread from interleaving their
// updates of position and lastCursor.
struct ChannelRecord {
  char name[260] = {};
  std::atomic<int32_t> buffer{0};  // 1 while the mixer voice of the same number holds a buffer
  uint8_t* fileData = nullptr;
  uint32_t fileSize = 0;
  uint32_t pcmBytes = 0;
  std::atomic<uint32_t> flags{0};
  uint32_t pcmOffset = 0;
  WaveFormat format;
  std::atomic<int32_t> totalFrames{0};
  std::atomic<int32_t> position{0};
  std::atomic<int32_t> foldStart{0};
  std::atomic<int32_t> foldEnd{0};
  std::atomic<int32_t> lastCursor{0};
  int32_t loopStart = 0;
  int32_t loopEnd = 0;
  std::shared_ptr<SoundEvent> loopEvent;
  std::thread loopThread;
  std::shared_ptr<std::atomic<int32_t>> loopStopRequest;
  int32_t notify = 0;  // the loop region is set on the buffer
  int32_t loopStopBudget = 0;
  std::mutex posLock;
};

struct DslState {
  ChannelRecord channels[DSL_CHANNELS];
  HostWindow window = nullptr;
  WaveFormat PrimaryFormat;
  int32_t SoundAvailable = 0;
  std::thread TrackerThread;
  std::atomic<int32_t> TrackerStop{0};
  std::shared_ptr<SoundEvent> trackerTick;
  // The tool's run: no device; the frame loop pulls the mixer.
  bool virtualDevice = false;
  bool recording = false;
  std::vector<int16_t> recorded;
  uint32_t pullTenths = 0;     // fraction of a frame carried between pulls, in tenths
  uint32_t trackerTenths = 0;  // output time since the last position pass, in tenths of a frame
  uint64_t framesMixed = 0;
  bool noDeviceReported = false;
  // A process that ends without releasing the device (a failed start-up) still stops the
  // device and its threads before the tables they read go away.
  ~DslState();
};
extern DslState Dsl;
// Releases the device and returns every record to its start-up state (recording kept off,
// a missing device reported anew).
void DSLresetState();

int DSLcreate(HostWindow window, uint32_t capability);
void DSLrelease();
int DSLparseWave(int channel);
int DSLloadTable(int channel, const char* fileName);
int DSLcreateStream(int channel);
uint32_t DSLwriteStream(int channel, uint32_t offset, const void* data, uint32_t length);
int DSLplay(int channel, int looping);
int DSLstop(int channel);
int DSLstopAll();
int DSLreleaseAll();
int DSLgetStatus(int channel, uint32_t* status);
int DSLsetVolume(int channel, int32_t volume);
int DSLsetPan(int channel, int32_t pan);
int32_t DSLgetPosition(int channel);
// One pass of the position thread over the 32 channels.
void DSLtrackerPass();
// The primary format that a capability bit names (rate, channels and bits 0 for other values).
WaveFormat DSLformatFromCapability(uint32_t capability);

// Virtual device: chosen before DSLcreate; then no output device is opened.
void DSLsetVirtualDevice(bool on);
void DSLsetRecording(bool on);
const std::vector<int16_t>& DSLrecordedOutput();
// The frame loop's hook after each logic tick: in virtual mode mixes 705.6 frames (the
// fraction carried), with the position passes, notifications and loop jumps at their exact
// sample counts; outside virtual mode it does nothing.
void DSLpullVirtual();
// Mixes frames frames on the virtual device, as DSLpullVirtual does; out may be null.
void DSLmixVirtual(int frames, int16_t* out);
