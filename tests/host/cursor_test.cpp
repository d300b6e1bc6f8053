// Cursor files: static cursors of each depth, animated cursors, and damaged files.
#include <gtest/gtest.h>

#include <cstring>

#include "host/cursor.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
void putTag(Bytes& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
}

// A bitmap of the cursor's format: header, palette, colour rows bottom-up, mask rows bottom-up.
Bytes dib(int w, int h, int bpp, const Bytes& palette, const std::vector<Bytes>& rowsTopDown,
          const std::vector<Bytes>& maskTopDown) {
  Bytes b;
  put32(b, 40);
  put32(b, uint32_t(w));
  put32(b, uint32_t(h * 2));
  put16(b, 1);
  put16(b, uint32_t(bpp));
  put32(b, 0);
  put32(b, 0);
  put32(b, 0);
  put32(b, 0);
  put32(b, uint32_t(palette.size() / 4));
  put32(b, 0);
  b.insert(b.end(), palette.begin(), palette.end());
  for (int y = h - 1; y >= 0; --y) b.insert(b.end(), rowsTopDown[y].begin(), rowsTopDown[y].end());
  for (int y = h - 1; y >= 0; --y) b.insert(b.end(), maskTopDown[y].begin(), maskTopDown[y].end());
  return b;
}

Bytes curFile(const Bytes& image, int w, int h, int hotX, int hotY) {
  Bytes b;
  put16(b, 0);
  put16(b, 2);
  put16(b, 1);
  b.push_back(uint8_t(w));
  b.push_back(uint8_t(h));
  b.push_back(0);
  b.push_back(0);
  put16(b, uint32_t(hotX));
  put16(b, uint32_t(hotY));
  put32(b, uint32_t(image.size()));
  put32(b, 22);
  b.insert(b.end(), image.begin(), image.end());
  return b;
}

// 2x2, 1 bit: palette black and (B,G,R) = (0x10,0x20,0x30); top row colour 1 then 0,
// bottom row 0 then 1; mask: top-right transparent (colour 0 there), bottom-right set with colour 1:
// an inverting pixel, which shows as black.
Bytes monoCursor() {
  const Bytes palette{0, 0, 0, 0, 0x10, 0x20, 0x30, 0};
  const std::vector<Bytes> rows{{0x80, 0, 0, 0}, {0x40, 0, 0, 0}};
  const std::vector<Bytes> mask{{0x40, 0, 0, 0}, {0x40, 0, 0, 0}};
  return curFile(dib(2, 2, 1, palette, rows, mask), 2, 2, 1, 0);
}

TEST(CursorFile, MonochromeCursorWithMask) {
  CursorData c;
  std::string err;
  ASSERT_TRUE(HOSTparseCursor(monoCursor(), c, err)) << err;
  ASSERT_EQ(c.frames.size(), 1u);
  EXPECT_FALSE(c.animated);
  const CursorImage& f = c.frames[0];
  EXPECT_EQ(f.width, 2);
  EXPECT_EQ(f.height, 2);
  EXPECT_EQ(f.hotX, 1);
  EXPECT_EQ(f.hotY, 0);
  const Bytes expected{0x10, 0x20, 0x30, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255};
  EXPECT_EQ(f.pixels, expected);
}

TEST(CursorFile, TrueColourWithAlphaKeepsIt) {
  const std::vector<Bytes> rows{{1, 2, 3, 0x80}};
  const std::vector<Bytes> mask{{0x80, 0, 0, 0}};  // ignored: the alpha channel decides
  CursorData c;
  std::string err;
  ASSERT_TRUE(HOSTparseCursor(curFile(dib(1, 1, 32, {}, rows, mask), 1, 1, 0, 0), c, err)) << err;
  EXPECT_EQ(c.frames[0].pixels, (Bytes{1, 2, 3, 0x80}));
}

TEST(CursorFile, TwentyFourBitsUseTheMask) {
  const std::vector<Bytes> rows{{9, 8, 7, 6, 5, 4, 0, 0}};  // two pixels, row padded to 8 bytes
  const std::vector<Bytes> mask{{0x40, 0, 0, 0}};
  CursorData c;
  std::string err;
  ASSERT_TRUE(HOSTparseCursor(curFile(dib(2, 1, 24, {}, rows, mask), 2, 1, 0, 0), c, err)) << err;
  EXPECT_EQ(c.frames[0].pixels, (Bytes{9, 8, 7, 255, 0, 0, 0, 255}));  // 6,5,4 under a set mask bit: inverts
}

