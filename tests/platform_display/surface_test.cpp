// The surface table: kinds, geometry, locking, device contexts, page-state notes, backup.
#include <gtest/gtest.h>

#include "support/pictures.h"
#include "platform/display/pattern.h"

using namespace fixtures;

namespace {

// Creates surfaces in numbered slots and reads their records back, to check what creation,
// locking, device contexts, and backup with restore leave there. Slots, restore lists and the
// recording switch are global state, so a second create on a slot replaces what the first one
// left. The view that registerSlot returns stays live: later creates and releases show up in it,
// and a test may write through it to set up a full log.
class SurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override { servePictures(); }
  // Registers slot as index 0 of the surface list.
  SurfOpLogView registerSlot(int32_t slot, int32_t index = 0) {
    // The list stores the slot number plus one, so slot 12 goes in as 13.
    RestoreLists.Lists[RST_SURFACES][index] = slot + 1;
    return DXGLsurfOpLog(index);
  }
};

TEST_F(SurfaceTest, KindsFromTheFlags) {
  struct Case {
    int32_t arg, flags;
    int32_t slot;
    uint32_t stored;
  } cases[] = {
      {7, 0, 7, SURF_DIB},
      {7, int32_t(SURF_HEAP), 7, SURF_HEAP},
      {7, int32_t(SURF_DDRAW | 0x10), 7, 0x10},
      {int32_t(1001 | SURF_ARG_VIDMEM), 0, 1001, SURF_DIB | SURF_VIDMEM},
      {int32_t(8 | SURF_ARG_SYSMEM), int32_t(SURF_HEAP), 8, SURF_HEAP | SURF_SYSMEM},
  };
  for (const Case& c : cases) {
    // The slot is the argument without its memory bits: 1001 | SURF_ARG_VIDMEM lands in slot 1001,
    // and the stored flags gain SURF_VIDMEM. SURF_DDRAW itself is not stored, so SURF_DDRAW | 0x10
    // leaves 0x10.
    ASSERT_EQ(DXGLcreateSurf(c.arg, 4, 4, c.flags), 1);
    EXPECT_EQ(DXGLsurf(c.slot)->flags, c.stored) << c.slot;
    EXPECT_EQ(DXGLisSurfValid(c.slot), 1);
  }
  // A DirectDraw surface shows its pixels only while locked.
  ASSERT_EQ(DXGLcreateSurf(9, 2, 2, int32_t(SURF_DDRAW)), 1);
  EXPECT_EQ(DXGLsurf(9)->pixels, nullptr);
  uint8_t* px = DXGLlockSurf(9, 1);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(DXGLlockSurf(9, 1), px);
  // Unlocking answers null and withdraws the pixels, so px must not be used from here on.
  EXPECT_EQ(DXGLlockSurf(9, 0), nullptr);
  EXPECT_EQ(DXGLsurf(9)->pixels, nullptr);
  // The memory kinds answer their pixels either way.
  EXPECT_EQ(DXGLlockSurf(7, 0), DXGLsurf(7)->pixels);
  EXPECT_EQ(DXGLlockSurf(500, 1), nullptr);
}

TEST_F(SurfaceTest, GeometryOfASmallSurface) {
  ASSERT_EQ(DXGLcreateSurf(3, 3, 2, int32_t(SURF_HEAP)), 1);
  const Surface* s = DXGLsurf(3);
  // Three pixels of 4 bytes make a pitch of 12, and two such rows make the size of 24.
  EXPECT_EQ(s->pitch, 12);
  EXPECT_EQ(s->size, 24);
  EXPECT_EQ(s->allocWidth, 3);
  EXPECT_EQ(s->rows, 2);
  EXPECT_EQ(s->bitsPerPixel, 32);
  EXPECT_EQ(s->bytesPerPixel, 4);
  EXPECT_EQ(s->colourKey, COLORKEY_NONE);
  EXPECT_EQ(DXGLcreateSurf(3, -1, 2, 0), 0);
  EXPECT_EQ(DXGLsurf(3), nullptr);  // creation released the old surface
  // One row of 4 MiB would fit, but 2^20 of them make 2^42 bytes, more than 32 bits can count.
  EXPECT_EQ(DXGLcreateSurf(3, 1 << 20, 1 << 20, 0), 0);
  EXPECT_EQ(DXGLcreateSurf(3, 1716339200, 0, 0), 0);  // no pixels, but a row too wide to address
}

TEST_F(SurfaceTest, DeviceContextsOnlyForDirectDrawSurfaces) {
  ASSERT_EQ(DXGLcreateSurf(4, 2, 2, 0), 1);
  ASSERT_EQ(DXGLcreateSurf(5, 2, 2, int32_t(SURF_HEAP)), 1);
  ASSERT_EQ(DXGLcreateSurf(1002, 2, 2, int32_t(SURF_DDRAW)), 1);
  void* dc = nullptr;
  EXPECT_EQ(DXGLgetSurfDC(4, &dc), 0);
  EXPECT_EQ(DXGLgetSurfDC(5, &dc), 0);
  Display.BackBufferIndex = 0;
  // Locked first, because otherwise the pixels would be null already and the check after
  // DXGLgetSurfDC would prove nothing.
  DXGLlockSurf(1002, 1);
  EXPECT_EQ(DXGLgetSurfDC(SURF_BACK_OTHER, &dc), 1);
  EXPECT_EQ(dc, DXGLsurf(1002)->interface);
  EXPECT_EQ(DXGLsurf(1002)->pixels, nullptr);  // taking the context unlocked it
  EXPECT_EQ(DXGLreleaseSurfDC(SURF_BACK_FIXED1, dc), 1);
}

