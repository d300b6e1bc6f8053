// Sound channel layer: the device and its 32 channels.
#include "sound/dsl.h"

#include <chrono>
#include <cstring>

#include "host/audio.h"
#include "host/diag.h"
#include "sound/mixer.h"
#include "sound/sound_io.h"
#include "sound/sync.h"

// Keeps 32 channel records in step with the mixer voices of the same numbers. A load reads a wave
// file, gives the voice a buffer and copies the samples in; a stream gets an empty buffer that its
// owner fills. While a channel plays, the tracker thread turns the mixer's wrapping cursor into a
// running position, and a loop thread corrects it after each loop jump. Loading, playing and
// stopping are refused until DSLcreate has set SoundAvailable. With the virtual device the frame
// loop pulls the mixer and drives the tracker by sample count.
DslState Dsl;

DslState::~DslState() {
  if (SoundAvailable && !virtualDevice) HOSTcloseAudio();
  // The stop word is stored before the tick is set, because the thread tests it only after waking.
  // On the virtual device its wait has no time limit, so the join would hang without the tick.
  TrackerStop.store(1);
  if (trackerTick) trackerTick->set();
  if (TrackerThread.joinable()) TrackerThread.join();
  // Loop threads own their event and request word: asked to stop, they may end on their own.
  for (ChannelRecord& c : channels) {
    if (!c.loopThread.joinable()) continue;
    if (c.loopStopRequest) c.loopStopRequest->store(1);
    if (c.loopEvent) c.loopEvent->set();
    c.loopThread.detach();
  }
}

namespace {

// How long a virtual pull waits for the sound threads to go quiet: a cap against a hang, long
// enough that a loaded machine never changes what is mixed.
constexpr int kQuietWaitMs = 10000;

bool validChannel(int ch) { return ch >= 0 && ch < DSL_CHANNELS; }

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Runs on the device's own thread and does not stop at events, so the device gets all the frames
// it asked for.
void audioCallback(void*, int16_t* out, int frames) { MIXrender(out, frames, false, nullptr); }

// The thread holds its own share of the tick. It puts the stop word back to 0 as it leaves.
void trackerBody(std::shared_ptr<SoundEvent> tick, bool virtualDevice) {
  for (;;) {
    // On the virtual device the pass follows the mixer's sample count, not the clock.
    tick->wait(virtualDevice ? -1 : 8);
    if (Dsl.TrackerStop.load() == 1) {
      Dsl.TrackerStop.store(0);
      return;
    }
    DSLtrackerPass();
  }
}

void loopBody(int ch, std::shared_ptr<SoundEvent> event, std::shared_ptr<std::atomic<int32_t>> stop) {
  ChannelRecord& c = Dsl.channels[ch];
  for (;;) {
    if (!event->wait(-1)) break;
    if (stop->load() == 1 || c.buffer.load() == 0) break;
    // The mixer has already jumped exactly at the loop end; take the cursor it landed on.
    uint32_t cursor = 0;
    if (!MIXgetCursor(ch, &cursor, nullptr)) break;
    // The tracker pass updates the same two words; the lock keeps the pair whole. Setting both to
    // the cursor hides the jump from it: in a buffer of 8000 frames, going from 4990 to 1010 would
    // otherwise look like a wrap and add 4020 frames.
    std::lock_guard<std::mutex> g(c.posLock);
    c.lastCursor.store(static_cast<int32_t>(cursor));
    c.position.store(static_cast<int32_t>(cursor));
  }
  // The ways out of the loop all meet here; the 0 is the answer that loopTeardown waits for.
  stop->store(0);
}

// Ends the channel's loop thread and may be called when there is none. Do not hold posLock here:
// the loop thread may need it before it can answer.
void loopTeardown(int ch) {
  ChannelRecord& c = Dsl.channels[ch];
  if (c.notify) {
    // Takes the event's plain pointer out of the mixer before the event itself is let go below.
    MIXsetLoopRegion(ch, 0, 0, nullptr);
    c.notify = 0;
  }
  if (c.loopThread.joinable()) {
    c.loopStopRequest->store(1);
    // 160 in steps of 8 allows at most 20 rounds, each waking the thread again, since it sleeps
    // without a time limit.
    c.loopStopBudget = 160;
    while (c.loopStopRequest->load() == 1 && c.loopStopBudget > 0) {
      c.loopEvent->set();
      // The 8 ms step, checked each millisecond so that an answering thread costs no more.
      for (int i = 0; i < 8 && c.loopStopRequest->load() == 1; ++i) sleepMs(1);
      c.loopStopBudget -= 8;
    }
    // A thread that has not answered is abandoned; it owns its event and request word.
    if (c.loopStopRequest->load() == 0) c.loopThread.join();
    else c.loopThread.detach();
  }
  c.loopEvent.reset();
  c.loopStopRequest.reset();
}

void releaseBuffer(int ch) {
  ChannelRecord& c = Dsl.channels[ch];
  // Cleared before the mixer lets the samples go, so that the sound threads see the channel as
  // empty first.
  c.buffer.store(0);
  MIXreleaseBuffer(ch);
}

// Leaves the loop thread, its event and its request word alone, so loopTeardown must have run
// before.
void clearChannel(ChannelRecord& c) {
  std::memset(c.name, 0, sizeof c.name);
  c.buffer.store(0);
  if (c.fileData) SNDfreeData(c.fileData);
  c.fileData = nullptr;
  c.fileSize = 0;
  c.pcmBytes = 0;
  c.flags.store(0);
  c.pcmOffset = 0;
  c.format = WaveFormat{};
  c.totalFrames.store(0);
  c.position.store(0);
  c.foldStart.store(0);
  c.foldEnd.store(0);
  c.lastCursor.store(0);
  c.loopStart = c.loopEnd = 0;
  c.notify = 0;
  c.loopStopBudget = 0;
}

void freeFileData(ChannelRecord& c) {
  SNDfreeData(c.fileData);
  c.fileData = nullptr;
  c.fileSize = 0;
}

// A new, empty buffer for the channel: stops it and releases the old buffer as a load does,
// then creates one in the record's format.
int replaceBuffer(int ch) {
  // The caller must have put format and pcmBytes in the record. If the mixer refuses them, buffer
  // stays 0 and the old sound is gone as well.
  ChannelRecord& c = Dsl.channels[ch];
  if (c.flags.load() & CH_PLAYING) {
    loopTeardown(ch);
    MIXstop(ch);
    c.flags.fetch_and(~CH_PLAYING);
  } else {
    loopTeardown(ch);
  }
  releaseBuffer(ch);
  if (!MIXcreateBuffer(ch, c.format, c.pcmBytes)) return 0;
  c.buffer.store(1);
  return 1;
}

}  // namespace

