// The script compiler: lexer, preprocessor lines, expressions, statements, message blocks,
// blocks, labels and the pool, against images worked out by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "script/compiler.h"
#include "script/lexer.h"
#include "script/slots.h"
#include "support/script_image.h"

namespace {

// Compiles short scripts and compares the resulting images byte for byte with images laid out from
// hand-written instruction lists. Each expected image is an Expected value built from Ins records,
// which layout() turns into bytes and describe() prints as text when a comparison fails. Accepted
// sources are also passed to SCRparseImage, so the loader must agree with the compiler. Further
// tests check error lines and texts, the limit on operands, and the lexer and macro table
// directly. The macro table is global, so a test that fills it has to clear it before other
// sources are compiled.
struct Ins {
  uint8_t flags;
  // Signed and one byte wide, which limits a command to 127 operands.
  int8_t argc;
  // The command's row when INS_SOURCE is set, otherwise the kind of operand.
  uint16_t type;
  // Its meaning follows the flags and type: a source byte offset for commands, a pool offset for
  // strings, and the number itself for integers, registers and locals.
  int32_t value;
};
// A command instruction of row r with n operands, its line at byte l of the source.
Ins C(uint16_t r, int8_t n, int32_t l = 0) { return {INS_SOURCE, n, r, l}; }
// Row 3 closes a statement and carries the same source offset as the statement's command.
Ins E(int32_t l = 0) { return C(3, 0, l); }
Ins N(int32_t v) { return {0, 0, OPND_INT, v}; }
Ins S(int32_t poolOffset) { return {INS_POOL, 0, OPND_STR, poolOffset}; }
Ins RG(int32_t n) { return {0, 0, OPND_REG, n}; }
Ins LC(int32_t n) { return {0, 0, OPND_LOCAL, n}; }


// Labels point into the pool by the byte offset of their name and into the code by byte offset, at
// 8 bytes an instruction. A label in front of the fourth instruction therefore has target 24.
struct Expected {
  std::string pool;  // before padding
  std::vector<std::pair<int32_t, int32_t>> labels;  // name offset, code byte offset
  std::vector<BlockEntry> blocks;
  std::vector<Ins> code;
};

// The image laid out as the loader reads it, independently of the compiler's writer.
std::vector<uint8_t> layout(const Expected& x) {
  // The section is filled with zero bytes to a multiple of 8, and the padded length is what the
  // header records. A pool of 17 bytes is stored as 24.
  std::string pool = x.pool;
  while (pool.size() % 8) pool.push_back(0);
  std::vector<uint8_t> v = {'G', 'S', 'X', '1'};
  TESTpush32(v, 0x0AEE018E);
  // A label entry takes 16 bytes; a block entry and an instruction take 8 each.
  const uint32_t sizes[4] = {static_cast<uint32_t>(pool.size()), static_cast<uint32_t>(x.labels.size() * 16),
                             static_cast<uint32_t>(x.blocks.size() * 8), static_cast<uint32_t>(x.code.size() * 8)};
  // The header is 40 bytes: magic, signature, then an offset and a size for each of the four
  // sections. An empty section still gets an offset, the same as that of the section after it.
  uint32_t at = 40;
  for (uint32_t s : sizes) {
    TESTpush32(v, at);
    TESTpush32(v, s);
    at += s;
  }
  v.insert(v.end(), pool.begin(), pool.end());
  // Only the second and fourth words of a label entry carry data; the first and third are written
  // as zero.
  for (auto [name, target] : x.labels) {
    TESTpush32(v, 0);
    TESTpush32(v, static_cast<uint32_t>(name));
    TESTpush32(v, 0);
    TESTpush32(v, static_cast<uint32_t>(target));
  }
  for (const BlockEntry& b : x.blocks) {
    TESTpush16(v, static_cast<uint16_t>(b.depth));
    TESTpush16(v, static_cast<uint16_t>(b.kind));
    TESTpush32(v, static_cast<uint32_t>(b.target));
  }
  for (const Ins& i : x.code) {
    v.push_back(i.flags);
    v.push_back(static_cast<uint8_t>(i.argc));
    TESTpush16(v, i.type);
    TESTpush32(v, static_cast<uint32_t>(i.value));
  }
  return v;
}

// The sections of an image as text, so a failure shows where two images part.
std::string describe(const std::vector<uint8_t>& v) {
  // The reads below take offsets and sizes from the 40-byte header, so anything shorter is turned
  // away first. This covers an empty result of the compiler too.
  if (v.size() < 40) return "short image";
  auto rd = [&v](size_t at) { return TESTget32(&v[at]); };
  std::string out = "pool " + std::to_string(rd(12)) + " labels";
  // The header keeps the label offset at byte 16 and the size at 20. Within an entry the name
  // offset is at 4 and the target at 12, printed as name@target.
  for (uint32_t i = 0; i < rd(20); i += 16) out += " " + std::to_string(rd(rd(16) + i + 4)) + "@" + std::to_string(rd(rd(16) + i + 12));
  out += " blocks";
  for (uint32_t i = 0; i < rd(28); i += 8)
    out += " " + std::to_string(v[rd(24) + i]) + "/" + std::to_string(v[rd(24) + i + 2]) + "@" + std::to_string(rd(rd(24) + i + 4));
  out += " code";
  for (uint32_t i = 0; i < rd(36); i += 8) {
    const size_t at = rd(32) + i;
    const uint16_t type = TESTget16(&v[at + 2]);
    char buf[64];
    // Flags and type are printed in hexadecimal, the operand count and value in decimal, with the
    // count read back as signed.
    std::snprintf(buf, sizeof buf, " [%x %d %x %d]", v[at], static_cast<int8_t>(v[at + 1]), type,
                  static_cast<int32_t>(rd(at + 4)));
    out += buf;
  }
  return out;
}

std::vector<uint8_t> compile(const std::string& src, std::vector<CompileError>* errors = nullptr) {
  return SCRcompileSource(src.data(), src.size(), errors);
}

struct Case {
  const char* name;
  std::string source;
  Expected expected;
};

TEST(Compiler, SourcesCompileToTheseImages) {
  using std::string;
  // Operands come before their command, so "Wait 5" gives N(5), C(115, 1), E(). In the block cases
  // the first operand is the command's index in the block list. Block targets are byte offsets: in
  // the If2 case Else has 88 = 11 * 8, just behind the Else statement, and EndIf has 144 = 18 * 8,
  // the end of the code. A Case after a Switch is preceded by a compiled Break, and its target 56
  // = 7 * 8 points behind that Break.
  const Case cases[] = {
      {"statement without parentheses", "Wait 5\n", {"", {}, {}, {N(5), C(115, 1), E()}}},
      {"statement with parentheses", "Wait(5)", {"", {}, {}, {N(5), C(115, 1), E()}}},
      {"precedence folds", "RegSet 2 + 3 * 4", {"", {}, {}, {N(14), C(306, 1), E()}}},
      {"grouping folds", "RegSet (2 + 3) * 4", {"", {}, {}, {N(20), C(306, 1), E()}}},
      {"left-associative minus", "RegSet 10 - 3 - 2", {"", {}, {}, {N(5), C(306, 1), E()}}},
      {"right-associative comparisons", "RegSet 3 < 2 < 1", {"", {}, {}, {N(0), C(306, 1), E()}}},
      {"equality over relations", "RegSet 1 == 2 < 3", {"", {}, {}, {N(1), C(306, 1), E()}}},
      {"unary operators fold", "RegSet -5, ~0, !3, +7", {"", {}, {}, {N(-5), N(-1), N(0), N(7), C(306, 4), E()}}},
      {"logic and bits", "RegSet 6 & 3 | 8 ^ 1 && 2 || 0",
       {"", {}, {}, {N(1), C(306, 1), E()}}},  // ((6&3)|(8^1)) && 2 = 11 && 2 = 1; 1 || 0 = 1
      {"shifts and remainder", "RegSet 1 << 33 >> 1 -7 % 2",
       {"", {}, {}, {N(2), C(306, 1), E()}}},  // no negative numbers: (1 << 33) >> (1 - 7 % 2) = 2 >> 0
      {"division folds by the run-time rule", "RegSet 7 / 0, -7 % 0, 0x80000000 / -1, 0x80000000 % -1",
       {"", {}, {}, {N(7), N(-7), N(INT32_MIN), N(0), C(306, 4), E()}}},
      {"register reference is not folded further", "@1 + 2", {"", {}, {}, {RG(1), N(2), C(19, 1), E()}}},
      {"local reference and index", "@@3 = @10[2]", {"", {}, {}, {LC(3), RG(12), C(34, 1), E()}}},
      {"chained assignment", "@5 = @6 = 3",
       {"", {}, {}, {RG(5), RG(6), N(3), C(34, 1), C(34, 1), E()}}},
      {"expression operand before a folded one", "RegSet 5, @1 + 1, 3",
       {"", {}, {}, {N(5), RG(1), N(1), C(19, 1), N(3), C(306, 3), E()}}},
      {"functions", "RegSet %Random(6), %Ang(0, 1), %MouseX",
       {"", {}, {}, {N(6), C(39, 1), N(16383), C(35, 0), C(306, 3), E()}}},
      {"number bases and overflow", "RegSet 0x10 010 10 0xFFFFFFFF 4294967296 2147483648 08",
       {"", {}, {}, {N(16), N(8), N(10), N(-1), N(-1), N(INT32_MIN), N(0), N(8), C(306, 8), E()}}},
      {"hex digits in any case", "RegSet 0XaB 0x7fffffff 99999999999999999999",
       {"", {}, {}, {N(0xAB), N(INT32_MAX), N(-1), C(306, 3), E()}}},
      {"strings and escapes", "DebugS \"ab\\nc\\\\d\\\"e\"",
       {string("ab\nc\\d\"e\0", 9), {}, {}, {S(0), C(96, 1), E()}}},
      {"string kept to the line end", "DebugS \"x // y",
       {string("x // y\0", 7), {}, {}, {S(0), C(96, 1), E()}}},
      {"labels and a trailing comment", ":start // here\nWait 1\n:next\nJump \"start\"",
       {string("start\0next\0start\0", 17),
        {{0, 0}, {6, 24}},
        {},
        {N(1), C(115, 1, 15), E(15), S(11), C(101, 1, 28), E(28)}}},
      {"comment lines and blank lines are passed over", "// top\n\n  Return  // end\n",
       {"", {}, {}, {C(106, 0, 0), E(0)}}},
      {"message block with a text code", "{0 Hi\\nYo}",
       {string("Hi\0Yo\0", 6), {}, {}, {N(0), C(1, 1), S(0), C(0, 1), C(84, 0), S(3), C(0, 1), C(2, 0), E()}}},
      {"message block over lines", "{1\nab\n  cd #} \\}\n}",
       {string("abcd #} }\0", 10), {}, {}, {N(1), C(1, 1), S(0), C(0, 1, 3), C(2, 0, 17), E(17)}}},
      {"text code with arguments", "{0 \\Shadow(1,2,3)A}",
       {string("A\0", 2), {}, {}, {N(0), C(1, 1), N(1), N(2), N(3), C(52, 3), S(0), C(0, 1), C(2, 0), E()}}},
      {"text starting with an escape", "{0 \\zq}",
       {string("zq\0", 3), {}, {}, {N(0), C(1, 1), S(0), C(0, 1), C(2, 0), E()}}},
      {"if, else and endif",
       "If2 @1\nRegSet 2 1\nElse\nRegSet 2 2\nEndIf\n",
       {"",
        {},
        {{1, BLK_IF2, 0}, {1, BLK_ELSE, 88}, {1, BLK_ENDIF, 144}},
        {N(0), RG(1), C(119, 2), E(),                  // 0
         N(2), N(1), C(306, 2, 7), E(7),               // 4
         N(1), C(120, 1, 18), E(18),                   // 8
         N(2), N(2), C(306, 2, 23), E(23),             // 11
         N(2), C(121, 1, 34), E(34)}}},                // 15
      {"switch and cases",
       "Switch @1\nCase 1\nRegSet 2 10\nCase 2\nEndSwitch\n",
       {"",
        {},
        {{1, BLK_SWITCH, 0}, {1, BLK_CASE, 56}, {1, BLK_CASE, 144}, {1, BLK_ENDSWITCH, 200}},
        {N(0), RG(1), C(122, 2), E(),                  // 0
         N(1), C(126, 1, 10), E(10),                   // 4: the Break of the first Case
         N(1), N(1), C(123, 2, 10), E(10),             // 7
         N(2), N(10), C(306, 2, 17), E(17),            // 11
         N(2), C(126, 1, 29), E(29),                   // 15
         N(2), N(2), C(123, 2, 29), E(29),             // 18
         N(3), C(124, 1, 36), E(36)}}},                // 22
      {"nested blocks, continue and break",
       "If2 1\nIf2 0\nBreak\nEndIf\nContinue\nEndIf",
       {"",
        {},
        {{1, BLK_IF2, 0}, {2, BLK_IF2, 32}, {2, BLK_ENDIF, 112}, {1, BLK_ENDIF, 160}},
        {N(0), N(1), C(119, 2), E(),                   // 0
         N(1), N(0), C(119, 2, 6), E(6),               // 4
         N(2), C(126, 1, 12), E(12),                   // 8
         N(2), C(121, 1, 18), E(18),                   // 11
         N(3), C(125, 1, 24), E(24),                   // 14
         N(3), C(121, 1, 33), E(33)}}},                // 17
      {"CMove takes cell, dx and dy", "CMove 10, 3, 4", {"", {}, {}, {N(10), N(3), N(4), C(176, 3), E()}}},
      {"empty text", "", {"", {}, {}, {}}},
      {"define and incdef lines are skipped", "#define X 1\n#INCDEF y\nReturn",
       {"", {}, {}, {C(106, 0, 22), E(22)}}},
  };
  for (const Case& c : cases) {
    std::vector<CompileError> errors;
    const std::vector<uint8_t> image = compile(c.source, &errors);
    // The conditional keeps errors[0] from being read when the list is empty, as the message's
    // operands are evaluated only on failure but must still be valid then.
    EXPECT_TRUE(errors.empty()) << c.name << ": " << (errors.empty() ? "" : errors[0].text);
    EXPECT_EQ(image, layout(c.expected)) << c.name << "\n" << describe(image) << "\n" << describe(layout(c.expected));
    // Matching bytes alone would not show that the loader accepts the image, so it is parsed as
    // well.
    ScriptSlot slot;
    EXPECT_TRUE(SCRparseImage(slot, image.data(), image.size())) << c.name;
  }
}

TEST(Compiler, ErrorsNameTheirLineAndLeaveLaterStatementsIntact) {
  struct ErrorCase {
    std::string source;
    int32_t line;
    const char* text;
  };
  const ErrorCase cases[] = {
      {"Wait 5 6", 1, "Script Compile Error:Invalid right param num."},
      {"Return\nWait", 2, "Script Compile Error:Invalid right param num."},
      {"RegSet 1\n\n Bogus 3", 3, "Script Compile Error:Undefined command.[Bogus 3]"},
      {"RegSet 1 foo", 1, "Script Compile Error:Undefined command or macro.[RegSet 1 foo]"},
      {"RegSet 1 :", 1, "Script Compile Error:Invalid char.[RegSet 1 :]"},
      {"\"text\"", 1, "Script Compile Error:Invalid char.[\"text\"]"},
      {"#Include x.gks", 1, "Script Compile Error:Invalid include exist.[#Include x.gks]"},
      {"Return + 1", 1, "Script Compile Error:Invalid left param num."},
      {"RegSet * 2", 1, "Script Compile Error:Undefined command or macro.[RegSet * 2]"},
      {"{0 \\Shadow(1,2)}", 1, "Script Compile Error:Invalid right param num."},
      {"CMove 1, 2, 3, 4", 1, "Script Compile Error:Invalid right param num."},
  };
  for (const ErrorCase& c : cases) {
    std::vector<CompileError> errors;
    compile(c.source, &errors);
    // This has to be an ASSERT, since the lines below read errors[0].
    ASSERT_EQ(errors.size(), 1u) << c.source;
    EXPECT_EQ(errors[0].line, c.line) << c.source;
    EXPECT_EQ(SCRerrorLine(errors[0]), c.text) << c.source;
  }

  // Every error of a file once; the statements after a bad one compile as they would alone.
  std::vector<CompileError> errors;
  // The statements start at bytes 0, 11, 25 and 31, which are the offsets expected in the
  // instructions below.
  const std::vector<uint8_t> bad = compile("Wait 1 2 3\nRegSet @1 + 2\nBogus\nRegSet 3 4", &errors);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].line, 1);
  EXPECT_EQ(errors[1].line, 3);
  // The first statement loses its operands and command but keeps its closing row 3 at offset 0.
  // The unknown command leaves no instruction at all.
  const Expected after{"", {}, {}, {E(), RG(1), N(2), C(19, 1, 11), C(306, 1, 11), E(11), N(3), N(4),
                                    C(306, 2, 31), E(31)}};
  EXPECT_EQ(bad, layout(after)) << describe(bad) << "\n" << describe(layout(after));
}