TEST_F(SurfaceTest, PageStateNotesOfCreateAndRelease) {
  SurfOpLogView log = registerSlot(12, 3);
  EXPECT_EQ(DXGLfreeSurf(12), 0);  // empty: nothing logged
  EXPECT_EQ(log.count, 0);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(DXGLcreateSurf(12, 0x12345 + i, 7, int32_t(SURF_HEAP)), 1);
  // Every create releases first, which resets the notes: one record stands.
  EXPECT_EQ(log.count, 1);
  // The width is noted by its low 16 bits: the last create used 0x12349, which leaves 0x2349.
  EXPECT_EQ(log.records[0].Words[0], uint32_t(0x2349));
  EXPECT_EQ(log.records[0].Words[1], 7u);
  EXPECT_EQ(log.records[0].Words[2], SURF_HEAP);
  EXPECT_EQ(log.records[0].Words[3], COLORKEY_NONE);
  // A fifth record is not written.
  log.count = 4;
  log.records[3].Words[0] = 0xAA;
  DXGLnoteSurfOp(12, SurfOpRecord{{1, 2, 3, 4, 5, 6}}, 9);
  EXPECT_EQ(log.count, 4);
  EXPECT_EQ(log.records[3].Words[0], 0xAAu);
  ASSERT_EQ(DXGLfreeSurf(12), 1);
  EXPECT_EQ(log.count, 0);
  EXPECT_EQ(log.records[0].Words[0], 0u);
  // A cleared record is not all zeros, as its colour key word returns to COLORKEY_NONE.
  EXPECT_EQ(log.records[0].Words[3], COLORKEY_NONE);
  EXPECT_EQ(log.keys[0], 0u);
  // Nothing is noted while recording is off, nor for a surface not registered.
  Surfaces.LoadRecordingOff = 1;
  ASSERT_EQ(DXGLcreateSurf(12, 1, 1, 0), 1);
  EXPECT_EQ(log.count, 0);
  // Recording is on again before slot 13 is tried, so the missing note there can come only from
  // the missing registration.
  Surfaces.LoadRecordingOff = 0;
  ASSERT_EQ(DXGLcreateSurf(13, 1, 1, 0), 1);
  EXPECT_EQ(log.count, 0);
}

TEST_F(SurfaceTest, BackupAndRestoreKeepPixelsAndPatterns) {
  for (uint32_t flags : {0u, uint32_t(SURF_DDRAW), uint32_t(SURF_HEAP)}) {
    ASSERT_EQ(DXGLcreateSurf(20, 3, 2, int32_t(flags)), 1);
    uint8_t* px = DXGLlockSurf(20, 1);
    // 3 x 2 pixels of 4 bytes are 24 bytes. The values run from 1 to 162 without a repeat, so
    // blank or shifted pixels would show.
    for (int i = 0; i < 24; ++i) px[i] = uint8_t(i * 7 + 1);
    DXGLlockSurf(20, 0);
    PatternRect patterns[] = {{0, 0, 32, 32, 1, 2}, {32, 0, 32, 32, 3, 4}, {}};
    // The empty third entry ends the list, hence the count of 2 further down.
    ASSERT_EQ(DXGLsetPatterns(20, patterns, 1), 1);
    // Kept to compare addresses: after the restore the surface must hold this same table, not a
    // copy.
    const PatternRect* table = DXGLsurf(20)->patternTable;
    DXGLsurf(20)->colourKey = 0x00FF00FF;

    ASSERT_EQ(DXGLbackupSurf(20), 1);
    if (flags != SURF_HEAP) {
      EXPECT_EQ(DXGLisSurfValid(20), 0);
    }
    ASSERT_EQ(DXGLrestoreSurf(20), 1);
    ASSERT_EQ(DXGLisSurfValid(20), 1);
    const Surface* s = DXGLsurf(20);
    EXPECT_EQ(s->patternTable, table);
    EXPECT_EQ(s->patternCount, 2);
    EXPECT_EQ(s->colourKey, 0x00FF00FFu);
    const uint32_t stored = flags == 0 ? uint32_t(SURF_DIB) : flags == SURF_DDRAW ? 0u : flags;
    EXPECT_EQ(s->flags, stored);
    // Fetched anew, since a DirectDraw surface has no pixels until it is locked again.
    px = DXGLlockSurf(20, 1);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(px[i], uint8_t(i * 7 + 1)) << flags << " byte " << i;
    DXGLlockSurf(20, 0);
  }
  EXPECT_EQ(DXGLrestoreSurf(20), 1);  // heap: nothing to do
  EXPECT_EQ(DXGLbackupSurf(21), 0);
  EXPECT_EQ(DXGLrestoreSurf(21), 0);
}

}  // namespace
