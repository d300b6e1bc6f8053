// Test fixtures of the sound tests: WAV bytes, Ogg files made with the encoder, in-memory files.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sound/wave.h"

// A WAV image; samples are raw bytes of the data chunk.
std::vector<uint8_t> makeWav(const WaveFormat& f, const std::vector<uint8_t>& data, bool extensible = false);
// 16-bit little-endian bytes of the samples.
std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples);
// A mono 16-bit WAV of frames copies of value at rate.
std::vector<uint8_t> constantWav(int16_t value, uint32_t frames, uint32_t rate = 44100, int channels = 1);
// An Ogg Vorbis file of frames frames: a tone per channel, encoded in memory.
std::vector<uint8_t> makeOgg(uint32_t frames, int channels = 2, long rate = 44100);
// The whole stream decoded with vorbisfile alone, 16-bit interleaved.
std::vector<int16_t> decodeOgg(const std::vector<uint8_t>& file);

// Installs itself as the sound layer's files and diagnostics; names match case-insensitively.
class MemoryFiles {
 public:
  MemoryFiles();
  ~MemoryFiles();
  void add(const std::string& name, std::vector<uint8_t> bytes);
  std::vector<std::string> lines;  // diagnostic lines
  static MemoryFiles* current;
  std::map<std::string, std::vector<uint8_t>> files;  // key: lower-case name
};

// Starts the virtual device and the stream player; ends them afterwards.
class VirtualSound {
 public:
  VirtualSound();
  ~VirtualSound();
};