// A statement of RegSet with n operands 0, 1, ...
std::string regSet(int n) {
  // The first operand is written here, so n must be at least 1; n = 3 gives "RegSet 0, 1, 2".
  std::string s = "RegSet 0";
  for (int i = 1; i < n; ++i) s += ", " + std::to_string(i);
  return s;
}

TEST(Compiler, MoreOperandsThanTheStoredCountHoldsAreAnArgumentCountError) {
  // A signed byte would turn 128 into -128 and 200 into -56, while 300 would wrap to 44 and look
  // valid. The count must therefore be checked before it is narrowed.
  for (int n : {128, 200, 300}) {
    std::vector<CompileError> errors;
    const std::vector<uint8_t> image = compile("Wait 1\n" + regSet(n) + "\nRegSet 3 4", &errors);
    ASSERT_EQ(errors.size(), 1u) << n;
    EXPECT_EQ(errors[0].line, 2) << n;
    EXPECT_EQ(SCRerrorLine(errors[0]), "Script Compile Error:Invalid right param num.") << n;
    // Dropped as the other argument-count errors are; what remains loads.
    const int32_t last = int32_t(regSet(n).size()) + 8;
    // Nothing of the rejected statement remains, not even a closing row at its offset 7. The last
    // statement starts after "Wait 1" with its line break, 7 bytes, and the long statement with
    // its own, which is where the 8 in its offset comes from.
    const Expected kept{"", {}, {}, {N(1), C(115, 1), E(), N(3), N(4), C(306, 2, last), E(last)}};
    EXPECT_EQ(image, layout(kept)) << n << "\n" << describe(image);
    ScriptSlot slot;
    EXPECT_TRUE(SCRparseImage(slot, image.data(), image.size())) << n;
  }
  std::vector<CompileError> errors;
  // This is the largest count that fits. The operands fill instructions 0 to 126, so the command
  // itself is instruction 127.
  const std::vector<uint8_t> image = compile(regSet(127), &errors);
  EXPECT_TRUE(errors.empty());
  ScriptSlot slot;
  ASSERT_TRUE(SCRparseImage(slot, image.data(), image.size()));
  EXPECT_EQ(slot.code[127].argCount, 127);
}

