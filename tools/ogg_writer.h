// Ogg Vorbis files encoded from a sample function, for fixtures and the sample game's music.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

// sample(frame, channel) gives each sample in -1..1; quality as vorbisenc's VBR (-0.1 to 1).
std::vector<uint8_t> TOOLencodeOgg(uint32_t frames, int channels, long rate, float quality, int serial,
                                   const std::function<float(uint32_t frame, int channel)>& sample);
