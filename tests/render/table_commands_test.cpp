// The palette commands and the shared table release, run from compiled scripts.
#include <cstring>

#include "platform/files/paths.h"
#include "render/kernels/palette.h"
#include "render/kernels/table_slots.h"
#include "render_fixture.h"
#include "script/register_file.h"
#include "support/diag_capture.h"
#include "support/test_folder.h"

namespace {

using namespace rtest;

// Runs the palette and free commands as compiled scripts and checks what they leave in table
// slots, registers and diagnostics. Each test queues statements in an ImageWriter, runs them with
// TESTrunMain, then reads the results back. SetUp resets the render state and points file lookups
// at the test's own folder; TearDown empties the shared slots so that no table reaches the next
// test.
class TableCommands : public ::testing::Test, protected TestFolder {
 protected:
  TableCommands() : TestFolder("tables") {}
  void SetUp() override {
    resetRender();
    FILsetFolders(str(), "");
  }
  void TearDown() override { TableSlots.reset(); }
  // Neither the slot nor i is checked: the slot must hold a block, and i must name a whole entry
  // inside it.
  static uint32_t entry(int32_t slot, int32_t i) {
    uint32_t v;
    std::memcpy(&v, TBLslot(slot)->block + size_t(i) * 4, 4);
    return v;
  }
};

TEST_F(TableCommands, PalettesAreBuiltChangedAndReadIntoRegisters) {
  // A marker: the refused read of entries 2 to 4 would fill registers 200 to 202, and 202 would
  // take the entry past the palette's end.
  REGset(202, 7);
  ImageWriter w;
  w.stmt("PalAlloc", {Int(3), Int(4)});
  w.stmt("PalSet", {Int(3), Int(1), Int(int32_t(0xFFC01020)), Int(0), Int(0)});
  w.stmt("PalSet", {Int(3), Int(1), Int(0x00FF0000), Int(2), Int(255)});
  w.stmt("PalSetGroup", {Int(3), Int(1), Int(0), Int(0), Int(0x11223344), Int(0), Int(0)});
  w.stmt("PalGet", {Int(3), Int(0), Int(4), Int(100)});
  w.stmt("PalGet", {Int(3), Int(2), Int(3), Int(200)});   // past the palette: refused
  w.stmt("PalGet", {Int(3), Int(0), Int(4), Int(4998)});  // past the registers: refused
  DiagCapture diag;
  TESTrunMain(w);
  EXPECT_EQ(TBLslot(3)->byteSize, 16u);
  EXPECT_EQ(REGget(100), 0x11223344);
  EXPECT_EQ(REGget(101), 0x00FF1020);  // red 192 + 255 saturates; the fourth byte becomes 0
  EXPECT_EQ(REGget(102), 0x11223344);
  EXPECT_EQ(REGget(103), 0);
  EXPECT_EQ(REGget(202), 7);
  // A copy cut short at the last register would have left entry 0, 0x11223344, here, so the read
  // is refused whole.
  EXPECT_EQ(REGget(4998), 0);
  EXPECT_EQ(diag.lines.size(), 2u);
}

TEST_F(TableCommands, PaletteFilesLoadWholeEntriesOnly) {
  // Ten bytes give 10 / 4 = 2 entries, and the trailing 0xAA, 0xBB are dropped. The lowest byte
  // comes first, so 30 20 10 FF reads back as 0xFF102030.
  write("pal10.bin", {0x30, 0x20, 0x10, 0xFF, 0x60, 0x50, 0x40, 0x00, 0xAA, 0xBB});
  write("empty.bin", {});
  REGset(50, -1);
  REGset(51, -1);
  ImageWriter w;
  w.stmt("PalLoad", {Int(2), Str("pal10.bin"), Int(50)});
  w.stmt("PalLoad", {Int(4), Str("pal10.bin"), Int(-1)});
  TESTrunMain(w);
  EXPECT_EQ(REGget(50), 2);
  ASSERT_EQ(TBLpaletteCount(2), 2);
  EXPECT_EQ(entry(2, 0), 0xFF102030u);
  EXPECT_EQ(entry(2, 1), 0x00405060u);
  EXPECT_EQ(TBLpaletteCount(4), 2);

  // A file that is missing or empty leaves the slot and the register as they were.
  for (const char* name : {"nothere.bin", "empty.bin"}) {
    SCOPED_TRACE(name);
    // The same pointer after the run shows that the failed load neither freed nor replaced the
    // block.
    uint8_t* before = TBLslot(2)->block;
    DiagCapture diag;
    ImageWriter f;
    f.stmt("PalLoad", {Int(2), Str(name), Int(51)});
    TESTrunMain(f);
    EXPECT_EQ(TBLslot(2)->block, before);
    EXPECT_EQ(TBLpaletteCount(2), 2);
    EXPECT_EQ(entry(2, 0), 0xFF102030u);
    EXPECT_EQ(REGget(51), -1);
    ASSERT_EQ(diag.lines.size(), 1u);
    EXPECT_NE(diag.lines[0].find(std::string("\"") + name + "\""), std::string::npos) << diag.lines[0];
  }
}

TEST_F(TableCommands, EveryFreeCommandReleasesWhateverTheSlotHolds) {
  for (const char* command : {"PalFree", "LTblFree", "PDiv16Free", "RstExFree"}) {
    SCOPED_TRACE(command);
    // Allocated again on each round, because the previous command freed both slots. A plain table
    // and a palette together show that the command's name does not limit what it frees.
    ASSERT_NE(TBLallocSlot(5, 64), nullptr);  // a table of another kind
    ASSERT_NE(TBLallocPalette(6, 2), nullptr);
    ImageWriter w;
    w.stmt(command, {Int(5)}).stmt(command, {Int(7)});  // slot 7 is empty: nothing happens
    w.stmt(command, {Int(6)});
    TESTrunMain(w, true);  // no replay guard: a replayed page frees its tables too
    EXPECT_EQ(TBLslot(5)->block, nullptr);
    EXPECT_EQ(TBLslot(5)->byteSize, 0u);
    EXPECT_EQ(TBLslot(6)->block, nullptr);
    EXPECT_EQ(TBLslot(7)->block, nullptr);
  }
}

}  // namespace
