// Fuzzes the WAV parser, and plays what it accepts through the mixer.
#include <cstddef>
#include <cstdint>

#include "sound/mixer.h"
#include "sound/wave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WaveImage w;
  if (!WAVparse(data, size, w)) return 0;
  if (w.pcmOffset > size || w.pcmBytes > size - w.pcmOffset) __builtin_trap();
  if (!WAVformatPlayable(w.format) || w.pcmBytes > (1u << 20)) return 0;
  if (!MIXcreateBuffer(0, w.format, w.pcmBytes)) return 0;
  MIXwrite(0, 0, data + w.pcmOffset, w.pcmBytes);
  MIXplay(0, true);
  int16_t out[2 * 256];
  MIXrender(out, 256, false, nullptr);
  MIXreleaseBuffer(0);
  return 0;
}
