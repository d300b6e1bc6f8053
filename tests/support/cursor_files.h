// Cursor files written byte by byte for tests: static cursors and animated ones.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace cursorfiles {

using Bytes = std::vector<uint8_t>;

// A bitmap of the cursor's format: header, palette, colour rows bottom-up, mask rows bottom-up.
Bytes dib(int w, int h, int bpp, const Bytes& palette, const std::vector<Bytes>& rowsTopDown,
          const std::vector<Bytes>& maskTopDown);
Bytes curFile(const Bytes& image, int w, int h, int hotX, int hotY);
// 2x2, 1 bit: palette black and (B,G,R) = (0x10,0x20,0x30); top row colour 1 then 0, bottom row
// 0 then 1; mask: top-right transparent (colour 0 there), bottom-right set with colour 1: an
// inverting pixel, which shows as black. Hot spot (1, 0).
Bytes monoCursor();
Bytes chunk(const char* tag, const Bytes& body);
Bytes aniFile(uint32_t frames, uint32_t steps, uint32_t rate, uint32_t flags, const Bytes& rateChunk,
              const Bytes& seqChunk, int iconCount);
Bytes u32list(std::initializer_list<uint32_t> v);

}  // namespace cursorfiles
