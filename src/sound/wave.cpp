// Wave formats and the RIFF WAV file parser.
#include "sound/wave.h"

#include <bit>
#include <cstring>

#include "host/bytes.h"

// Builds, decodes and checks wave formats, and finds the samples in a RIFF image. WAVparse passes
// the "fmt " payload to WAVformatFromBytes and reports the samples as an offset into the caller's
// image, without copying them. It does not judge the format; that is left to WAVformatPlayable.
const uint8_t kSubtypePcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// 2 channels of 16 bits at 44100 give a block of 4 bytes and 176400 bytes per second.
WaveFormat WAVmakeFormat(int channels, int bits, uint32_t rate) {
  WaveFormat f;
  f.channels = static_cast<uint16_t>(channels);
  f.bitsPerSample = static_cast<uint16_t>(bits);
  f.samplesPerSec = rate;
  f.blockAlign = static_cast<uint16_t>((channels * bits + 7) / 8);
  f.avgBytesPerSec = f.blockAlign * rate;
  if (channels <= 2) {
    f.formatTag = WAVE_FORMAT_PCM;
    f.cbSize = 0;
    return f;
  }
  f.formatTag = WAVE_FORMAT_EXTENSIBLE;
  f.cbSize = 22;
  f.validBits = 1;  // as the engine has always written it; the mixer reads bitsPerSample
  // Other counts get mask 0, for which WAVspeakerMask falls back to its usual layout.
  f.channelMask = channels == 4 ? 0x33 : channels == 6 ? 0x3F : channels == 8 ? 0xFF : 0;
  std::memcpy(f.subFormat, kSubtypePcm, 16);
  return f;
}

uint32_t WAVspeakerMask(const WaveFormat& f) {
  static const uint32_t kUsual[9] = {0, 0x4, 0x3, 0x7, 0x33, 0x37, 0x3F, 0x70F, 0xFF};
  const int n = f.channels;
  if (f.formatTag == WAVE_FORMAT_EXTENSIBLE && std::popcount(f.channelMask) >= n) {
    // Bits past the channel count name no channel.
    uint32_t mask = 0;
    uint32_t rest = f.channelMask;
    for (int i = 0; i < n; ++i) {
      // Takes the lowest bit left, and the next line removes it: mask 0x3F with 4 channels gives
      // 0xF. The popcount test ensures that the bits last for n rounds.
      mask |= rest & -rest;
      rest &= rest - 1;
    }
    return mask;
  }
  return n >= 0 && n <= 8 ? kUsual[n] : 0;
}

WaveFormat WAVformatFromBytes(const uint8_t* p, size_t size) {
  // Zeroed first, so the fields a short payload lacks read as 0.
  uint8_t raw[40] = {};
  std::memcpy(raw, p, size < 40 ? size : 40);
  WaveFormat f;
  f.formatTag = HOSTreadU16(raw);
  f.channels = HOSTreadU16(raw + 2);
  f.samplesPerSec = HOSTreadU32(raw + 4);
  f.avgBytesPerSec = HOSTreadU32(raw + 8);
  f.blockAlign = HOSTreadU16(raw + 12);
  f.bitsPerSample = HOSTreadU16(raw + 14);
  f.cbSize = HOSTreadU16(raw + 16);
  f.validBits = HOSTreadU16(raw + 18);
  f.channelMask = HOSTreadU32(raw + 20);
  std::memcpy(f.subFormat, raw + 24, 16);
  return f;
}

int WAVformatPlayable(const WaveFormat& f) {
  if (f.formatTag == WAVE_FORMAT_EXTENSIBLE) {
    // Below 22 extension bytes the sub-format is not part of the payload.
    if (f.cbSize < 22 || std::memcmp(f.subFormat, kSubtypePcm, 16) != 0) return 0;
  } else if (f.formatTag != WAVE_FORMAT_PCM) {
    return 0;
  }
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return 0;
  if (f.channels < 1 || f.channels > 8) return 0;
  if (f.samplesPerSec == 0 || f.samplesPerSec > 1000000) return 0;
  // Only 8 or 16 bits get this far, so the division is exact.
  if (f.blockAlign != f.channels * (f.bitsPerSample / 8)) return 0;
  return 1;
}

int WAVparse(const uint8_t* image, size_t size, WaveImage& out) {
  out = WaveImage{};
  if (!image || size < 12) return 0;
  if (std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0) return 0;
  size_t pos = 12;
  bool haveFmt = false;
  // Runs only while a whole 8-byte chunk header is present.
  while (pos + 8 <= size) {
    const uint8_t* chunk = image + pos;
    const uint32_t chunkSize = HOSTreadU32(chunk + 4);
    const size_t payload = pos + 8;
    const size_t present = size - payload;
    if (!haveFmt && std::memcmp(chunk, "fmt ", 4) == 0) {
      const size_t avail = chunkSize < present ? chunkSize : present;
      if (avail < 16) return 0;
      // 18 + cbSize bytes, cbSize capped at 22, never beyond the chunk or the image.
      uint16_t cb = avail >= 18 ? HOSTreadU16(image + payload + 16) : 0;
      if (cb > 22) cb = 22;
      size_t copy = 18u + cb;
      if (copy > avail) copy = avail;
      out.format = WAVformatFromBytes(image + payload, copy);
      // A 17-byte payload holds just half of cbSize, which must not count.
      if (copy < 18) out.format.cbSize = 0;
      haveFmt = true;
    } else if (haveFmt && std::memcmp(chunk, "data", 4) == 0) {
      // A "data" chunk ahead of the format is skipped like an unknown one.
      out.pcmOffset = static_cast<uint32_t>(payload);
      out.pcmBytes = static_cast<uint32_t>(chunkSize < present ? chunkSize : present);
      return 1;
    }
    // Chunks are padded to an even size.
    const uint64_t next = static_cast<uint64_t>(payload) + chunkSize + (chunkSize & 1u);
    // The sum is 64 bits wide, so a huge chunk size cannot wrap round and send the walk backwards.
    if (next > size) break;
    pos = static_cast<size_t>(next);
  }
  // A format may have been read without data after it; failure hands back an empty result.
  out = WaveImage{};
  return 0;
}
