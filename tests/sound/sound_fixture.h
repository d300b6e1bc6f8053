// Test fixtures of the sound tests: WAV files (support/wav_files.h), Ogg files made with the
// encoder, in-memory files.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/diag_capture.h"
#include "support/wav_files.h"

// An Ogg Vorbis file of frames frames: a tone per channel, encoded in memory.
std::vector<uint8_t> makeOgg(uint32_t frames, int channels = 2, long rate = 44100);
// The whole stream decoded with vorbisfile alone, 16-bit interleaved.
std::vector<int16_t> decodeOgg(const std::vector<uint8_t>& file);

// The mixer's resampling of the mono samples x at rate to frames output frames, worked from
// the filter's definition in double precision and rounded to 16 bits.
std::vector<int> modelResample(const std::vector<double>& x, uint32_t rate, int frames);

// Installs itself as the sound layer's files and captures the diagnostic sink; names match
// case-insensitively.
class MemoryFiles {
 public:
  MemoryFiles();
  ~MemoryFiles();
  void add(const std::string& name, std::vector<uint8_t> bytes);
  DiagCapture diagnostics;
  std::vector<std::string>& lines = diagnostics.lines;
  static MemoryFiles* current;
  std::map<std::string, std::vector<uint8_t>> files;  // key: lower-case name
};

// Starts the virtual device and the stream player; ends them afterwards.
class VirtualSound {
 public:
  VirtualSound();
  ~VirtualSound();
};
