// The audio output device on SDL2: 44100 Hz, 16-bit signed, stereo.
#include "host/audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstring>
#include <string>

namespace {

struct AudioState {
  SDL_AudioDeviceID device = 0;
  bool subsystemUp = false;
  HostAudioCallback callback = nullptr;
  void* user = nullptr;
  std::string error;
};
AudioState A;

void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// SDL loads libasound itself, and without a device ALSA prints a screen of its own errors
// before SDL reports the one that matters. The library is loaded here first, so that SDL gets
// the same instance, and stays loaded: its handler then points at this file for good. Set once
// on the main thread before SDL starts any audio thread.
void quietAlsa() {
  static bool done = false;
  if (done) return;
  done = true;
  void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(lib, "snd_lib_error_set_handler"));
  if (setHandler) setHandler(dropAlsaMessage);
}

bool fail(const char* what) {
  const char* why = SDL_GetError();
  A.error = why && *why ? why : what;
  return false;
}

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
  A.error.clear();
  quietAlsa();
  if (!A.subsystemUp) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail("no audio driver");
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
    fail("no audio device");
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

const char* HOSTaudioError() { return A.error.c_str(); }