// Each rate owns four bits in rising order; within them the low bit of the index means stereo and
// the next one 16 bits. 0x800 is bit 11, so group 2 and index 3: 44100 Hz, stereo, 16 bits. Zero
// or several bits at once match no row.
WaveFormat DSLformatFromCapability(uint32_t capability) {
  static const uint32_t kRates[5] = {11025, 22050, 44100, 48000, 96000};
  for (int group = 0; group < 5; ++group) {
    for (int i = 0; i < 4; ++i) {
      if (capability != (1u << (group * 4 + i))) continue;
      const int channels = (i & 1) ? 2 : 1;
      const int bits = (i & 2) ? 16 : 8;
      return WAVmakeFormat(channels, bits, kRates[group]);
    }
  }
  WaveFormat f = WAVmakeFormat(0, 0, 0);
  return f;
}

int DSLcreate(HostWindow window, uint32_t capability) {
  if (!window) {
    SNDdiag("sound device refused: no window");
    return 0;
  }
  if (Dsl.SoundAvailable == 1) DSLrelease();
  Dsl.window = window;
  Dsl.PrimaryFormat = DSLformatFromCapability(capability);
  if (!Dsl.virtualDevice && !HOSTopenAudio(audioCallback, nullptr)) {
    // Once: SndInit asks again, and the answer will not change while the game runs.
    if (!Dsl.noDeviceReported) {
      Dsl.noDeviceReported = true;
      DIAGreport("sound",
                 "DSLcreate : DirectSoundCreate error: no sound device (%s); the game runs without sound; "
                 "SDL_AUDIODRIVER chooses another driver",
                 HOSTaudioError());
    }
    return 0;
  }
  for (int ch = 0; ch < DSL_CHANNELS; ++ch) clearChannel(Dsl.channels[ch]);
  MIXreset();
  // The stop word and the tick must be ready before the thread starts, as it uses both at once. It
  // gets a copy of the virtual flag, so a later change does not reach a running thread.
  Dsl.TrackerStop.store(0);
  Dsl.trackerTick = std::make_shared<SoundEvent>();
  Dsl.TrackerThread = SYNstartThread([tick = Dsl.trackerTick, v = Dsl.virtualDevice] { trackerBody(tick, v); });
  Dsl.pullTenths = 0;
  Dsl.trackerTenths = 0;
  Dsl.SoundAvailable = 1;
  return 1;
}

