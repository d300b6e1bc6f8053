// Restore lists: first-free registration, resets by number or all, the surface log emptied.
#include <gtest/gtest.h>

#include "game_folder.h"
#include "gamestate/restore_lists.h"

namespace {

using Lists = GameFolder;

// Sets and resets numbers in the restore lists and checks which positions they take, through the
// lists themselves and the index and kept queries. A set takes the first free position, and a
// reset empties a position without moving the later ones, so a number keeps its index while it
// stands. An entry holds the number plus one, with 0 for free: surface 20 is stored as 21.
TEST_F(Lists, AFreedPositionIsFilledAgainFirst) {
  RSTcmdSurfSet(10);
  RSTcmdSurfSet(11);
  RSTcmdSurfSet(12);
  RSTcmdSurfReset(11);
  EXPECT_EQ(RestoreLists.Counts[RST_SURFACES], 2);
  RSTcmdSurfSet(20);
  EXPECT_EQ(RSTsurfaceIndex(20), 1);
  EXPECT_EQ(RSTsurfaceIndex(12), 2);
  EXPECT_EQ(RSTsurfaceIndex(11), -1);
  EXPECT_EQ(RestoreLists.Lists[RST_SURFACES][1], 21);
}

TEST_F(Lists, TheSameNumberMayStandTwiceAndAResetFreesBoth) {
  RSTcmdChrSet(5);
  RSTcmdChrSet(5);
  EXPECT_EQ(RestoreLists.Counts[RST_CELLS], 2);
  RSTcmdChrReset(5);
  EXPECT_EQ(RestoreLists.Counts[RST_CELLS], 0);
}

TEST_F(Lists, AKeptEntryBehindAFreedOneStillProtects) {
  RSTcmdSChrSet(1);
  RSTcmdSChrSet(2);
  // Position 0 is now free while the count is 1, so a lookup must go past the gap instead of
  // stopping after count entries.
  RSTcmdSChrReset(1);
  EXPECT_EQ(RSTisKeptCell(2), 1);
  EXPECT_EQ(RSTisKeptCell(1), 0);
  RSTcmdSSurfSet(0);
  RSTcmdSSurfSet(3);
  RSTcmdSSurfReset(0);
  EXPECT_EQ(RSTisKeptSurface(3), 1);
}

TEST_F(Lists, EachListIsSeparateAndFullListsIgnoreSets) {
  for (int32_t i = 0; i < 81; ++i) RSTcmdSSurfSet(i);
  // The list has room for 80 entries, so the 81st set, number 80, is dropped.
  EXPECT_EQ(RestoreLists.Counts[RST_KEPT_SURFACES], 80);
  EXPECT_EQ(RSTisKeptSurface(80), 0);
  EXPECT_EQ(RestoreLists.Counts[RST_SURFACES], 0);
  EXPECT_EQ(RSTsurfaceIndex(3), -1);
  // -1 can never stand in a list: it would read as a free entry
  RSTcmdChrSet(-1);
  EXPECT_EQ(RestoreLists.Counts[RST_CELLS], 0);
}

TEST_F(Lists, SurfResetAllEmptiesEverySurfaceLog) {
  for (int32_t i = 0; i < 80; ++i) {
    RSTcmdSurfSet(100 + i);
    SurfOpLog.Counts[i] = 3;
    SurfOpLog.FileKeys[i][0] = 9;
    SurfOpLog.FileKeys[i][1] = 8;
    SurfOpLog.Records[i][0] = SurfOpRecord{{1, 2, 3, 4, 5, 6}};
  }
  RSTcmdSurfReset(-1);
  EXPECT_EQ(RestoreLists.Counts[RST_SURFACES], 0);
  for (int32_t i = 0; i < 80; ++i) {
    EXPECT_EQ(RestoreLists.Lists[RST_SURFACES][i], 0);
    EXPECT_EQ(SurfOpLog.Counts[i], 0);
    EXPECT_EQ(SurfOpLog.FileKeys[i][0], 0u);
    // An emptied record is not all zero: its fourth word is 0x00FFFFFF.
    const SurfOpRecord empty{{0, 0, 0, 0x00FFFFFF, 0, 0}};
    for (int w = 0; w < 6; ++w) EXPECT_EQ(SurfOpLog.Records[i][0].Words[w], empty.Words[w]);
  }
  // only the first record and key are emptied
  EXPECT_EQ(SurfOpLog.FileKeys[0][1], 8u);
}

TEST_F(Lists, SurfResetOfOneSurfaceEmptiesOnlyItsLog) {
  RSTcmdSurfSet(7);
  RSTcmdSurfSet(8);
  // Logs go by list position, not by surface number: 7 stands at 0 and 8 at 1.
  SurfOpLog.Counts[0] = 2;
  SurfOpLog.Counts[1] = 2;
  RSTcmdSurfReset(8);
  EXPECT_EQ(SurfOpLog.Counts[0], 2);
  EXPECT_EQ(SurfOpLog.Counts[1], 0);
}

}  // namespace
