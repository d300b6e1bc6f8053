// Line tables: the text loader's row rules and the commands' guards.
#include "render/line_tables.h"

#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "render/kernels/table_slots.h"
#include "render_fixture.h"
#include "script/register_file.h"
#include "support/diag_capture.h"
#include "support/test_folder.h"

namespace {

using namespace rtest;
using Rows = std::vector<int32_t>;

// Passes the length along with the pointer, so the text's end is given by its size.
Rows parse(const std::string& text) { return TBLparseLineTable(text.data(), text.size()); }

struct Case {
  const char* text;
  // Rows lie end to end, eight values each, so comparing the whole vector also checks how many
  // rows were made.
  Rows rows;
};

TEST(LineTableText, RowsEndAtTheEighthValueOrALineBreak) {
  // A star copies the value above it, or 0 in the first row. Numbers may be hexadecimal or octal
  // (010 is 8), and 4294967295 wraps to -1. Comment and blank lines make no row.
  const Case cases[] = {
      {"1,2,3,4,5,6,7,8", {1, 2, 3, 4, 5, 6, 7, 8}},
      {"1,2,3,4,5,6,7,8\r\n", {1, 2, 3, 4, 5, 6, 7, 8}},
      // A short row is completed from the row above (zeros in the first).
      {"1,2,3\n9\n", {1, 2, 3, 0, 0, 0, 0, 0, 9, 2, 3, 0, 0, 0, 0, 0}},
      // Ten numbers: a full row and two columns of the next, completed at the line break.
      {"1 2 3 4 5 6 7 8 9 10\n", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 3, 4, 5, 6, 7, 8}},
      {"1,2,3,4,5,6,7,8\n*,*,5", {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 5, 4, 5, 6, 7, 8}},
      {"// head\n\n   \n\t// x\n7\n// tail\n", {7, 0, 0, 0, 0, 0, 0, 0}},
      {"0x10, 010, -5, 4294967295", {16, 8, -5, -1, 0, 0, 0, 0}},
      {"*", {0, 0, 0, 0, 0, 0, 0, 0}},
      {"1,,3", {1, 0, 3, 0, 0, 0, 0, 0}},
      {"", {}},
      {"// only a comment", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.text), c.rows) << c.text;
}

class LineTables : public ::testing::Test, protected TestFolder {
 protected:
  LineTables() : TestFolder("ltables") {}
  void SetUp() override {
    resetRender();
    // Points file lookup at the test's own folder, where writeText puts the tables that LTblLoad
    // names.
    FILsetFolders(str(), "");
  }
  // The slots are global, so tables are released here and do not reach the next test.
  void TearDown() override { TableSlots.reset(); }
  // Reads the block as rows of eight 32-bit values, 32 bytes a row. It checks no bounds: the slot
  // must hold a table that covers the row.
  static int32_t cell(int32_t slot, int32_t row, int32_t column) {
    return reinterpret_cast<const int32_t*>(TBLslot(slot)->block)[row * 8 + column];
  }
};

TEST_F(LineTables, LoadFillsTheSlotAndCountsRows) {
  writeText("t.txt", "1,2,3,4,5,6,7,8\n9\n");
  // Starts from a value no row count can have, so the 2 read later must come from the load.
  REGset(40, -1);
  ImageWriter w;
  w.stmt("LTblLoad", {Int(2), Str("t.txt"), Int(40)});
  TESTrunMain(w);
  EXPECT_EQ(REGget(40), 2);
  ASSERT_EQ(TBLslot(2)->byteSize, 64u);
  EXPECT_EQ(cell(2, 1, 0), 9);
  EXPECT_EQ(cell(2, 1, 7), 8);
}

TEST_F(LineTables, AFailedLoadLeavesTheSlotAndTheRegisterAndNamesTheFile) {
  writeText("empty.txt", "");
  ASSERT_NE(TBLallocLineTable(3, 2), nullptr);
  // Comparing the block's address as well as its size catches a load that frees and reallocates
  // before it fails.
  uint8_t* before = TBLslot(3)->block;
  REGset(41, 77);
  for (const char* name : {"missing.txt", "empty.txt"}) {
    // A fresh capture for each name, so the one expected line belongs to that file alone.
    DiagCapture diag;
    ImageWriter w;
    w.stmt("LTblLoad", {Int(3), Str(name), Int(41)});
    TESTrunMain(w);
    EXPECT_EQ(TBLslot(3)->block, before);
    EXPECT_EQ(TBLslot(3)->byteSize, 64u);
    EXPECT_EQ(REGget(41), 77);
    ASSERT_EQ(diag.lines.size(), 1u);
    EXPECT_NE(diag.lines[0].find(std::string("\"") + name + "\""), std::string::npos) << diag.lines[0];
  }
}

TEST_F(LineTables, SetAndSet2WriteInsideTheTableOnly) {
  for (int32_t i = 0; i < 8; ++i) REGset(100 + i, 10 + i);
  ImageWriter w;
  w.stmt("LTblAlloc", {Int(4), Int(3)});
  w.stmt("LTblSet", {Int(4), Int(1), Int(100)});
  // Runs after LTblSet and overwrites column 5 of row 1, which is why 15 is missing from the
  // expected row.
  w.stmt("LTblSet2", {Int(4), Int(0), Int(3), Int(5), Int(-9)});
  w.stmt("LTblSet2", {Int(4), Int(0), Int(0), Int(6), Int(-9)});  // count 0: nothing
  // Refused: a row past the table, registers past the file, rows past the end, column 8.
  w.stmt("LTblSet", {Int(4), Int(3), Int(100)});
  // Eight registers from 4993 would end at 5000, one past the file.
  w.stmt("LTblSet", {Int(4), Int(0), Int(4993)});
  w.stmt("LTblSet2", {Int(4), Int(2), Int(2), Int(0), Int(1)});
  // Unchecked, column 8 of row 0 would land on column 0 of row 1, which must still read 10.
  w.stmt("LTblSet2", {Int(4), Int(0), Int(1), Int(8), Int(1)});
  w.stmt("LTblAlloc", {Int(32), Int(3)});
  w.stmt("LTblAlloc", {Int(5), Int(-1)});
  DiagCapture diag;
  TESTrunMain(w);
  ASSERT_EQ(TBLslot(4)->byteSize, 96u);
  const Rows row1{10, 11, 12, 13, 14, -9, 16, 17};
  for (int32_t c = 0; c < 8; ++c) EXPECT_EQ(cell(4, 1, c), row1[size_t(c)]);
  EXPECT_EQ(cell(4, 0, 5), -9);
  EXPECT_EQ(cell(4, 2, 5), -9);
  EXPECT_EQ(cell(4, 0, 6), 0);
  EXPECT_EQ(cell(4, 0, 0), 0);
  // Row 2 exists but row 3 does not: the refused fill must not write even the part that fits.
  EXPECT_EQ(cell(4, 2, 0), 0);
  EXPECT_EQ(TBLslot(5)->block, nullptr);
  // One line for each of the six refusals; the fill with count 0 is accepted silently.
  EXPECT_EQ(diag.lines.size(), 6u);
}

}  // namespace
