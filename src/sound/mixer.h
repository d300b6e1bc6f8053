// The mixer: 32 sound buffers, each in its own format, mixed to 44100 Hz 16-bit stereo.
//
// A buffer behaves as a DirectSound secondary buffer: volume and pan in hundredths of a
// decibel, play cursor in the buffer's own frames, looping or one-shot play, position
// notifications and a loop region whose jump happens exactly at its end, inside the mix.
#pragma once
#include <cstdint>

#include "sound/wave.h"

class SoundEvent;
class SoundSignalTarget;

enum : int { MIX_VOICES = 32, MIX_MAX_NOTIFY = 8, MIX_RATE = 44100 };
// The movies' sound: inputs beside the 32 voices, one per movie source (8 slots x 4 sources).
enum : int { MIX_MOVIE_INPUTS = 32, MIX_MOVIE_QUEUE = MIX_RATE * 2 };

// A notification: target signalled with tag once the frame at frame has been played.
struct MixNotify {
  uint32_t frame = 0;
  SoundSignalTarget* target = nullptr;
  int tag = 0;
};

// Replaces the voice's buffer with a zeroed one of bytes bytes; 0 when the format cannot play,
// the size holds no whole frame, or memory is short (the old buffer then stays).
int MIXcreateBuffer(int voice, const WaveFormat& format, uint32_t bytes);
void MIXreleaseBuffer(int voice);
int MIXhasBuffer(int voice);
// Copies len bytes in at offset, wrapping at the end; the bytes copied (at most the buffer).
uint32_t MIXwrite(int voice, uint32_t offset, const void* data, uint32_t len);
// Starts from the current cursor; a playing buffer only changes its looping mode. 0 without a buffer.
int MIXplay(int voice, bool looping);
// Stops; the cursor stays. 0 without a buffer.
int MIXstop(int voice);
// 1 and *playing when the voice has a buffer, else 0.
int MIXstatus(int voice, int* playing);
// Play and write cursors in frames; 0 without a buffer.
int MIXgetCursor(int voice, uint32_t* play, uint32_t* write);
int MIXsetCursor(int voice, uint32_t frame);
// Hundredths of a decibel: volume -10000 (silence) to 0; pan -10000 to 10000.
int MIXsetVolume(int voice, int32_t volume);
int MIXsetPan(int voice, int32_t pan);
int MIXsetNotifications(int voice, const MixNotify* list, int count);
// end <= 0 or start >= end clears the region; event (may be null) is set at each jump.
int MIXsetLoopRegion(int voice, int32_t start, int32_t end, SoundEvent* event);

// A movie input is a queue of 44100 Hz stereo frames, played as it comes while the input runs
// and silence when it runs dry. Queues frames (at most MIX_MOVIE_QUEUE wait); the count taken.
int MIXqueueMovie(int input, const int16_t* frames, int count);
// Frames queued and not yet mixed.
int MIXmovieQueued(int input);
// Volume and balance in hundredths of a decibel, as MIXsetVolume and MIXsetPan take them.
void MIXsetMovieGain(int input, int32_t volume, int32_t balance);
void MIXsetMovieRunning(int input, bool running);
// Drops the queue and the settings.
void MIXclearMovie(int input);

// Mixes frames stereo frames into out. With stopAtEvent it returns early, after the frame in
// which an event was set, so that the caller can let the woken threads run first.
// Result: frames written; *fired tells whether an event was set.
int MIXrender(int16_t* out, int frames, bool stopAtEvent, bool* fired);
// Drops every buffer and setting.
void MIXreset();
