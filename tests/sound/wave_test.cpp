// The WAV parser and the wave format rule.
#include <gtest/gtest.h>

#include <cstring>

#include "sound/wave.h"
#include "support/bytes.h"
#include "tests/sound/sound_fixture.h"

namespace {

// Checks WAVmakeFormat, WAVparse and WAVformatPlayable on WAV images built in memory. Formats come
// from WAVmakeFormat; makeWav wraps them with sample bytes for the well-formed cases, while chunk,
// riff and fmtPayload assemble images with a chosen chunk order or a damaged part. The parser
// answers through a WaveImage, whose pcmOffset counts from the start of the caller's buffer, so
// results are compared with the vector's own size.
TEST(WaveFormatRule, BlockAlignTagAndExtension) {
  WaveFormat s = WAVmakeFormat(2, 16, 44100);
  EXPECT_EQ(s.formatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(s.blockAlign, 4);
  // 2 channels * 16 bits / 8 = 4 bytes a frame, and 44100 * 4 = 176400.
  EXPECT_EQ(s.avgBytesPerSec, 176400u);
  EXPECT_EQ(s.cbSize, 0);
  WaveFormat six = WAVmakeFormat(6, 16, 48000);
  EXPECT_EQ(six.formatTag, WAVE_FORMAT_EXTENSIBLE);
  EXPECT_EQ(six.cbSize, 22);
  EXPECT_EQ(six.validBits, 1);
  EXPECT_EQ(six.channelMask, 0x3Fu);
  EXPECT_EQ(WAVmakeFormat(4, 16, 1).channelMask, 0x33u);
  EXPECT_EQ(WAVmakeFormat(8, 16, 1).channelMask, 0xFFu);
  EXPECT_EQ(WAVmakeFormat(3, 16, 1).channelMask, 0u);
  EXPECT_EQ(WAVmakeFormat(1, 8, 22050).blockAlign, 1);
  EXPECT_EQ(WAVmakeFormat(3, 12, 1).blockAlign, 5);  // (36 + 7) / 8
}

TEST(WaveParse, AcceptsEveryPlayableFormat) {
  struct Case {
    int channels, bits;
    uint32_t rate;
    bool extensible;
  };
  const Case cases[] = {{1, 8, 11025, false}, {2, 16, 44100, false}, {6, 16, 48000, true}, {2, 16, 22050, true}};
  for (const Case& c : cases) {
    WaveFormat f = WAVmakeFormat(c.channels, c.bits, c.rate);
    // Ten whole frames: 10 bytes for 8-bit mono, 120 for six 16-bit channels. Each case gives an
    // even size, so no pad byte is due after the samples and the offset check can count back from
    // the end.
    const std::vector<uint8_t> data(f.blockAlign * 10u, 7);
    const auto wav = makeWav(f, data, c.extensible);
    WaveImage w;
    ASSERT_EQ(WAVparse(wav.data(), wav.size(), w), 1) << c.channels;
    EXPECT_EQ(w.pcmBytes, data.size());
    EXPECT_EQ(w.pcmOffset, wav.size() - data.size());
    EXPECT_EQ(w.format.channels, c.channels);
    EXPECT_EQ(w.format.samplesPerSec, c.rate);
    EXPECT_EQ(WAVformatPlayable(w.format), 1) << c.channels;
  }
}

// The size field leaves out the pad byte: {1, 2, 3} is stored with size 3 but takes 8 + 4 = 12
// bytes.
std::vector<uint8_t> chunk(const char* id, std::vector<uint8_t> payload) {
  std::vector<uint8_t> v;
  TESTpushTag(v, id);
  const uint32_t n = static_cast<uint32_t>(payload.size());
  TESTpush32(v, n);
  v.insert(v.end(), payload.begin(), payload.end());
  if (n & 1) v.push_back(0);
  return v;
}

// The RIFF size field stays 0 whatever is added, so the accepted case below also shows that the
// parser does not depend on it.
std::vector<uint8_t> riff(std::initializer_list<std::vector<uint8_t>> chunks) {
  std::vector<uint8_t> v = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const auto& c : chunks) v.insert(v.end(), c.begin(), c.end());
  return v;
}

std::vector<uint8_t> fmtPayload() {
  // The 16 format bytes start at 20, after the 12-byte RIFF header and the 8-byte chunk header.
  const auto wav = makeWav(WAVmakeFormat(1, 16, 44100), {});
  return std::vector<uint8_t>(wav.begin() + 20, wav.begin() + 36);
}

TEST(WaveParse, ChunkOrderAndOtherChunks) {
  WaveImage w;
  // Odd-sized chunks between "fmt " and "data" are skipped with their pad byte.
  auto ok = riff({chunk("fmt ", fmtPayload()), chunk("LIST", {1, 2, 3}), chunk("data", {9, 9, 9, 9})});
  ASSERT_EQ(WAVparse(ok.data(), ok.size(), w), 1);
  EXPECT_EQ(w.pcmBytes, 4u);
  EXPECT_EQ(ok[w.pcmOffset], 9);
  // "data" before "fmt ": refused.
  auto bad = riff({chunk("data", {9, 9}), chunk("fmt ", fmtPayload())});
  EXPECT_EQ(WAVparse(bad.data(), bad.size(), w), 0);
  auto noData = riff({chunk("fmt ", fmtPayload())});
  EXPECT_EQ(WAVparse(noData.data(), noData.size(), w), 0);
  // Four bytes end before the sample rate, too short for a format.
  auto shortFmt = riff({chunk("fmt ", {1, 0, 1, 0}), chunk("data", {1, 1})});
  EXPECT_EQ(WAVparse(shortFmt.data(), shortFmt.size(), w), 0);
  auto notWave = ok;
  std::memcpy(notWave.data() + 8, "AVI ", 4);
  EXPECT_EQ(WAVparse(notWave.data(), notWave.size(), w), 0);
  // One byte less than the 12-byte RIFF header.
  EXPECT_EQ(WAVparse(ok.data(), 11, w), 0);
}

// Files whose data chunk claims more than the file holds play what is there.
TEST(WaveParse, DataSizeOverrunIsCutToTheBytesPresent) {
  auto wav = makeWav(WAVmakeFormat(1, 16, 44100), std::vector<uint8_t>(100, 1));
  // The data chunk's size field is the four bytes just before the 100 samples bytes.
  const size_t sizeAt = wav.size() - 100 - 4;
  const uint32_t huge = 0x7FFFFFF0;
  std::memcpy(wav.data() + sizeAt, &huge, 4);
  WaveImage w;
  ASSERT_EQ(WAVparse(wav.data(), wav.size(), w), 1);
  EXPECT_EQ(w.pcmBytes, 100u);
  // 100 - 31 = 69 is odd although a frame takes 2 bytes: the cut is not rounded to whole frames.
  wav.resize(wav.size() - 31);
  ASSERT_EQ(WAVparse(wav.data(), wav.size(), w), 1);
  EXPECT_EQ(w.pcmBytes, 69u);
}

TEST(WaveParse, PlayableFormatChecks) {
  WaveFormat f = WAVmakeFormat(2, 16, 44100);
  EXPECT_EQ(WAVformatPlayable(f), 1);
  f.blockAlign = 3;
  EXPECT_EQ(WAVformatPlayable(f), 0);
  WaveFormat ext = WAVmakeFormat(4, 16, 44100);
  ext.subFormat[0] = 3;  // float sub-format
  EXPECT_EQ(WAVformatPlayable(ext), 0);
  WaveFormat adpcm = WAVmakeFormat(1, 16, 44100);
  adpcm.formatTag = 2;
  EXPECT_EQ(WAVformatPlayable(adpcm), 0);
}

}  // namespace