void DSLrelease() {
  if (!Dsl.SoundAvailable) return;
  // The tracker goes first, so that no pass reads the records while they are being emptied.
  if (Dsl.TrackerThread.joinable()) {
    Dsl.TrackerStop.store(1);
    Dsl.trackerTick->set();
    Dsl.TrackerThread.join();
  }
  Dsl.TrackerStop.store(0);
  // Must come while SoundAvailable is still 1; with 0 it would return at once and leave the
  // buffers and loop threads behind.
  DSLreleaseAll();
  if (!Dsl.virtualDevice) HOSTcloseAudio();
  for (int ch = 0; ch < DSL_CHANNELS; ++ch) clearChannel(Dsl.channels[ch]);
  MIXreset();
  Dsl.SoundAvailable = 0;
}

void DSLresetState() {
  // Comes before virtualDevice is cleared, because the release looks at that flag to decide
  // whether there is a host device to close.
  DSLrelease();
  Dsl.virtualDevice = false;
  Dsl.recording = false;
  Dsl.recorded.clear();
  Dsl.framesMixed = 0;
  Dsl.window = nullptr;
  Dsl.noDeviceReported = false;
}

// On success the file stays in fileData for the caller to copy from and free. On failure it is
// freed, and pcmBytes and format keep their former values.
int DSLparseWave(int channel) {
  if (!validChannel(channel)) return 0;
  ChannelRecord& c = Dsl.channels[channel];
  if (!c.name[0]) return 0;
  if (c.fileData) freeFileData(c);
  uint32_t size = 0;
  c.fileData = SNDreadData(c.name, &size);
  if (!c.fileData) {
    SNDdiag("sound \"%s\" not found", c.name);
    return 0;
  }
  c.fileSize = size;
  WaveImage w;
  if (!WAVparse(c.fileData, size, w)) {
    SNDdiag("sound \"%s\" does not decode", c.name);
    freeFileData(c);
    return 0;
  }
  c.pcmOffset = w.pcmOffset;
  c.pcmBytes = w.pcmBytes;
  c.format = w.format;
  return 1;
}

int DSLloadTable(int channel, const char* fileName) {
  if (!Dsl.SoundAvailable || !validChannel(channel)) return 0;
  ChannelRecord& c = Dsl.channels[channel];
  if (c.flags.load() & CH_PLAYING) {
    loopTeardown(channel);
    MIXstop(channel);
    c.flags.fetch_and(~CH_PLAYING);
  }
  // Also reached when the channel is not marked as playing, where a loop thread may still be left.
  // From here on the old sound is lost, even if the new file cannot be loaded.
  loopTeardown(channel);
  releaseBuffer(channel);
  std::memset(c.name, 0, sizeof c.name);
  // One byte less than the field, so a long name is cut at 259 characters and the zero at the end
  // stays.
  if (fileName) std::strncpy(c.name, fileName, sizeof c.name - 1);
  if (!DSLparseWave(channel)) return 0;
  if (!MIXcreateBuffer(channel, c.format, c.pcmBytes)) {
    freeFileData(c);
    SNDdiag("sound \"%s\" refused: no buffer on channel %d", c.name, channel);
    return 0;
  }
  c.buffer.store(1);
  // The mixer copies the samples into its own buffer, which is why the file can be freed right
  // after.
  MIXwrite(channel, 0, c.fileData + c.pcmOffset, c.pcmBytes);
  freeFileData(c);
  return 1;
}

int DSLcreateStream(int channel) {
  if (!Dsl.SoundAvailable || !validChannel(channel)) return 0;
  ChannelRecord& c = Dsl.channels[channel];
  // A stream has no file; the empty name also makes DSLparseWave refuse the channel.
  std::memset(c.name, 0, sizeof c.name);
  if (!replaceBuffer(channel)) {
    SNDdiag("stream refused: no buffer on channel %d", channel);
    return 0;
  }
  return 1;
}

// The buffer is a ring: in one of 1000 bytes, 300 bytes written at 900 put 100 at the end and 200
// at the start. A length above the buffer's size is cut to it, and the result is the bytes taken.
uint32_t DSLwriteStream(int channel, uint32_t offset, const void* data, uint32_t length) {
  if (!Dsl.SoundAvailable || !validChannel(channel)) return 0;
  if (!Dsl.channels[channel].buffer.load()) return 0;
  return MIXwrite(channel, offset, data, length);
}

