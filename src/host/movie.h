// The movie decoder: one MPEG-1 program stream read from a plain file, its pictures turned
// into B,G,R,A frames at any size and its sound into 44100 Hz 16-bit stereo.
//
// Only the MPEG demuxer runs, on our own reader of the one file: no protocol, playlist or
// concatenation can make it open another file or an address. Decoding runs on the caller's
// thread, so what a given clock time shows is the same on every run.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HostMovie {
 public:
  // Opens the file (a host UTF-8 path); null with the reason in *why.
  static std::unique_ptr<HostMovie> open(const std::string& path, std::string* why);
  ~HostMovie();
  HostMovie(const HostMovie&) = delete;
  HostMovie& operator=(const HostMovie&) = delete;

  bool hasVideo() const;
  bool hasAudio() const;
  // The pictures' own size; 0 without video.
  int width() const;
  int height() const;

  // Decodes until the current picture is the last one that starts at or before ms (the first
  // one before it starts) and audioFrames sound frames have been produced since time 0.
  void advance(int64_t ms, int64_t audioFrames);
  // The sound produced by advance and not yet taken, interleaved stereo.
  void takeAudio(std::vector<int16_t>& out);
  // Everything is decoded and ms is past the last picture's time and the last sound.
  bool ended(int64_t ms) const;
  // The number of the current picture in decoding order from the last seek, -1 before one.
  int64_t pictureIndex() const;
  // Starts over at ms: the next advance shows the picture of ms and sound from ms on.
  bool seek(int64_t ms);
  // The current picture scaled to w x h into rows of pitch bytes; false without one.
  bool picture(uint8_t* out, int pitch, int w, int h);

  struct Impl;

 private:
  explicit HostMovie(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};
