// The audio output device on SDL2: 44100 Hz, 16-bit signed, stereo.
#include "host/audio.h"

#include <SDL.h>

#include <cstring>

namespace {

struct AudioState {
  SDL_AudioDeviceID device = 0;
  bool subsystemUp = false;
  HostAudioCallback callback = nullptr;
  void* user = nullptr;
};
AudioState A;

void sdlCallback(void*, Uint8* stream, int len) {
  const int frames = len / (HOST_AUDIO_CHANNELS * 2);
  if (!A.callback) {
    std::memset(stream, 0, static_cast<size_t>(len));
    return;
  }
  A.callback(A.user, reinterpret_cast<int16_t*>(stream), frames);
}

}  // namespace

bool HOSTopenAudio(HostAudioCallback callback, void* user) {
  if (A.device) HOSTcloseAudio();
  if (!A.subsystemUp) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    A.subsystemUp = true;
  }
  A.callback = callback;
  A.user = user;
  SDL_AudioSpec want{};
  want.freq = HOST_AUDIO_RATE;
  want.format = AUDIO_S16SYS;
  want.channels = HOST_AUDIO_CHANNELS;
  want.samples = 1024;
  want.callback = sdlCallback;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts, so the mixer always sees exactly this format.
  A.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (A.device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    A.subsystemUp = false;
    A.callback = nullptr;
    return false;
  }
  SDL_PauseAudioDevice(A.device, 0);
  return true;
}

void HOSTcloseAudio() {
  if (A.device) {
    SDL_CloseAudioDevice(A.device);
    A.device = 0;
  }
  if (A.subsystemUp) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    A.subsystemUp = false;
  }
  A.callback = nullptr;
  A.user = nullptr;
}

bool HOSTaudioOpen() { return A.device != 0; }
