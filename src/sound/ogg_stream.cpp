// Stream-channel interface: the Ogg player's 32 stream channels, as the sound commands see them.
#include "sound/ogg_stream.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "sound/dsl.h"
#include "sound/ogg_decoder.h"
#include "sound/sound_io.h"
#include "sound/stream_buffer.h"

// Gives each stream channel a decoder and the sink it feeds, and keeps both in StreamChannels, the
// state that all calls here share. OGSinit must come first, since OGSopen and OGSfileExists return
// 0 until the factory is ready. OGSopen then builds the pair, OGSplay starts it, and OGSclose or
// the next OGSopen on that channel destroys it. A separate master decoder, tied to no channel,
// carries the host settings and answers file queries.
StreamChannelState StreamChannels;

namespace {

const char* const kGameTitle = "TARVOSE";
// How long OGSplay waits for the first block to play (the decoder fills it at once).
constexpr int kStartWaitMs = 10000;

bool validChannel(int ch) { return ch >= 0 && ch < OGS_CHANNELS; }
bool ready() { return StreamChannels.factory == 1; }
bool both(int ch) {
  return validChannel(ch) && StreamChannels.StreamDecoders[ch] && StreamChannels.StreamSinks[ch];
}

// Leaves both pointers null, so both() turns false and later calls on the channel return early
// instead of reaching freed objects.
void dropChannel(int ch) {
  StreamChannelState& s = StreamChannels;
  // The decoder first: its destructor ends the decode thread, which closes the sink.
  OGSdestroyDecoder(s.StreamDecoders[ch]);
  s.StreamDecoders[ch] = nullptr;
  delete s.StreamSinks[ch];
  s.StreamSinks[ch] = nullptr;
}

}  // namespace

int OGSinit(HostWindow window) {
  StreamChannelState& s = StreamChannels;
  if (s.factory == 0) s.factory = OGSinitFactory();
  s.MasterDecoder = OGScreateDecoder();
  if (!s.MasterDecoder) {
    // Without a master nothing is kept: clearing factory makes ready() false, and a later OGSinit
    // starts the factory again.
    OGSdestroyAllDecoders();
    s.factory = 0;
    return 0;
  }
  // The tables are overwritten, not freed, so channels still open must go through OGSshutdown
  // first, as SNDreinit does.
  for (int ch = 0; ch < OGS_CHANNELS; ++ch) {
    s.StreamDecoders[ch] = nullptr;
    s.StreamSinks[ch] = nullptr;
  }
  s.MasterDecoder->setHost(window, kGameTitle);
  s.MasterDecoder->setFolders(nullptr, nullptr, 1);
  s.MasterDecoder->syncKeyMode(0);
  s.MasterDecoder->passThrough(0);
  s.MasterDecoder->syncTrailerKeyMode(2);
  return 1;
}

void OGSshutdown() {
  StreamChannelState& s = StreamChannels;
  for (int ch = 0; ch < OGS_CHANNELS; ++ch) dropChannel(ch);
  OGSdestroyDecoder(s.MasterDecoder);
  s.MasterDecoder = nullptr;
  if (s.factory) OGSdestroyAllDecoders();
  s.factory = 0;
}

void OGSsetHost(HostWindow window) {
  StreamChannelState& s = StreamChannels;
  if (!ready() || !s.MasterDecoder) return;
  s.MasterDecoder->setHost(window, kGameTitle);
  s.MasterDecoder->setFolders(nullptr, nullptr, 1);
}

int OGSfileExists(const char* name) {
  if (!ready() || !StreamChannels.MasterDecoder) return 0;
  return StreamChannels.MasterDecoder->fileExists(name);
}

int OGSopen(int channel, const char* name) {
  if (!ready() || !validChannel(channel) || !Dsl.SoundAvailable) return 0;
  dropChannel(channel);
  StreamBuffer* sink = new StreamBuffer();
  sink->channel = channel;
  OggDecoder* decoder = OGScreateDecoder();
  // Both pointers are stored before the null check, so a sink left without a decoder still has an
  // owner: the next OGSopen on the channel, or OGSshutdown, deletes it.
  StreamChannels.StreamSinks[channel] = sink;
  StreamChannels.StreamDecoders[channel] = decoder;
  if (!decoder) return 0;
  decoder->setSink(sink);
  decoder->setCallback(OGSnullCallback, 0);
  return decoder->open(name);
}

int OGSclose(int channel) {
  if (!both(channel)) return 0;
  dropChannel(channel);
  return 1;
}

int OGSplay(int channel, const char* name, int32_t loopStart, int32_t loopEnd, int32_t left, int32_t right) {
  if (!both(channel)) return 0;
  OggDecoder* d = StreamChannels.StreamDecoders[channel];
  StreamBuffer* sink = StreamChannels.StreamSinks[channel];
  OGSstop(channel);
  // The sink is muted while the stream starts; the requested volume is set after the wait below.
  sink->setVolume(0, 0);
  d->setLoopStart(loopStart);
  d->setLoopEnd(loopEnd);
  if (!d->play()) return 0;
  // Bounded: a decoder that ends or fails without starting the sink releases the wait too.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartWaitMs);
  while (!sink->started.load() && d->getState() != OGS_STOPPED && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  sink->setVolume(left, right);
  ChannelRecord& c = Dsl.channels[channel];
  std::memset(c.name, 0, sizeof c.name);
  // At most size - 1 bytes are copied over the zeroed field, so the name stays terminated even
  // when it is cut.
  if (name) std::strncpy(c.name, name, sizeof c.name - 1);
  return 1;
}

int OGSstop(int channel) {
  if (!both(channel)) return 0;
  StreamChannels.StreamDecoders[channel]->stop();
  return 1;
}

int OGSsetLoop(int channel, int32_t loopStart, int32_t loopEnd) {
  if (!both(channel)) return 0;
  OggDecoder* d = StreamChannels.StreamDecoders[channel];
  d->setLoopStart(loopStart);
  d->setLoopEnd(loopEnd);
  return 1;
}

int OGSsetVolume(int channel, int32_t left, int32_t right) {
  if (both(channel)) StreamChannels.StreamSinks[channel]->setVolume(left, right);
  return 1;
}

int32_t OGSgetPosition(int channel) {
  if (!both(channel)) return -1;
  // The decoder only tells whether there is a position at all; the value returned comes from the
  // channel record.
  if (StreamChannels.StreamDecoders[channel]->tell() < 0) return -1;
  return Dsl.channels[channel].position.load();
}

int OGSdecodeToBuffer(int channel) {
  // Returns -1 when there is no decoder, which is nonzero, so callers must compare with 1 as
  // decodeOggInto does.
  if (!validChannel(channel) || !StreamChannels.StreamDecoders[channel]) return -1;
  return StreamChannels.StreamDecoders[channel]->decodeToStaticBuffer(channel);
}

int OGSnullCallback(int32_t, int32_t, int32_t) { return 0; }
