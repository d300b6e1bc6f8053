// Wave formats and the RIFF WAV file parser.
#pragma once
#include <cstddef>
#include <cstdint>

enum : uint16_t { WAVE_FORMAT_PCM = 1, WAVE_FORMAT_EXTENSIBLE = 0xFFFE };

// WAVEFORMATEXTENSIBLE as the files hold it: 40 bytes, little-endian fields.
struct WaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t cbSize = 0;
  uint16_t validBits = 0;
  uint32_t channelMask = 0;
  uint8_t subFormat[16] = {};
};
static_assert(sizeof(WaveFormat) == 40);

// KSDATAFORMAT_SUBTYPE_PCM.
extern const uint8_t kSubtypePcm[16];

// Speaker positions of a WAVE channel mask, in the order the channels carry them.
enum : uint32_t {
  WAV_SPEAKER_FL = 0x1,
  WAV_SPEAKER_FR = 0x2,
  WAV_SPEAKER_FC = 0x4,
  WAV_SPEAKER_LFE = 0x8,
  WAV_SPEAKER_BL = 0x10,
  WAV_SPEAKER_BR = 0x20,
  WAV_SPEAKER_FLC = 0x40,
  WAV_SPEAKER_FRC = 0x80,
  WAV_SPEAKER_BC = 0x100,
  WAV_SPEAKER_SL = 0x200,
  WAV_SPEAKER_SR = 0x400,
};

// The wave format rule: block alignment, bytes per second, tag and extension from c, b and r.
WaveFormat WAVmakeFormat(int channels, int bits, uint32_t rate);
// Fills a format from its first bytes (at most 40) as a "fmt " payload holds them.
WaveFormat WAVformatFromBytes(const uint8_t* bytes, size_t size);
// The speakers of the format's channels: an extensible format's own mask when it names one for
// every channel, else the usual layout of the count (3: FL FR FC; 5: FL FR FC BL BR; 7: FL FR
// FC LFE BC SL SR; 4, 6 and 8 as the wave format rule's masks). Channel i has the i-th lowest
// bit.
uint32_t WAVspeakerMask(const WaveFormat& f);
// 1 when a sound buffer can play the format: PCM (tag 1, or 0xFFFE with the PCM sub-format),
// 8 or 16 bits, 1 to 8 channels, a nonzero rate and a block alignment of channels x bytes.
int WAVformatPlayable(const WaveFormat& f);

// Result of parsing a WAV image: the format and where the PCM data lies in the image.
struct WaveImage {
  WaveFormat format;
  uint32_t pcmOffset = 0;
  uint32_t pcmBytes = 0;
};
// Parses "RIFF"/"WAVE", the first "fmt " chunk and the first "data" chunk after it. A data
// chunk that claims more bytes than the image holds is cut to the bytes present. 1 on success.
int WAVparse(const uint8_t* image, size_t size, WaveImage& out);
