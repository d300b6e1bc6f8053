// Cursor files written byte by byte for tests: static cursors and animated ones.
#include "support/cursor_files.h"

#include "support/bytes.h"

namespace cursorfiles {

// Builds cursor files from the inside out: dib makes one bitmap with its mask, curFile puts a
// directory in front of it, and aniFile wraps copies of monoCursor's file in a RIFF container.
// Rows are written as given, so they must come already padded to 4 bytes, and both row lists need
// at least h entries.
Bytes dib(int w, int h, int bpp, const Bytes& palette, const std::vector<Bytes>& rowsTopDown,
          const std::vector<Bytes>& maskTopDown) {
  Bytes b;
  TESTpush32(b, 40);
  TESTpush32(b, uint32_t(w));
  // The height counts colour and mask rows together: a 2-row cursor stores 4.
  TESTpush32(b, uint32_t(h * 2));
  TESTpush16(b, 1);
  TESTpush16(b, uint32_t(bpp));
  TESTpush32(b, 0);
  TESTpush32(b, 0);
  TESTpush32(b, 0);
  TESTpush32(b, 0);
  TESTpush32(b, uint32_t(palette.size() / 4));
  TESTpush32(b, 0);
  b.insert(b.end(), palette.begin(), palette.end());
  for (int y = h - 1; y >= 0; --y) b.insert(b.end(), rowsTopDown[y].begin(), rowsTopDown[y].end());
  for (int y = h - 1; y >= 0; --y) b.insert(b.end(), maskTopDown[y].begin(), maskTopDown[y].end());
  return b;
}

Bytes curFile(const Bytes& image, int w, int h, int hotX, int hotY) {
  Bytes b;
  TESTpush16(b, 0);
  TESTpush16(b, 2);
  TESTpush16(b, 1);
  // One byte each, so 256 is stored as 0, which the format reads as 256.
  b.push_back(uint8_t(w));
  b.push_back(uint8_t(h));
  b.push_back(0);
  b.push_back(0);
  TESTpush16(b, uint32_t(hotX));
  TESTpush16(b, uint32_t(hotY));
  TESTpush32(b, uint32_t(image.size()));
  // The image starts after the 6-byte header and one 16-byte directory entry.
  TESTpush32(b, 22);
  b.insert(b.end(), image.begin(), image.end());
  return b;
}

Bytes monoCursor() {
  const Bytes palette{0, 0, 0, 0, 0x10, 0x20, 0x30, 0};
  // The highest bit is the left pixel: 0x80 sets the left one, 0x40 the right.
  const std::vector<Bytes> rows{{0x80, 0, 0, 0}, {0x40, 0, 0, 0}};
  const std::vector<Bytes> mask{{0x40, 0, 0, 0}, {0x40, 0, 0, 0}};
  return curFile(dib(2, 2, 1, palette, rows, mask), 2, 2, 1, 0);
}

Bytes chunk(const char* tag, const Bytes& body) {
  Bytes b;
  TESTpushTag(b, tag);
  TESTpush32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
  return b;
}

// frames and iconCount are independent, so the header can claim a different number than the list
// holds. rateChunk and seqChunk are copied as they are: pass complete chunks, or empty ones to
// leave them out.
Bytes aniFile(uint32_t frames, uint32_t steps, uint32_t rate, uint32_t flags, const Bytes& rateChunk,
              const Bytes& seqChunk, int iconCount) {
  Bytes anih;
  for (uint32_t v : {36u, frames, steps, 0u, 0u, 0u, 1u, rate, flags}) TESTpush32(anih, v);
  Bytes fram;
  TESTpushTag(fram, "fram");
  for (int i = 0; i < iconCount; ++i) {
    const Bytes icon = chunk("icon", monoCursor());
    fram.insert(fram.end(), icon.begin(), icon.end());
  }
  Bytes body;
  TESTpushTag(body, "ACON");
  for (const Bytes& part : {chunk("anih", anih), rateChunk, seqChunk, chunk("LIST", fram)})
    body.insert(body.end(), part.begin(), part.end());
  Bytes file;
  TESTpushTag(file, "RIFF");
  // Counts the "ACON" tag but not the 8 bytes before it.
  TESTpush32(file, uint32_t(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

Bytes u32list(std::initializer_list<uint32_t> v) {
  Bytes b;
  for (uint32_t x : v) TESTpush32(b, x);
  return b;
}

}  // namespace cursorfiles
