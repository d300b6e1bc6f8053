// Free data tables: the define and load sizes, the text rules, the row copies by indices, the
// shape fill's three kinds, and the guards on slots, tables, registers and entries.
#include "simulation/free_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "render/kernels/table_slots.h"
#include "script/cells.h"
#include "script/register_file.h"
#include "support/diag_capture.h"
#include "support/script_image.h"
#include "support/test_folder.h"

namespace {

using Words = std::vector<uint32_t>;
using Ops = std::vector<ImageOperand>;

uint32_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

class FreeData : public ::testing::Test, protected TestFolder {
 protected:
  FreeData() : TestFolder("freedb") {}
  void SetUp() override {
    FILsetFolders(str(), "");
    TESTstartScripts();
  }
  // FreeDBCtrl with result register 100, then the slot, the op and the rest; the result.
  static int32_t ctrl(int32_t slot, int32_t op, const Ops& rest = {}) {
    Ops operands{Int(100), Int(slot), Int(op)};
    operands.insert(operands.end(), rest.begin(), rest.end());
    REGset(100, 12345);
    ImageWriter w;
    w.stmt("FreeDBCtrl", operands);
    TESTrunMain(w);
    return REGget(100);
  }
  // Loads text written to Dat/t.txt into slot 1 with tag 9.
  int32_t load(const std::string& text, const char* format, Ops dims) {
    writeText("Dat/t.txt", text);
    Ops rest{Str("t.txt"), Int(9), Str(format), Int(int32_t(dims.size()))};
    rest.insert(rest.end(), dims.begin(), dims.end());
    return ctrl(1, 1, rest);
  }
  static Words block(int32_t slot) {
    const TableSlot* s = TBLslot(slot);
    if (!s->block) return {};
    Words w(s->byteSize / 4);
    std::memcpy(w.data(), s->block, w.size() * 4);
    return w;
  }
  // The rows after a header of ndims sizes.
  static Words rows(int32_t slot) {
    const Words w = block(slot);
    return w.size() < 3 ? Words{} : Words(w.begin() + 3 + w[2], w.end());
  }
};

TEST_F(FreeData, DefineRoundsRowsToWordsAndCountsRows) {
  EXPECT_EQ(ctrl(2, 0, {Int(7), Int(10), Int(2), Int(3), Int(4)}), 12);
  ASSERT_EQ(TBLslot(2)->byteSize, 164u);
  const Words w = block(2);
  EXPECT_EQ(Words(w.begin(), w.begin() + 5), (Words{7, 12, 2, 3, 4}));
  EXPECT_EQ(rows(2), Words(36, 0));

  EXPECT_EQ(ctrl(2, 0, {Int(-1), Int(12), Int(0)}), 1);  // no dimension: one row
  EXPECT_EQ(block(2), (Words{0xFFFFFFFFu, 12, 0, 0, 0, 0}));
  EXPECT_EQ(ctrl(2, 0, {Int(1), Int(4), Int(1), Int(0)}), 0);  // an empty table is still made
  EXPECT_EQ(TBLslot(2)->byteSize, 16u);
}

TEST_F(FreeData, DefinesOutsideTheLimitsEmptyTheSlotAndGiveZero) {
  const Ops cases[] = {
      {Int(0), Int(-4), Int(1), Int(2)},            // negative row bytes
      {Int(0), Int(4), Int(2), Int(2), Int(-1)},    // negative size
      {Int(0), Int(4), Int(-1)},                    // negative dimension count
      {Int(0), Int(4), Int(1025)},                  // more sizes than a list holds
      {Int(0), Int(4), Int(2), Int(65536), Int(65536)},  // 2^32 rows
      {Int(0), Int(0x40000000), Int(1), Int(1)},    // beyond the block limit
  };
  for (const Ops& c : cases) {
    ASSERT_NE(FDBalloc(3, 0, 4, 0, nullptr), nullptr);
    DiagCapture diag;
    EXPECT_EQ(ctrl(3, 0, c), 0);
    EXPECT_EQ(TBLslot(3)->block, nullptr);
    EXPECT_EQ(diag.lines.size(), 1u);
  }
  DiagCapture diag;
  for (int32_t slot : {-1, 32}) EXPECT_EQ(ctrl(slot, 0, {Int(0), Int(4), Int(0)}), 0);
  EXPECT_EQ(diag.lines.size(), 2u);
}

TEST_F(FreeData, TextRowsByTheFormat) {
  struct Case {
    const char* text;
    const char* format;
    int32_t result;  // ndims 1
    uint32_t rowBytes;
    Words rows;
  } cases[] = {
      // An integer, a float and 8 bytes of text (not kept); a quoted text may hold commas.
      {"5,2.5,\"x,y\"\n-3, 0.25 ,plain\n", "%d,%f,%8s", 2, 16, {5, bits(2.5f), 0, 0, uint32_t(-3), bits(0.25f), 0, 0}},
      // The first row runs on across a line break; a later short row takes the rest from above.
      {"1,2\n3\n4,5\n", "%d %d %d", 2, 12, {1, 2, 3, 4, 5, 3}},
      {"1,2\n// between\n\n3\n", "%d %d %d", 1, 12, {1, 2, 3}},
      {"1,2,3\n4\n5,6,7\n", "%d%d%d", 3, 12, {1, 2, 3, 4, 2, 3, 5, 6, 7}},
      {"1,\"a\\\"b\"\n2,c\n", "%d%3s", 2, 8, {1, 0, 2, 0}},
      {"1,2,3\n*,9,*\n", "%d%d%d", 2, 12, {1, 2, 3, 1, 9, 3}},
      {"*,4", "%d%d", 1, 8, {0, 4}},  // the first row has no row above
      {"// head\n\n1 2\t3 // tail\n\n\n", "%d%d%d", 1, 12, {1, 2, 3}},
      {"4294967295, 0x10, 010, -2147483648", "%d%d%d%d", 1, 16, {0xFFFFFFFFu, 16, 8, 0x80000000u}},
      {"1,,3", "%d%d%d", 1, 12, {1, 0, 3}},
      // Eight values fill four rows of two; no line break ends a row that is full.
      {"1 2 3 4 5 6 7 8", "%d%d", 4, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
      // Field kinds in both cases, texts of N bytes with N in any base, and what names no field.
      {"1,2,3", "%D%F%0x5S%s%5d%x", 1, 16, {1, bits(2.0f), 0, 0}},
      // A lead byte takes the "%" after it as its second byte.
      {"1,2", "\x81%d%d", 2, 4, {1, 2}},
      // A last row that is short is completed; a short first row at the end is not counted.
      {"1,2,3\n4", "%d%d%d", 2, 12, {1, 2, 3, 4, 2, 3}},
      {"1,2", "%d%d%d", 0, 12, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(load(c.text, c.format, {Int(77)}), c.result);
    const Words w = block(1);
    ASSERT_GE(w.size(), 4u);
    EXPECT_EQ(w[0], 9u);
    EXPECT_EQ(w[1], c.rowBytes);
    EXPECT_EQ(w[2], 1u);
    EXPECT_EQ(w[3], uint32_t(c.result));
    EXPECT_EQ(rows(1), c.rows);
  }
}

TEST_F(FreeData, TheLastDimensionIsWhatTheRowsFill) {
  // Five rows into sizes 2 and anything: the fifth row is copied once, the last size is 3.
  EXPECT_EQ(load("1\n2\n3\n4\n5\n", "%d", {Int(2), Int(99)}), 6);
  EXPECT_EQ(block(1), (Words{9, 4, 2, 2, 3, 1, 2, 3, 4, 5, 5}));
  int32_t dims[3] = {2, 2, 0};
  ASSERT_NE(FDBloadText(1, "t.txt", 0, "%d", 3, dims), nullptr);
  EXPECT_EQ(dims[2], 2);  // the caller's sizes get the computed one
  EXPECT_EQ(rows(1), (Words{1, 2, 3, 4, 5, 5, 5, 5}));
  // No dimension: one row counts, whatever the text holds.
  EXPECT_EQ(load("1\n2\n3\n", "%d", {}), 1);
  EXPECT_EQ(block(1), (Words{9, 4, 0, 1, 2, 3}));
}

TEST_F(FreeData, FailedLoads) {
  ASSERT_NE(FDBalloc(1, 5, 4, 0, nullptr), nullptr);
  const uint8_t* before = TBLslot(1)->block;
  // A name that climbs out of the game folder is not found either.
  const std::string outside = "freedb-outside-" + std::to_string(getpid()) + ".txt";
  TESTwriteText(path().parent_path() / outside, "1\n");
  for (const std::string& name : {std::string("missing.txt"), "../" + outside, "Dat/../../" + outside}) {
    DiagCapture diag;
    EXPECT_EQ(ctrl(1, 1, {Str(name.c_str()), Int(9), Str("%d"), Int(1), Int(0)}), 0);
    EXPECT_EQ(TBLslot(1)->block, before);
    ASSERT_EQ(diag.lines.size(), 1u);
    EXPECT_NE(diag.lines[0].find("GLine Load Error:[" + name + "]"), std::string::npos);
  }
  std::filesystem::remove(path().parent_path() / outside);
  // Formats and sizes that are refused leave the slot as it was.
  const struct {
    const char* format;
    Ops dims;
  } refused[] = {{"no field", {Int(1)}}, {"%-8s", {Int(1)}}, {"%d", {Int(0), Int(1)}}, {"%d", {Int(-2), Int(1)}}};
  for (const auto& c : refused) {
    DiagCapture diag;
    EXPECT_EQ(load("1\n", c.format, c.dims), 0) << c.format;
    EXPECT_EQ(TBLslot(1)->block, before);
    EXPECT_EQ(diag.lines.size(), 1u);
  }
  std::string many;
  for (int i = 0; i < 1025; ++i) many += "%d";
  EXPECT_EQ(load("1\n", many.c_str(), {Int(1)}), 0);
  EXPECT_EQ(TBLslot(1)->block, before);
  // A text without a field leaves the slot empty.
  EXPECT_EQ(load("// nothing here\n\n", "%d", {Int(1)}), 0);
  EXPECT_EQ(TBLslot(1)->block, nullptr);
}

TEST_F(FreeData, RowsToRegistersAndBack) {
  // Sizes 3 and 4, rows of 4 words; indices 2, 1 name row 2 + 3 × 1 = 5.
  ASSERT_EQ(ctrl(4, 0, {Int(0), Int(16), Int(2), Int(3), Int(4)}), 12);
  for (int32_t k = 0; k < 4; ++k) REGset(200 + k, 11 * (k + 1));
  EXPECT_EQ(ctrl(4, 257, {Int(200), Int(0), Int(4), Int(2), Int(1)}), 4);
  const Words w = rows(4);
  EXPECT_EQ(Words(w.begin() + 20, w.begin() + 24), (Words{11, 22, 33, 44}));
  EXPECT_EQ(std::count(w.begin(), w.end(), 0u), 44);

  struct Case {
    int32_t reg, column, count, i0, i1, result;
    Words regs;  // registers 300 to 305 after the copy
  } cases[] = {
      {300, 0, 10, 2, 1, 4, {11, 22, 33, 44, 0, 0}},   // the row's end stops the copy
      {300, -2, 10, 2, 1, 4, {0, 0, 11, 22, 33, 44}},  // negative columns are skipped
      {300, 1, 2, 2, 1, 2, {22, 33, 0, 0, 0, 0}},
      {298, 0, 4, 2, 1, 4, {33, 44, 0, 0, 0, 0}},
      {300, 0, 4, 3, 1, 0, {0, 0, 0, 0, 0, 0}},  // index not below its size
      {300, 0, 4, 2, -1, 0, {0, 0, 0, 0, 0, 0}},
      {300, 0, 0, 2, 1, 0, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    for (int32_t r = 298; r < 306; ++r) REGset(r, 0);
    EXPECT_EQ(ctrl(4, 256, {Int(c.reg), Int(c.column), Int(c.count), Int(c.i0), Int(c.i1)}), c.result) << c.reg;
    Words regs;
    for (int32_t r = 300; r < 306; ++r) regs.push_back(uint32_t(REGget(r)));
    EXPECT_EQ(regs, c.regs) << c.reg << " " << c.column;
  }
  // Registers below 0 are skipped, and the copy stops at the last register.
  EXPECT_EQ(ctrl(4, 256, {Int(-1), Int(0), Int(3), Int(2), Int(1)}), 2);
  EXPECT_EQ(REGget(0), 22);
  EXPECT_EQ(REGget(1), 33);
  EXPECT_EQ(ctrl(4, 256, {Int(4998), Int(0), Int(4), Int(2), Int(1)}), 2);
  EXPECT_EQ(REGget(4999), 22);
  REGset(4999, 5);
  EXPECT_EQ(ctrl(4, 257, {Int(4999), Int(3), Int(9), Int(2), Int(1)}), 1);
  EXPECT_EQ(rows(4)[23], 5u);
}

TEST_F(FreeData, CopiesNeedATableInTheSlot) {
  DiagCapture diag;
  EXPECT_EQ(ctrl(5, 256, {Int(300), Int(0), Int(4), Int(0)}), 0);
  EXPECT_EQ(ctrl(40, 257, {Int(300), Int(0), Int(4), Int(0)}), 0);
  // A block another command filled: its first words are no table header.
  uint8_t* other = TBLallocSlot(6, 16);
  const uint32_t junk[4] = {0, 4, 0x7FFFFFFF, 1};
  std::memcpy(other, junk, sizeof junk);
  EXPECT_EQ(ctrl(6, 256, {Int(300), Int(0), Int(4), Int(0)}), 0);
  EXPECT_EQ(diag.lines.size(), 3u);
  // A header that claims more rows than the block holds.
  const uint32_t claims[4] = {0, 4, 1, 100};
  std::memcpy(other, claims, sizeof claims);
  for (int32_t index : {0, 50}) EXPECT_EQ(FDBelement(6, &index, 1), nullptr);
}

TEST_F(FreeData, PointListRowsFollowAHeaderOneEntryLong) {
  const int32_t polyline[3] = {5, 1, 1}, instance[8] = {5, 1, 1, 1, 1, 1, 1, 1};
  ASSERT_NE(FDBalloc(6, 0, 24, 3, polyline), nullptr);
  const int32_t at2[3] = {2, 0, 0};
  EXPECT_EQ(reinterpret_cast<uint8_t*>(FDBelement(6, at2, 3)), TBLslot(6)->block + 24 * 3);
  EXPECT_EQ(FDBelement(6, at2, 2), nullptr);  // as many indices as dimensions
  ASSERT_NE(FDBalloc(6, 0, 44, 8, instance), nullptr);
  const int32_t at4[8] = {4, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(reinterpret_cast<uint8_t*>(FDBelement(6, at4, 8)), TBLslot(6)->block + 44 * 5);
}

class ShapeFill : public FreeData {
 protected:
  void SetUp() override {
    FreeData::SetUp();
    // 16 rows of 8 bytes: 16 entries after the header, all ones.
    ASSERT_EQ(ctrl(7, 0, {Int(0), Int(8), Int(1), Int(16)}), 16);
    std::memset(TBLslot(7)->block + 16, 0xFF, 128);
    Cell* c = SCRallocCell(20);
    c->originX = 10;
    c->originY = 20;
    c->srcW = 40;
    c->srcH = 100;  // distances 10, 20, 30, 80
  }
  static std::vector<float> values() {
    std::vector<float> v;
    const Words r = rows(7);
    for (size_t e = 0; e < 16; ++e) {
      if (r[2 * e] == 0xFFFFFFFFu) {
        v.push_back(-99);
        continue;
      }
      EXPECT_EQ(r[2 * e + 1], 0u) << e;
      float f;
      std::memcpy(&f, &r[2 * e], 4);
      v.push_back(f);
    }
    return v;
  }
};

TEST_F(ShapeFill, FourQuartersOfEachKind) {
  const float x = -99;  // untouched
  const float r = 0.41421357f;  // 1 / (1 + sqrt 2)
  struct Case {
    Ops operands;
    std::vector<float> want;
  } cases[] = {
      // Quarters of q = 4 rising over p9 = 2 entries at each end: s = 0.5, r = 1 / (0.5 + sqrt 2).
      {{Int(0x10), Int(0), Int(16), Int(20), Int(50), Int(2)},
       {0.26120389f, 0.43005824f, 0.5f, 0.43005824f, 0.26120389f, 0.43005824f, 0.5f, 0.43005824f, 0.26120389f,
        0.43005824f, 0.5f, 0.43005824f, 0.26120389f, 0.43005824f, 0.5f, 0.43005824f}},
      // Count 10: two entries per quarter, eight in all, from entry 3.
      {{Int(0x10), Int(3), Int(10), Int(20), Int(100), Int(1)}, {x, x, x, r, 1, r, 1, r, 1, r, 1, x, x, x, x, x}},
      {{Int(0x10), Int(0), Int(4), Int(20), Int(100), Int(0)}, {1, 1, 1, 1, x, x, x, x, x, x, x, x, x, x, x, x}},
      // (1 - cos 4t) b / 2 + 1 at t = 0 and pi/4 is 1 and 2; cos(t - pi/4) is 0.707 and 1.
      {{Int(0x20), Int(8), Int(8), Int(20), Int(100), Int(100)},
       {x, x, x, x, x, x, x, x, 1, 4.6568542f, 1, 4.6568542f, 1, 4.6568542f, 1, 4.6568542f}},
      {{Int(0x20), Int(0), Int(4), Int(20), Int(0), Int(0)}, {0, 0, 0, 0, x, x, x, x, x, x, x, x, x, x, x, x}},
      // From the cell: s = 1 unless s × 80 > p10 (p10 / 80) or s × 10 < p9 (p9 / 10).
      {{Int(0), Int(0), Int(4), Int(20), Int(100), Int(5), Int(200)}, {1, 1, 1, 1, x, x, x, x, x, x, x, x, x, x, x, x}},
      {{Int(0), Int(0), Int(4), Int(20), Int(100), Int(5), Int(40)},
       {0.5f, 0.5f, 0.5f, 0.5f, x, x, x, x, x, x, x, x, x, x, x, x}},
      {{Int(1), Int(12), Int(4), Int(20), Int(100), Int(20), Int(200)}, {x, x, x, x, x, x, x, x, x, x, x, x, 2, 2, 2, 2}},
      // Nothing: fewer than four entries, or no such cell.
      {{Int(0x10), Int(0), Int(3), Int(20), Int(100), Int(1)}, std::vector<float>(16, x)},
      {{Int(0x10), Int(0), Int(-8), Int(20), Int(100), Int(1)}, std::vector<float>(16, x)},
      {{Int(0x10), Int(0), Int(8), Int(21), Int(100), Int(1)}, std::vector<float>(16, x)},
  };
  for (const Case& c : cases) {
    std::memset(TBLslot(7)->block + 16, 0xFF, 128);
    EXPECT_EQ(ctrl(7, 0x8000, c.operands), -1);
    const std::vector<float> got = values();
    for (size_t e = 0; e < 16; ++e) EXPECT_NEAR(got[e], c.want[e], 2e-6) << "case " << (&c - cases) << " entry " << e;
  }
}

TEST_F(ShapeFill, ACellWithAZeroDistanceKeepsThePlainScale) {
  SCRcell(20)->originX = 0;  // distances 0, 20, 40, 80
  EXPECT_EQ(ctrl(7, 0x8000, {Int(0), Int(0), Int(4), Int(20), Int(50), Int(5), Int(200)}), -1);
  EXPECT_FLOAT_EQ(values()[0], 0.5f);
  Cell* c = SCRcell(20);
  c->originY = c->srcW = c->srcH = 0;  // every distance 0
  EXPECT_EQ(ctrl(7, 0x8000, {Int(0), Int(0), Int(4), Int(20), Int(50), Int(5), Int(-1)}), -1);
  EXPECT_FLOAT_EQ(values()[0], 0.5f);
}

TEST_F(ShapeFill, EntriesOutsideTheDataAreaWriteNothing) {
  const Ops cases[] = {
      {Int(0x10), Int(13), Int(16), Int(20), Int(100), Int(1)},  // 16 entries from 13 of 16
      {Int(0x10), Int(-1), Int(4), Int(20), Int(100), Int(1)},
      {Int(0x10), Int(0x7FFFFFFF), Int(0x7FFFFFFF), Int(20), Int(100), Int(1)},
  };
  for (const Ops& c : cases) {
    DiagCapture diag;
    EXPECT_EQ(ctrl(7, 0x8000, c), -1);
    EXPECT_EQ(values(), std::vector<float>(16, -99));
    EXPECT_EQ(diag.lines.size(), 1u);
  }
  DiagCapture diag;
  EXPECT_EQ(ctrl(8, 0x8000, {Int(0x10), Int(0), Int(4), Int(20), Int(100), Int(1)}), -1);  // no table
  EXPECT_EQ(diag.lines.size(), 1u);
  // Exactly the data area is allowed.
  EXPECT_EQ(ctrl(7, 0x8000, {Int(0x10), Int(12), Int(4), Int(20), Int(100), Int(0)}), -1);
  EXPECT_FLOAT_EQ(values()[15], 1.0f);
}

TEST_F(FreeData, FreeOtherOpsAndTheResultRegister) {
  ASSERT_NE(FDBalloc(9, 0, 4, 0, nullptr), nullptr);
  EXPECT_EQ(ctrl(9, 2), -1);
  EXPECT_NE(TBLslot(9)->block, nullptr);
  EXPECT_EQ(ctrl(9, 0xFFFF), -1);
  EXPECT_EQ(TBLslot(9)->block, nullptr);
  // A result register outside 0..4999 takes nothing.
  for (int32_t reg : {-1, 5000}) {
    REGset(4999, 3);
    ImageWriter w;
    w.stmt("FreeDBCtrl", {Int(reg), Int(9), Int(0), Int(0), Int(4), Int(0)});
    TESTrunMain(w);
    EXPECT_EQ(REGget(4999), 3);
    EXPECT_NE(TBLslot(9)->block, nullptr);
  }
}

}  // namespace
