// Stream-channel interface: the Ogg player's 32 stream channels, as the sound commands see them.
#pragma once
#include <cstdint>

#include "host/window.h"

// Declares the stream-channel calls and the state behind them. The two classes are only named
// here, because the state holds plain pointers to them.
class OggDecoder;
class StreamBuffer;

enum : int32_t { OGS_CHANNELS = 32 };

struct StreamChannelState {
  OggDecoder* StreamDecoders[OGS_CHANNELS] = {};
  StreamBuffer* StreamSinks[OGS_CHANNELS] = {};
  // Belongs to no channel; with the 32 channel decoders it makes 33, the size of DecoderInstances.
  OggDecoder* MasterDecoder = nullptr;
  int32_t factory = 0;  // 1 while the decoder factory is ready
};
extern StreamChannelState StreamChannels;

int OGSinit(HostWindow window);
void OGSshutdown();
void OGSsetHost(HostWindow window);
int OGSfileExists(const char* name);
int OGSopen(int channel, const char* name);
int OGSclose(int channel);
int OGSplay(int channel, const char* name, int32_t loopStart, int32_t loopEnd, int32_t left, int32_t right);
int OGSstop(int channel);
int OGSsetLoop(int channel, int32_t loopStart, int32_t loopEnd);
// Returns 1 even when the channel has no open stream.
int OGSsetVolume(int channel, int32_t left, int32_t right);
int32_t OGSgetPosition(int channel);
int OGSdecodeToBuffer(int channel);
int OGSnullCallback(int32_t event, int32_t value, int32_t user);
