// Test helpers: WAV files written byte by byte.
#include "support/wav_files.h"

#include "support/bytes.h"

// Builds a RIFF image in memory by appending each chunk in file order, and derives sample bytes or
// a whole constant-valued file on top of that. constantWav passes its samples through pcm16, then
// makeWav.
std::vector<uint8_t> makeWav(const WaveFormat& f, const std::vector<uint8_t>& data, bool extensible) {
  std::vector<uint8_t> v;
  TESTpushTag(v, "RIFF");
  TESTpush32(v, 0);  // the size, once known
  TESTpushTag(v, "WAVE");
  TESTpushTag(v, "fmt ");
  TESTpush32(v, extensible ? 40 : 16);
  TESTpush16(v, extensible ? static_cast<uint16_t>(WAVE_FORMAT_EXTENSIBLE) : f.formatTag);
  TESTpush16(v, f.channels);
  TESTpush32(v, f.samplesPerSec);
  TESTpush32(v, f.avgBytesPerSec);
  TESTpush16(v, f.blockAlign);
  TESTpush16(v, f.bitsPerSample);
  if (extensible) {
    TESTpush16(v, 22);
    TESTpush16(v, f.bitsPerSample);
    TESTpush32(v, f.channelMask);
    v.insert(v.end(), kSubtypePcm, kSubtypePcm + 16);
  }
  TESTpushTag(v, "data");
  TESTpush32(v, static_cast<uint32_t>(data.size()));
  v.insert(v.end(), data.begin(), data.end());
  // Only the final length gives the RIFF size, which leaves out the tag and this field. Four data
  // bytes after a plain header make 48 bytes, so 40 is written at offset 4.
  TESTput32(v, 4, static_cast<uint32_t>(v.size() - 8));
  return v;
}

std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> v;
  for (int16_t s : samples) TESTpush16(v, static_cast<uint16_t>(s));
  return v;
}

std::vector<uint8_t> constantWav(int16_t value, uint32_t frames, uint32_t rate, int channels) {
  std::vector<int16_t> s(static_cast<size_t>(frames) * channels, value);
  return makeWav(WAVmakeFormat(channels, 16, rate), pcm16(s));
}