int DSLplay(int channel, int looping) {
  if (!Dsl.SoundAvailable || !validChannel(channel)) return 0;
  ChannelRecord& c = Dsl.channels[channel];
  if (!c.buffer.load()) return 0;
  // A loop end above 0 asks for a loop region. It is set before play begins, so the first run
  // through already jumps at its end.
  if (c.loopEnd > 0) {
    // A second play keeps the loop thread that is already there.
    if (!c.loopThread.joinable()) {
      c.loopEvent = std::make_shared<SoundEvent>();
      c.loopStopRequest = std::make_shared<std::atomic<int32_t>>(0);
      c.loopThread = SYNstartThread(
          [channel, ev = c.loopEvent, stop = c.loopStopRequest] { loopBody(channel, ev, stop); });
    }
    if (!MIXsetLoopRegion(channel, c.loopStart > 0 ? c.loopStart : 0, c.loopEnd, c.loopEvent.get())) {
      loopTeardown(channel);
      return 0;
    }
    c.notify = 1;
  }
  {
    // Position and cursor restart as a pair, so a tracker pass cannot measure the new play against
    // the old cursor.
    std::lock_guard<std::mutex> g(c.posLock);
    c.lastCursor.store(0);
    c.position.store(0);
  }
  if (!MIXplay(channel, (looping & 1) != 0)) {
    SNDdiag("sound \"%s\" cannot play on channel %d", c.name, channel);
    return 0;
  }
  // Set only once the mixer has accepted the play; the tracker skips the channel until then.
  c.flags.fetch_or(CH_PLAYING);
  return 1;
}

int DSLstop(int channel) {
  if (!Dsl.SoundAvailable || !validChannel(channel)) return 0;
  ChannelRecord& c = Dsl.channels[channel];
  // A channel not marked as playing counts as stopped already, which is success.
  if (!(c.flags.load() & CH_PLAYING)) return 1;
  loopTeardown(channel);
  MIXstop(channel);
  // The mixer resumes from wherever the cursor stands, so without this the next play would start
  // in the middle.
  MIXsetCursor(channel, 0);
  c.flags.fetch_and(~CH_PLAYING);
  return 1;
}

int DSLstopAll() {
  if (!Dsl.SoundAvailable) return 0;
  for (int ch = 0; ch < DSL_CHANNELS; ++ch) DSLstop(ch);
  return 1;
}

int DSLreleaseAll() {
  if (!Dsl.SoundAvailable) return 0;
  for (int ch = 0; ch < DSL_CHANNELS; ++ch) {
    DSLstop(ch);
    // DSLstop returns early for a channel not marked as playing, so a leftover loop thread is
    // ended here.
    loopTeardown(ch);
    releaseBuffer(ch);
  }
  return 1;
}

// Asking also updates the record: when the mixer has run out of a one-shot sound, this clears
// CH_PLAYING and ends the loop thread, which may take a while. A result of 1 with status 0 means
// stopped; a result of 0 means there was nothing to ask.
int DSLgetStatus(int channel, uint32_t* status) {
  if (status) *status = 0;
  if (!Dsl.SoundAvailable || !validChannel(channel)) return 0;
  ChannelRecord& c = Dsl.channels[channel];
  if (!c.buffer.load()) return 0;
  int playing = 0;
  if (!MIXstatus(channel, &playing)) {
    SNDdiag("channel %d: its status cannot be read", channel);
    return 0;
  }
  if (playing) {
    c.flags.fetch_or(CH_PLAYING);
    if (status) *status = CH_PLAYING;
    return 1;
  }
  loopTeardown(channel);
  c.flags.fetch_and(~CH_PLAYING);
  return 1;
}

int DSLsetVolume(int channel, int32_t volume) {
  if (!Dsl.SoundAvailable || !validChannel(channel)) return 0;
  if (volume < 0) volume = 0;
  if (volume > 100) volume = 100;
  // Percent becomes hundredths of a decibel: 100 gives 0, 50 gives -5000 (-50 dB), and 0 gives
  // -10000, which the mixer treats as silence. A new buffer resets volume and pan, so set them
  // after loading.
  if (!MIXsetVolume(channel, volume * 100 - 10000)) {
    SNDdiag("channel %d: its volume cannot be set", channel);
    return 0;
  }
  return 1;
}

int DSLsetPan(int channel, int32_t pan) {
  if (!Dsl.SoundAvailable || !validChannel(channel)) return 0;
  if (pan < -100) pan = -100;
  if (pan > 100) pan = 100;
  // Same unit as the volume: 50 gives 5000, which lowers the left side by 50 dB and leaves the
  // right as it is.
  if (!MIXsetPan(channel, pan * 100)) {
    SNDdiag("channel %d: its pan cannot be set", channel);
    return 0;
  }
  return 1;
}

