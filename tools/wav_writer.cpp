// RIFF WAV files of 16-bit PCM samples.
#include "tools/wav_writer.h"

#include "host/bytes.h"

// Builds the file in memory, header first, so the sizes are worked out from the sample count
// before any sample is appended. That count covers all channels together.
std::vector<uint8_t> TOOLwavFile(std::span<const int16_t> samples, int channels, uint32_t rate) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  const uint32_t blockAlign = static_cast<uint32_t>(channels) * 2;
  std::vector<uint8_t> v = {'R', 'I', 'F', 'F'};
  // Counts what follows this field: 36 header bytes plus the data, so 100 samples give 236.
  HOSTappendU32(v, 36 + dataBytes);
  v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  HOSTappendU32(v, 16);
  HOSTappendU16(v, 1);  // PCM
  HOSTappendU16(v, static_cast<uint32_t>(channels));
  HOSTappendU32(v, rate);
  HOSTappendU32(v, rate * blockAlign);
  HOSTappendU16(v, blockAlign);
  HOSTappendU16(v, 16);
  v.insert(v.end(), {'d', 'a', 't', 'a'});
  HOSTappendU32(v, dataBytes);
  for (int16_t s : samples) HOSTappendU16(v, static_cast<uint16_t>(s));
  return v;
}
