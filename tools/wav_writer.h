// RIFF WAV files of 16-bit PCM samples, for the tool's recorded audio and the sample game's effects.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

// The whole file; samples are interleaved when channels > 1.
std::vector<uint8_t> TOOLwavFile(std::span<const int16_t> samples, int channels, uint32_t rate);
