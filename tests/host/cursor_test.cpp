// Cursor files: static cursors of each depth, animated cursors, and damaged files.
#include <gtest/gtest.h>

#include <cstring>

#include "host/cursor.h"
#include "support/cursor_files.h"

namespace {

using namespace cursorfiles;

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