TEST(Lexer, LinesTokensAndCommandLookup) {
  char line[LINE_BUFFER_SIZE];
  int32_t kind = -1;
  // The first two lines hold nothing but blanks and a comment, and the reader passes over them
  // without returning a line.
  const char* text = "  // only a comment\r\n\t\n#include x\n#includex\n#define\n:lab\n@1=2\n{0\nWait 1\n#INCDEF a";
  const struct {
    int32_t kind;
    const char* line;
  } lines[] = {{LINE_INCLUDE, "#include x"}, {LINE_HASH, "#includex"}, {LINE_DEFINE, "#define"},
               {LINE_LABEL, ":lab"},        {LINE_AT, "@1=2"},         {LINE_BLOCK, "{0"},
               {LINE_OTHER, "Wait 1"},      {LINE_INCDEF, "#INCDEF a"}};
  const char* p = text;
  for (const auto& l : lines) {
    // The returned pointer is where the next call goes on, so the calls must follow the order of
    // the text. The line buffer is overwritten each time.
    p = SCRreadLine(p, line, &kind);
    // A directive's word has to be followed by white space, so "#includex" is a plain hash line.
    // Case does not matter, as "#INCDEF a" shows.
    EXPECT_EQ(kind, l.kind) << l.line;
    EXPECT_STREQ(line, l.line);
  }
  // The end of the text is reported through the kind.
  SCRreadLine(p, line, &kind);
  EXPECT_EQ(kind, LINE_END_OF_TEXT);
  // A word at the very end of the text has no white space after it.
  SCRreadLine("#define", line, &kind);
  EXPECT_EQ(kind, LINE_HASH);

  // An opening parenthesis directly behind the name counts as part of the token: "Wait(" is 5
  // characters. Digits and leading blanks give 0.
  EXPECT_EQ(SCRtokenLength("Wait(5)"), 5);
  EXPECT_EQ(SCRtokenLength("%Random(3)"), 8);
  EXPECT_EQ(SCRtokenLength("\\FontCol(1"), 9);
  EXPECT_EQ(SCRtokenLength("<= 5"), 2);
  EXPECT_EQ(SCRtokenLength("==(1)"), 3);
  EXPECT_EQ(SCRtokenLength("123"), 0);
  EXPECT_EQ(SCRtokenLength(" x"), 0);
  int32_t index = -1;
  // The state argument decides which rows can match, so the same text may lead to different rows.
  // With "-5" the result is row 13 where an operand is due and row 20 after one.
  ASSERT_TRUE(SCRfindCommand(&index, PS_AFTER_OPERAND, "<=5"));
  EXPECT_EQ(index, 23);
  ASSERT_TRUE(SCRfindCommand(&index, PS_OPERAND, "-5"));
  EXPECT_EQ(index, 13);  // unary minus where an operand is expected
  ASSERT_TRUE(SCRfindCommand(&index, PS_AFTER_OPERAND, "-5"));
  EXPECT_EQ(index, 20);
  ASSERT_TRUE(SCRfindCommand(&index, PS_STATEMENT, "wait 5"));
  EXPECT_EQ(index, 115);
  // In message text the name may run straight into the following letters: only the "\n" of "\nabc"
  // is matched.
  ASSERT_TRUE(SCRfindCommand(&index, PS_TEXT, "\\nabc"));
  EXPECT_EQ(index, 84);
  ASSERT_TRUE(SCRfindCommand(&index, PS_STATEMENT, "WaitR 1"));
  EXPECT_EQ(index, 116);  // the longer name
  ASSERT_TRUE(SCRfindCommand(&index, PS_STATEMENT, "Waitx 5"));
  EXPECT_EQ(index, 115);  // a name may be a prefix of the token
  // The reverse of the case above: a token shorter than the name does not match.
  EXPECT_FALSE(SCRfindCommand(&index, PS_STATEMENT, "Wai 5"));
  EXPECT_EQ(SCRskipBlanks(" \t// c\n x", 0x1E)[0], 'x');
  // With 0x1C a leading space already stops the skipping, while 0x1E passes over it.
  EXPECT_EQ(SCRskipBlanks(" x", 0x1C)[0], ' ');
  // A single slash does not start a comment.
  EXPECT_EQ(SCRskipBlanks("/x", 0x1E)[0], '/');
}

