// The audio output device when none can be opened.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/audio.h"

namespace {

void silence(void*, int16_t* out, int frames) {
  for (int i = 0; i < 2 * frames; ++i) out[i] = 0;
}

// An environment variable set for the object's life, the old value back afterwards.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv(name, value, 1);
  }
  ~EnvVar() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// What the process writes to standard error while f runs.
template <typename F>
std::string standardErrorOf(F f) {
  std::fflush(stderr);
  FILE* tmp = std::tmpfile();
  const int saved = dup(2);
  dup2(fileno(tmp), 2);
  f();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string text;
  std::rewind(tmp);
  for (int c; (c = std::fgetc(tmp)) != EOF;) text.push_back(static_cast<char>(c));
  std::fclose(tmp);
  return text;
}

// ALSA names a device that does not exist: SDL's one reason is kept, ALSA's own lines are not
// printed.
TEST(HostAudio, NoDeviceGivesOneReasonAndNoAlsaLines) {
  EnvVar driver("SDL_AUDIODRIVER", "alsa");
  EnvVar device("AUDIODEV", "tarvose_no_such_pcm");
  bool opened = true;
  const std::string err = standardErrorOf([&] { opened = HOSTopenAudio(silence, nullptr); });
  EXPECT_FALSE(opened);
  EXPECT_FALSE(HOSTaudioOpen());
  EXPECT_STRNE(HOSTaudioError(), "");
  EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;
  HOSTcloseAudio();
}

}  // namespace