// The cursor in frames, or -1 when the channel is not playing. It must not take posLock, because
// the tracker pass calls it with that lock held.
int32_t DSLgetPosition(int channel) {
  if (!Dsl.SoundAvailable || !validChannel(channel)) return -1;
  if (!Dsl.channels[channel].buffer.load()) return -1;
  int playing = 0;
  if (!MIXstatus(channel, &playing) || !playing) return -1;
  uint32_t cursor = 0;
  if (!MIXgetCursor(channel, &cursor, nullptr)) return -1;
  return static_cast<int32_t>(cursor);
}

void DSLtrackerPass() {
  for (int ch = 0; ch < DSL_CHANNELS; ++ch) {
    ChannelRecord& c = Dsl.channels[ch];
    if (!(c.flags.load() & CH_PLAYING) || !c.buffer.load()) continue;
    std::lock_guard<std::mutex> g(c.posLock);
    const int32_t cur = DSLgetPosition(ch);
    if (cur < 0) continue;
    const int32_t last = c.lastCursor.load();
    int32_t pos = c.position.load() + cur - last;
    const uint32_t align = c.format.blockAlign ? c.format.blockAlign : 1;
    // A cursor that went backwards has wrapped once, so one buffer length is added: with 44100
    // frames, going from 44000 to 250 advances 350. Passes must come more often than the buffer
    // goes round, or a whole turn is lost.
    if (cur < last) pos += static_cast<int32_t>(c.pcmBytes / align);
    c.lastCursor.store(cur);
    const int32_t total = c.totalFrames.load();
    if (total > 0) pos %= total;
    const int32_t foldEnd = c.foldEnd.load();
    // Folds the position back into the repeated part: with 1000 and 5000, 5010 becomes 1010. The
    // cleared values 0 and 0 change nothing.
    if (foldEnd >= 0 && pos >= foldEnd) pos += c.foldStart.load() - foldEnd;
    c.position.store(pos);
  }
}

void DSLsetVirtualDevice(bool on) { Dsl.virtualDevice = on; }

// Turning it on starts a new take; turning it off keeps the old one for reading.
void DSLsetRecording(bool on) {
  Dsl.recording = on;
  if (on) Dsl.recorded.clear();
}

const std::vector<int16_t>& DSLrecordedOutput() { return Dsl.recorded; }

// Works in slices that end at the next position pass or at an event, whichever is first. DSLcreate
// must have run, since it makes the tick used here.
void DSLmixVirtual(int frames, int16_t* out) {
  constexpr uint32_t kPassTenths = 3528;  // 8 ms of 44100 Hz, in tenths of a frame
  int16_t scratch[2 * 512];
  // Decoders fill their rings first: what is mixed never depends on the machine's speed.
  SYNwaitQuiet(kQuietWaitMs);
  while (frames > 0) {
    // Rounded up to whole frames, with the excess carried: four passes of 353 frames and one of
    // 352 make 1764, exactly five times 352.8.
    const uint32_t toPass = (kPassTenths - Dsl.trackerTenths + 9) / 10;
    int n = frames;
    if (static_cast<uint32_t>(n) > toPass) n = static_cast<int>(toPass);
    if (n > 512) n = 512;
    bool fired = false;
    // May return fewer frames than asked, because it stops at an event; the rest is mixed in later
    // rounds.
    const int done = MIXrender(scratch, n, true, &fired);
    if (out) {
      std::memcpy(out, scratch, sizeof(int16_t) * 2 * static_cast<size_t>(done));
      out += 2 * done;
    }
    if (Dsl.recording) Dsl.recorded.insert(Dsl.recorded.end(), scratch, scratch + 2 * done);
    Dsl.framesMixed += static_cast<uint64_t>(done);
    frames -= done;
    Dsl.trackerTenths += static_cast<uint32_t>(done) * 10;
    // Lets the woken threads finish their work before the next samples are mixed.
    if (fired) SYNwaitQuiet(kQuietWaitMs);
    if (Dsl.trackerTenths >= kPassTenths) {
      Dsl.trackerTenths -= kPassTenths;
      // The pass runs to its end while mixing stands still, so it reads the cursors at this exact
      // sample count.
      Dsl.trackerTick->set();
      SYNwaitQuiet(kQuietWaitMs);
    }
  }
}

void DSLpullVirtual() {
  if (!Dsl.virtualDevice || !Dsl.SoundAvailable) return;
  Dsl.pullTenths += 7056;  // 44100 x 16 / 1000 = 705.6 frames per logic tick
  // The first pull gives 705 frames and carries 6 tenths; the second has 7062 tenths, so 706
  // frames with 2 carried.
  const int frames = static_cast<int>(Dsl.pullTenths / 10);
  Dsl.pullTenths %= 10;
  DSLmixVirtual(frames, nullptr);
}