TEST(Lexer, MacroHashMatchesCaseOnlyWithinABucket) {
  static const char names[] = "Start\0Other";
  // The capacity of 2 is what makes the third insertion below fail.
  ASSERT_TRUE(SCRhashAlloc(MacroTable, 2, 4096));
  ASSERT_TRUE(SCRhashInsert(MacroTable, names, 7));
  // "Start" and its terminator take 6 bytes, so this is the address of "Other".
  ASSERT_TRUE(SCRhashInsert(MacroTable, names + 6, 8));
  EXPECT_FALSE(SCRhashInsert(MacroTable, names, 9));  // full
  int32_t v = 0;
  // The lookup takes the name from the front of the text and stops at the operator, so "+1" does
  // not prevent a match.
  EXPECT_TRUE(SCRfindMacro(&v, 0, "Start+1"));
  EXPECT_EQ(v, 7);
  EXPECT_FALSE(SCRfindMacro(&v, 0, "START"));  // another bucket
  // A defined macro compiles as its value, with the implicit comma after an operand.
  std::vector<CompileError> errors;
  EXPECT_EQ(compile("RegSet Start Other", &errors), layout({"", {}, {}, {N(7), N(8), C(306, 2), E()}}));
  EXPECT_TRUE(errors.empty());
  // Macros left in the global table would be replaced by their values in sources compiled by later
  // tests.
  SCRhashClear(MacroTable);
  EXPECT_FALSE(SCRfindMacro(&v, 0, "Start"));
  EXPECT_EQ(SCRhashName("a", 1), 97u);
  // Each character multiplies the hash by 137 and adds its code, modulo 4014: 97 * 137 + 98 =
  // 13387, which leaves 1345.
  EXPECT_EQ(SCRhashName("ab", 2), (97u * 137u + 98u) % 4014u);
}

}  // namespace