TEST(CursorFile, ShortPaletteLeavesHighIndicesBlack) {
  const Bytes palette{1, 2, 3, 0, 4, 5, 6, 0};          // two colours for a 4-bit image
  const std::vector<Bytes> rows{{0x1F, 0, 0, 0}};       // indices 1 and 15
  const std::vector<Bytes> mask{{0, 0, 0, 0}};
  CursorData c;
  std::string err;
  ASSERT_TRUE(HOSTparseCursor(curFile(dib(2, 1, 4, palette, rows, mask), 2, 1, 0, 0), c, err)) << err;
  EXPECT_EQ(c.frames[0].pixels, (Bytes{4, 5, 6, 255, 0, 0, 0, 255}));
}

Bytes chunk(const char* tag, const Bytes& body) {
  Bytes b;
  putTag(b, tag);
  put32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
  return b;
}

Bytes aniFile(uint32_t frames, uint32_t steps, uint32_t rate, uint32_t flags, const Bytes& rateChunk,
              const Bytes& seqChunk, int iconCount) {
  Bytes anih;
  for (uint32_t v : {36u, frames, steps, 0u, 0u, 0u, 1u, rate, flags}) put32(anih, v);
  Bytes fram;
  putTag(fram, "fram");
  for (int i = 0; i < iconCount; ++i) {
    const Bytes icon = chunk("icon", monoCursor());
    fram.insert(fram.end(), icon.begin(), icon.end());
  }
  Bytes body;
  putTag(body, "ACON");
  for (const Bytes& part : {chunk("anih", anih), rateChunk, seqChunk, chunk("LIST", fram)})
    body.insert(body.end(), part.begin(), part.end());
  Bytes file;
  putTag(file, "RIFF");
  put32(file, uint32_t(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

Bytes u32list(std::initializer_list<uint32_t> v) {
  Bytes b;
  for (uint32_t x : v) put32(b, x);
  return b;
}

TEST(CursorFile, AnimatedWithRatesAndSequence) {
  const Bytes file = aniFile(2, 3, 10, 3, chunk("rate", u32list({5, 0, 7})), chunk("seq ", u32list({1, 0, 1})), 2);
  CursorData c;
  std::string err;
  ASSERT_TRUE(HOSTparseCursor(file, c, err)) << err;
  EXPECT_TRUE(c.animated);
  ASSERT_EQ(c.frames.size(), 2u);
  ASSERT_EQ(c.steps.size(), 3u);
  EXPECT_EQ(c.steps[0].frame, 1);
  EXPECT_EQ(c.steps[0].jiffies, 5);
  EXPECT_EQ(c.steps[1].frame, 0);
  EXPECT_EQ(c.steps[1].jiffies, 1);  // a step of no length lasts one jiffy
  EXPECT_EQ(c.steps[2].jiffies, 7);
}

TEST(CursorFile, AnimatedWithoutSequenceUsesTheDefaultRate) {
  CursorData c;
  std::string err;
  ASSERT_TRUE(HOSTparseCursor(aniFile(2, 2, 10, 1, {}, {}, 2), c, err)) << err;
  ASSERT_EQ(c.steps.size(), 2u);
  EXPECT_EQ(c.steps[1].frame, 1);
  EXPECT_EQ(c.steps[1].jiffies, 10);
}

TEST(CursorFile, RefusedFiles) {
  CursorData c;
  std::string err;
  // A step naming a frame that is not there.
  EXPECT_FALSE(HOSTparseCursor(aniFile(2, 2, 10, 3, {}, chunk("seq ", u32list({0, 5})), 2), c, err));
  // Frames that are not cursors.
  EXPECT_FALSE(HOSTparseCursor(aniFile(1, 1, 10, 0, {}, {}, 1), c, err));
  // Not a cursor at all.
  EXPECT_FALSE(HOSTparseCursor(Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}, c, err));
  // A directory whose image lies past the end.
  Bytes bad = monoCursor();
  bad[18] = 0xFF;
  EXPECT_FALSE(HOSTparseCursor(bad, c, err));
}

// Every prefix of a valid file is refused or read, never read past its end (the sanitizer build
// turns an overread into a failure).
TEST(CursorFile, EveryTruncationIsSafe) {
  for (const Bytes& whole : {monoCursor(), aniFile(2, 3, 10, 3, chunk("rate", u32list({5, 6, 7})),
                                                   chunk("seq ", u32list({1, 0, 1})), 2)}) {
    for (size_t n = 0; n < whole.size(); ++n) {
      Bytes cut(whole.begin(), whole.begin() + long(n));
      CursorData c;
      std::string err;
      if (HOSTparseCursor(cut, c, err)) {
        EXPECT_FALSE(c.frames.empty());
      }
    }
  }
}

}  // namespace
