// The register file and the register commands, run through the interpreter's operand model.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "gamestate/registers.h"
#include "script/interpreter.h"
#include "support/script_image.h"

namespace {

// Fixture that sends commands through the script interpreter, so operand decoding is exercised
// along with the register code. Register contents carry over from one run to the next within a
// test, which lets a later statement work on what an earlier one or a direct REGset left behind.
class RegisterCommands : public ::testing::Test {
 protected:
  void SetUp() override { TESTstartScripts(); }
  // Runs one statement of the main script.
  void run(const char* command, std::initializer_list<ImageOperand> operands) {
    ImageWriter w;
    w.stmt(command, operands);
    TESTrunMain(w);
  }
  // Reads a register as text through a 300-byte buffer, so expected strings must stay shorter than
  // that.
  std::string text(int32_t reg) {
    char buf[300];
    REGreadText(reg, buf, sizeof buf);
    return buf;
  }
  // Byte 0 is the lowest eight bits, which hold the first text character. The cast to unsigned
  // comes before the shift so that a negative register does not drag its sign bit down.
  uint8_t byte(int32_t reg, int k) { return static_cast<uint8_t>(static_cast<uint32_t>(REGget(reg)) >> (8 * k)); }
};

TEST_F(RegisterCommands, OutsideTheTableReadsAbsentAndWritesNothing) {
  int32_t v = 77;
  EXPECT_FALSE(REGtryGet(5000, &v));
  EXPECT_FALSE(REGtryGet(-1, &v));
  EXPECT_EQ(v, 77);
  REGset(5000, 1);
  REGset(-1, 1);
  EXPECT_EQ(REGget(5000), 0);
  // Three values start at 4998, so the third would land on 5000, just past the table, and is
  // dropped while the first two are stored.
  run("RegSet", {Int(4998), Int(1), Int(2), Int(3)});
  EXPECT_EQ(REGget(4998), 1);
  EXPECT_EQ(REGget(4999), 2);
}

TEST_F(RegisterCommands, StoreTextWritesTheWholeRangeAndCutsLeadBytes) {
  REGset(11, -1);
  // The length passed includes the terminator. One register holds four bytes, so "AB" leaves two
  // zero bytes and the value 0x4241, and register 11 keeps its -1.
  REGstoreText(10, 1, "AB", 3);
  EXPECT_EQ(REGget(10), 0x4241);
  EXPECT_EQ(REGget(11), -1);
  REGstoreText(10, 1, "ABCD", 5);
  EXPECT_EQ(text(10), "ABC");
  const char sjis[] = "AB\x82\xa0";  // the lead byte lands on the second-to-last byte
  // Three bytes fit before the terminator. Keeping all three would leave 0x82 without its second
  // byte, so it is cut as well and "AB" remains.
  REGstoreText(10, 1, sjis, sizeof sjis);
  EXPECT_EQ(text(10), "AB");
  REGstoreText(4999, 3, "ABCDEFGHIJ", 11);  // runs off the table: only register 4999 changes
  // The four letters fill the last register with no room for a terminator, so the read has to stop
  // at the end of the table.
  EXPECT_EQ(text(4999), "ABCD");
}

TEST_F(RegisterCommands, SetStrAndStrLen) {
  run("RegSetStr", {Int(20), Int(4), Str("hello")});
  EXPECT_EQ(text(20), "hello");
  run("RegStrLen", {Int(30), Int(20)});
  EXPECT_EQ(REGget(30), 5);
  // A source outside the table leaves the destination alone: register 30 keeps the 5 from the
  // previous statement instead of becoming 0.
  run("RegStrLen", {Int(30), Int(5000)});
  EXPECT_EQ(REGget(30), 5);
}

TEST_F(RegisterCommands, SetNumFormats) {
  struct Case {
    int32_t fullWidth, width, radix, isSigned, value;
    const char* text;
  };
  // A positive width pads with spaces and a negative one with zeros. Too many digits lose their
  // leading ones: 12345 in width 3 gives "345". With zero padding -5 is taken as unsigned
  // 4294967295 - 4 = 4294967291, whose last four digits are 7291, even though the signed flag is
  // set. Radix 0 and 1 fall back to decimal.
  const Case cases[] = {
      {0, 3, 10, 1, 12345, "345"},  {0, -4, 10, 1, -5, "7291"}, {0, 0, 10, 1, -5, "-5"},
      {0, 6, 10, 1, -42, "   -42"}, {0, -6, 16, 0, 255, "0000ff"}, {0, 0, 10, 0, -1, "4294967295"},
      {0, 0, 0, 0, 42, "42"},       {0, 0, 1, 0, 42, "42"},       {0, 0, 2, 0, 5, "101"},
  };
  for (const Case& c : cases) {
    char out[68];
    REGformatNumber(out, sizeof out, c.value, c.fullWidth, c.width, c.radix, c.isSigned);
    EXPECT_STREQ(out, c.text) << c.value << " width " << c.width;
  }
  // Fields wider than the buffer are its 67 characters.
  char out[68];
  // The extreme widths check that the field is limited by the buffer: 68 bytes leave 67 characters
  // and a terminator, here 66 of padding and the digit.
  REGformatNumber(out, sizeof out, 5, 0, INT32_MIN, 10, 1);
  EXPECT_EQ(std::string(out), std::string(66, '0') + "5");
  REGformatNumber(out, sizeof out, 5, 0, INT32_MAX, 10, 1);
  EXPECT_EQ(std::string(out), std::string(66, ' ') + "5");
  // Width counts characters, not bytes: in full-width form three characters take six bytes, and
  // the rest of the second register is zero.
  run("RegSetNum", {Int(40), Int(4), Int(1), Int(3), Int(10), Int(0), Int(7)});
  const uint8_t expected[] = {0x81, 0x40, 0x81, 0x40, 0x82, 0x56, 0, 0};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(byte(40 + k / 4, k % 4), expected[k]) << k;
}

TEST_F(RegisterCommands, PrintfPieces) {
  run("RegPrintf", {Int(50), Int(8), Str("%05d%%"), Int(42)});
  EXPECT_EQ(text(50), "00042%");
  // The format is split at its percent signs into "a", "%ldb" and "%dc". The dropped middle piece
  // takes its trailing "b" with it but consumes no operand, so 7 goes to the %d.
  run("RegPrintf", {Int(50), Int(8), Str("a%ldb%dc"), Int(7)});
  EXPECT_EQ(text(50), "a7c");  // the whole %ld piece is dropped
  REGwriteText(60, "xyz");
  // A %s accepts either a register number, whose text is read, or a string operand used directly.
  run("RegPrintf", {Int(50), Int(8), Str("[%s|%s|%-4x]"), Int(60), Str("lit"), Int(255)});
  EXPECT_EQ(text(50), "[xyz|lit|ff  ]");
  run("RegPrintf", {Int(50), Int(8), Str("%d/%d end%")});
  EXPECT_EQ(text(50), "");  // conversions without a value drop their pieces
}

TEST_F(RegisterCommands, CopyFillAndCut) {
  run("RegSet", {Int(100), Int(1), Int(2), Int(3)});
  // Source and destination overlap and the copy ascends, so each step reads what the step before
  // wrote: 100 to 101, 101 to 102, 102 to 103 spreads the 1. A memmove-like copy would give 1, 2,
  // 3.
  run("RegCopy", {Int(101), Int(100), Int(3)});
  EXPECT_EQ(REGget(101), 1);
  EXPECT_EQ(REGget(102), 1);
  EXPECT_EQ(REGget(103), 1);
  run("RegFill", {Int(4998), Int(5), Int(9)});
  EXPECT_EQ(REGget(4999), 9);
  REGwriteText(200, "a\nbc\nd");
  // The operands after the source are the mode, the start and the length. With 0x200 they count
  // lines, so start 1 and length 1 pick the second line without its newline.
  run("RegStrCut", {Int(210), Int(4), Int(200), Int(0x200), Int(1), Int(1)});
  EXPECT_EQ(text(210), "bc");
  REGwriteText(200, "\x82\xa0xyz");
  // With 0x100 they count characters: the double-byte one and "x" make two, although they take
  // three bytes.
  run("RegStrCut", {Int(210), Int(4), Int(200), Int(0x100), Int(0), Int(2)});
  EXPECT_EQ(text(210), "\x82\xa0x");
  // Here they count bytes, and bytes 1 to 3 begin on the second half of the double-byte character.
  // That half is left out, so "xy" remains.
  run("RegStrCut", {Int(210), Int(4), Int(200), Int(1), Int(1), Int(3)});
  EXPECT_EQ(text(210), "xy");
  run("RegStrCut", {Int(210), Int(1), Int(200), Int(0), Int(2), Int(9)});
  EXPECT_EQ(text(210), "xyz");
  // No room at all: only the terminator, in the first byte.
  for (int32_t count : {0, -5}) {
    // All bits set beforehand show that the terminator clears the lowest byte and leaves the other
    // three untouched.
    REGset(210, -1);
    run("RegStrCut", {Int(210), Int(count), Int(200), Int(0), Int(0), Int(9)});
    EXPECT_EQ(REGget(210), int32_t(0xFFFFFF00u)) << count;
  }
}

// Four text bytes as the register that stores them.
int32_t word(const char* four) {
  uint32_t w = 0;
  for (int k = 0; k < 4 && four[k]; ++k) w |= uint32_t(uint8_t(four[k])) << (8 * k);
  return int32_t(w);
}

TEST_F(RegisterCommands, HugeCountsTouchOnlyTheRegistersInsideTheTable) {
  const int32_t kHuge = INT32_MAX, kFar = -2000000000;
  auto before = [](int32_t r) { return int32_t(0xA5000000u + uint32_t(r)); };
  struct Case {
    const char* command;
    // The list only refers to its backing array, which lives as long as the cases array because
    // the entries are brace-initialized in place. A Case copied to somewhere longer-lived would
    // dangle.
    std::initializer_list<ImageOperand> operands;
    int32_t (*expected)(int32_t r, int32_t old);
  };
  // Offsets below the table still use up text: at -1, "ABCD" falls outside and "EFGH" lands in
  // register 0. Likewise "00000042" fills -2 and -1, so register 0 starts at "|tai". A copy whose
  // source is outside the table leaves its destination as it was, which is why register 0 survives
  // the ascending copy and then spreads.
  const Case cases[] = {
      // The text lies below the table; its zero fill covers all of it.
      {"RegSetStr", {Int(kFar), Int(kHuge), Str("abc")}, [](int32_t, int32_t) { return 0; }},
      {"RegSetStr", {Int(-1), Int(kHuge), Str("ABCDEFGH")},
       [](int32_t r, int32_t) { return r == 0 ? word("EFGH") : 0; }},
      {"RegSetStr", {Int(4990), Int(kHuge), Str("hello")},
       [](int32_t r, int32_t old) { return r < 4990 ? old : r == 4990 ? word("hell") : r == 4991 ? word("o") : 0; }},
      // The whole range lies below the table.
      {"RegSetNum", {Int(INT32_MIN), Int(kHuge), Int(0), Int(0), Int(10), Int(1), Int(5)},
       [](int32_t, int32_t old) { return old; }},
      {"RegSetNum", {Int(-1), Int(kHuge), Int(0), Int(0), Int(10), Int(1), Int(123456789)},
       [](int32_t r, int32_t) { return r == 0 ? word("5678") : r == 1 ? word("9") : 0; }},
      {"RegPrintf", {Int(-2), Int(kHuge), Str("%08d|%s"), Int(42), Str("tail")},
       [](int32_t r, int32_t) { return r == 0 ? word("|tai") : r == 1 ? word("l") : 0; }},
      {"RegFill", {Int(kFar), Int(kHuge), Int(9)}, [](int32_t, int32_t) { return 9; }},
      {"RegFill", {Int(4000), Int(kHuge), Int(9)}, [](int32_t r, int32_t old) { return r < 4000 ? old : 9; }},
      {"RegFill", {Int(INT32_MIN), Int(kHuge), Int(9)}, [](int32_t, int32_t old) { return old; }},
      // Upwards by one, in ascending order: register 0 repeats through the table.
      {"RegCopy", {Int(kFar + 1), Int(kFar), Int(kHuge)}, [](int32_t, int32_t) { return int32_t(0xA5000000u); }},
      {"RegCopy", {Int(0), Int(2500), Int(kHuge)},
       [](int32_t r, int32_t old) { return r < 2500 ? int32_t(0xA5000000u + uint32_t(r + 2500)) : old; }},
      {"RegCopy", {Int(2500), Int(kFar), Int(kHuge)}, [](int32_t, int32_t old) { return old; }},
  };
  // Visiting every step of these counts would take minutes; only the table's are visited.
  for (int pass = 0; pass < 4; ++pass)
    for (const Case& c : cases) {
      // Giving each register its own value makes a stray write, or a copy from the wrong place,
      // show up at the exact register.
      for (int32_t r = 0; r < REG_COUNT; ++r) REGset(r, before(r));
      run(c.command, c.operands);
      int wrong = 0;
      for (int32_t r = 0; r < REG_COUNT; ++r) {
        const int32_t want = c.expected(r, before(r));
        // Every mismatch is counted, but just the first three are reported, to keep a broken case
        // from printing thousands of lines.
        if (REGget(r) != want && ++wrong <= 3)
          ADD_FAILURE() << c.command << " " << c.operands.begin()->value << ": register " << r << " is " << std::hex
                        << REGget(r) << ", not " << want;
      }
      if (wrong) return;
    }
}

// Copies the bytes rather than casting the pointer, which would break the aliasing rules.
int32_t bits(float f) {
  int32_t v;
  std::memcpy(&v, &f, 4);
  return v;
}

TEST_F(RegisterCommands, CalcIntegerFloatAndKinds) {
  struct Case {
    int32_t t, u;
    uint32_t flags;
    int32_t result;
  };
  const int32_t kMin = INT32_MIN;
  // The low byte of the flags selects the operation; 0x100000 marks the source as float and
  // 0x10000000 the destination. Unsigned divide of -7 by 2 is 4294967289 / 2 = 2147483644. The
  // extended case needs 55 significant bits for 2^30 - 2^-25: a double would round it to 2^30,
  // while the wider format keeps it below and truncation gives 1073741823.
  const Case cases[] = {
      {7, 5, 16, 12},                                    // add
      {7, 5, 17, 2},                                     // subtract
      {7, 0, 19, 7},                                     // a / 0 = a
      {7, 0, 20, 7},                                     // a % 0 = a
      {kMin, -1, 19, kMin},                              // INT_MIN / -1
      {kMin, -1, 20, 0},                                 // INT_MIN % -1
      {-7, 2, 35, static_cast<int32_t>(0xFFFFFFF9u / 2)},  // unsigned divide
      {6, 5, 2, 2},                                      // and-not
      {9, -3, 128, -1},                                  // sign
      {9, 3, 99, 9},                                     // unknown op: unchanged
      {1 << 30, bits(-0x1p-25f), 0x100010, 1073741823},  // extended precision
      {bits(2.5f), 2, 0x10000010, bits(4.5f)},           // float destination
      {10, bits(2.9f), 0x100000, 2},                     // set from a float, truncated
  };
  for (const Case& c : cases) {
    REGset(300, c.t);
    REGset(301, c.u);
    run("RegCalc", {Int(300), Int(301), Int(static_cast<int32_t>(c.flags))});
    EXPECT_EQ(REGget(300), c.result) << std::hex << c.flags;
  }
  REGset(300, 7);
  // 0x30000 makes the second operand a plain value instead of a register number, and 0x11 is
  // operation 17, so 7 - 4 gives 3.
  run("RegCalc", {Int(300), Int(4), Int(0x30011)});  // the immediate is the operand itself
  EXPECT_EQ(REGget(300), 3);
  REGset(300, 5);
  run("RegCalc", {Int(300), Int(4), Int(0x03030010)});  // destination kind 3: nothing stored
  EXPECT_EQ(REGget(300), 5);
  // The top byte picks where the result goes: 0 a register, 1 a work value of the cell, 2 a thread
  // local. The first operand is then an index into that storage.
  run("RegCalc", {Int(3), Int(41), Int(0x02030000)});  // local 3 of the running thread
  EXPECT_EQ(Interp.ThreadLocals[CELL_MAIN_SCRIPT][3], 41);
  run("RegCalc", {Int(2), Int(6), Int(0x01030000)});  // work value 2 of the running cell
  EXPECT_EQ(SCRcell(CELL_MAIN_SCRIPT)->work[2], 6);
  run("RegCalc", {Int(4), Int(6), Int(0x01030000)});  // no work value 4: nothing
}

TEST_F(RegisterCommands, LoadFailsQuietly) {
  REGset(400, 3);
  // A failed load leaves the destination register as it was, and the direct call reports the
  // failure by returning 0.
  run("RegLoad", {Int(400), Int(2), Str("nothing.txt")});
  EXPECT_EQ(REGget(400), 3);
  EXPECT_EQ(REGloadFile(400, 8, "nothing.txt", 0), 0);
}

}  // namespace
