// The audio output device: 44100 Hz, 16-bit signed, stereo, pulled by a callback.
#pragma once
#include <cstdint>

enum : int { HOST_AUDIO_RATE = 44100, HOST_AUDIO_CHANNELS = 2 };

// Fills frames interleaved stereo frames; runs on the device's own thread, so it must not block.
using HostAudioCallback = void (*)(void* user, int16_t* out, int frames);

// Opens the default device and starts pulling; false when no device can be opened.
bool HOSTopenAudio(HostAudioCallback callback, void* user);
// Stops pulling and closes the device; the callback has returned for the last time afterwards.
void HOSTcloseAudio();
bool HOSTaudioOpen();
// Why the last HOSTopenAudio failed, in SDL's words; empty after a success.
const char* HOSTaudioError();
