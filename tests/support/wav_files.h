// Test helpers: WAV files written byte by byte.
#pragma once
#include <cstdint>
#include <vector>

#include "sound/wave.h"

// A WAV image; samples are raw bytes of the data chunk.
std::vector<uint8_t> makeWav(const WaveFormat& f, const std::vector<uint8_t>& data, bool extensible = false);
// 16-bit little-endian bytes of the samples.
std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples);
// A 16-bit WAV of frames copies of value at rate.
std::vector<uint8_t> constantWav(int16_t value, uint32_t frames, uint32_t rate = 44100, int channels = 1);
