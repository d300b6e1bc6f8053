// Character stepping, wrapped positions, the filter and the escapers over Shift-JIS and UTF-16.
#include "text/text_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kA = "\x82\xA0";   // あ
const std::string kI = "\x82\xA2";   // い
const std::string kSo = "\x83\x5C";  // ソ: its trail byte is the code of "\"
const std::string kHwKa = "\xB6";    // ｶ, half-width katakana

struct Encoded {
  bool wide;
  std::string text;
};
// The same text in both encodings.
std::vector<Encoded> both(const std::string& sjis, std::u16string_view utf16) {
  return {{false, sjis}, {true, IMEwideBytes(utf16)}};
}

TEST(TextInput, CharClassTableHasTheClassesOfEveryByte) {
  struct Range {
    int from, to, cls;
  };
  const Range ranges[] = {{0x00, 0x1F, 0}, {0x7F, 0x80, 0}, {0xA0, 0xA0, 0}, {0xFD, 0xFF, 0}, {0x81, 0x9F, 1},
                          {0xE0, 0xFC, 1}, {0x25, 0x25, 2}, {0x5C, 0x5C, 2}, {0x21, 0x24, 3}, {0x26, 0x2F, 3},
                          {0x3A, 0x40, 3}, {0x5B, 0x5B, 3}, {0x5D, 0x5E, 3}, {0x60, 0x60, 3}, {0x7B, 0x7E, 3},
                          {0x20, 0x20, 4}, {0x5F, 0x5F, 4}, {0xA1, 0xDF, 5}, {0x41, 0x5A, 6}, {0x61, 0x7A, 6},
                          {0x30, 0x39, 7}};
  int covered[256] = {};
  for (const Range& r : ranges)
    for (int b = r.from; b <= r.to; ++b) {
      EXPECT_EQ(CharClassTable[b], r.cls) << b;
      ++covered[b];
    }
  for (int b = 0; b < 256; ++b) EXPECT_EQ(covered[b], 1) << b;
}

TEST(TextInput, NextCharStepsOneCharacterAndStopsAtTheEnd) {
  struct Case {
    bool wide;
    std::string text;
    int32_t position, length, width, next;
  };
  const std::string pair = IMEwideBytes(u"a\U0001F600\uFF71\u3042");
  const Case cases[] = {
      {false, "a" + kA + kHwKa, 0, 1, 1, 1},
      {false, "a" + kA + kHwKa, 1, 2, 2, 3},
      {false, "a" + kA + kHwKa, 3, 1, 1, 4},
      {false, "a" + kA + kHwKa, 4, 0, 0, 4},        // terminator
      {false, std::string("a\0b", 3), 1, 0, 0, 1},  // a zero byte ends the text
      {false, "a\x82", 1, 1, 1, 2},                 // a lead byte without its trail byte
      {false, std::string("\x82\0", 2), 0, 1, 1, 1},
      {false, "ab", 7, 0, 0, 7},  // past the end
      {false, "ab", -3, 0, 0, -3},
      {true, pair, 0, 2, 1, 2},
      {true, pair, 2, 4, 2, 6},  // surrogate pair
      {true, pair, 6, 2, 1, 8},  // half-width katakana unit
      {true, pair, 8, 2, 2, 10},
      {true, pair, 10, 0, 0, 10},
      {true, pair + "x", 10, 0, 0, 10},             // half a unit is no character
      {true, IMEwideBytes(u"\xD800"), 0, 2, 2, 2},  // a lone high surrogate
      {true,
       IMEwideBytes(u"\xD800"
                    "a"),
       0, 2, 2, 2},
  };
  for (const Case& c : cases) {
    int32_t length = -9, width = -9;
    EXPECT_EQ(IMEnextChar(length, width, c.wide, c.text, c.position), c.next) << c.wide << " " << c.position;
    EXPECT_EQ(length, c.length) << c.wide << " " << c.position;
    EXPECT_EQ(width, c.width) << c.wide << " " << c.position;
  }
}

TEST(TextInput, PrevCharStepsBackOverPairsAndDoubleByteCharacters) {
  struct Case {
    bool wide;
    std::string text;
    int32_t position, length, width, prev;
  };
  const std::string wide = IMEwideBytes(u"a\U0001F600b");
  const std::string sjis = "a" + kSo + "b";
  const Case cases[] = {
      {true, wide, 6, 4, 2, 2},  // before a surrogate pair
      {true, wide, 8, 2, 1, 6},
      {true, wide, 2, 2, 1, 0},
      {true, wide, 0, 0, 0, 0},
      {true, wide, 1, 0, 0, 1},  // no whole unit before it
      {true, wide, -4, 0, 0, -4},
      {true, IMEwideBytes(u"\xDC00"), 2, 2, 2, 0},  // a low surrogate with nothing before it
      {false, sjis, 3, 2, 2, 1},                    // the trail byte "\" is not taken for a character
      {false, sjis, 4, 1, 1, 3},
      {false, sjis, 1, 1, 1, 0},
      {false, sjis, 0, 0, 0, 0},
      {false, sjis, 99, 1, 1, 3},  // past the end: the last character
  };
  for (const Case& c : cases) {
    int32_t length = -9, width = -9;
    EXPECT_EQ(IMEprevChar(length, width, c.wide, c.text, c.position), c.prev) << c.wide << " " << c.position;
    EXPECT_EQ(length, c.length) << c.wide << " " << c.position;
    EXPECT_EQ(width, c.width) << c.wide << " " << c.position;
  }
}

TEST(TextInput, WrappedPositionsInBothEncodings) {
  // Two full-width characters and a half-width one in lines of 4 columns.
  for (const Encoded& e : both(kA + kI + "a", u"\u3042\u3044a")) {
    SCOPED_TRACE(e.wide);
    int32_t column = -1, line = -1, atEnd = -1;
    IMEposToLineCol(column, line, atEnd, 100, 4, e.wide, e.text, 4);
    EXPECT_EQ(std::tuple(column, line, atEnd), std::tuple(0, 1, 0));  // a full line moves on
    IMEposToLineCol(column, line, atEnd, 4, 4, e.wide, e.text, 4);
    EXPECT_EQ(std::tuple(column, line, atEnd), std::tuple(4, 0, 0));  // not at the limit
    IMEposToLineCol(column, line, atEnd, 100, 4, e.wide, e.text, 2);
    EXPECT_EQ(std::tuple(column, line, atEnd), std::tuple(2, 0, 0));
    const int32_t end = static_cast<int32_t>(e.wide ? 6 : 5);
    IMEposToLineCol(column, line, atEnd, 100, 4, e.wide, e.text, end);
    EXPECT_EQ(std::tuple(column, line, atEnd), std::tuple(1, 1, 1));
    IMEposToLineCol(column, line, atEnd, 100, 4, e.wide, e.text, 1000);
    EXPECT_EQ(std::tuple(column, line, atEnd), std::tuple(1, 1, 1));
    IMEposToLineCol(column, line, atEnd, 100, 4, e.wide, e.text, -5);
    EXPECT_EQ(std::tuple(column, line, atEnd), std::tuple(0, 0, 0));

    int32_t position = -1;
    IMElineColToPos(position, atEnd, 100, 4, e.wide, e.text, 10, 0);
    EXPECT_EQ(std::tuple(position, atEnd), std::tuple(4, 0));  // the next line's first character
    IMElineColToPos(position, atEnd, 100, 4, e.wide, e.text, 0, 7);
    EXPECT_EQ(std::tuple(position, atEnd), std::tuple(end, 1));  // the end of the text
    IMElineColToPos(position, atEnd, 100, 4, e.wide, e.text, 1, 0);
    EXPECT_EQ(std::tuple(position, atEnd), std::tuple(2, 0));  // first place at or after column 1
    IMElineColToPos(position, atEnd, 100, 4, e.wide, e.text, 0, 0);
    EXPECT_EQ(std::tuple(position, atEnd), std::tuple(0, 0));
  }
  // An empty text is never at its end; a wrap width of 0 still ends.
  int32_t column, line, atEnd, position;
  IMEposToLineCol(column, line, atEnd, 100, 4, false, "", 0);
  EXPECT_EQ(std::tuple(column, line, atEnd), std::tuple(0, 0, 0));
  // Width 0: each letter wraps (lines 1-3), the terminator after a column of 1 wraps again and
  // the caret after it moves on once more.
  IMEposToLineCol(column, line, atEnd, 100, 0, false, "abc", 3);
  EXPECT_EQ(std::tuple(column, line, atEnd), std::tuple(0, 5, 1));
  IMElineColToPos(position, atEnd, 100, 0, false, "abc", 5, 99);
  EXPECT_EQ(std::tuple(position, atEnd), std::tuple(3, 1));
}

TEST(TextInput, FilterDropsWhatATextBoxRefuses) {
  std::string out;
  const std::u16string in = u"\u00E9\t%_9Az\u3042\u6F22\uFF76\u0080\u00FF\U0001F600";
  EXPECT_EQ(IMEfilterChars(out, true, IMEwideBytes(in)), 2 * 10);
  EXPECT_EQ(IMEwideText(out), u"%_9Az\u3042\u6F22\uFF76\U0001F600");

  const std::string sjis = "\t" + kHwKa + "a\x7F\x80\xA0\xFD" + kSo + "%";
  EXPECT_EQ(IMEfilterChars(out, false, sjis), 5);
  EXPECT_EQ(out, kHwKa + "a" + kSo + "%");
  // A lead byte at the end has lost its trail byte; the text ends at its terminator.
  EXPECT_EQ(IMEfilterChars(out, false, "ab\x82"), 2);
  EXPECT_EQ(out, "ab");
  EXPECT_EQ(IMEfilterChars(out, false, std::string("ab\0cd", 5)), 2);
  EXPECT_EQ(IMEfilterChars(out, true, IMEwideBytes(std::u16string(u"a\0b", 3))), 2);
}

TEST(TextInput, EscapePutsABackslashBeforeHashAndBackslash) {
  std::string out;
  for (const Encoded& e : both("a#b\\c", u"a#b\\c")) {
    EXPECT_EQ(IMEescapeText(out, e.wide, e.text), e.wide ? 14 : 7);
    EXPECT_EQ(out, e.wide ? IMEwideBytes(u"a\\#b\\\\c") : "a\\#b\\\\c");
  }
  EXPECT_EQ(IMEescapeText(out, false, kSo + "\\" + kSo), 6);
  EXPECT_EQ(out, kSo + "\\\\" + kSo);
  EXPECT_EQ(IMEescapeText(out, true, IMEwideBytes(u"\U0001F600#")), 8);
  EXPECT_EQ(IMEwideText(out), u"\U0001F600\\#");
  for (bool wide : {false, true}) {
    IMEescapeAnsi(out, wide, "a#" + kSo + "\\" + kA);
    EXPECT_EQ(out, "a\\#" + kSo + "\\\\" + kA) << wide;
  }
}

TEST(TextInput, EscapedTextThatWouldOverflowEndsOnAWholeEscape) {
  std::string out;
  // 1023 "#" become 511 escaped pairs: a 512th would need bytes 1022 and 1023.
  const std::string hashes(1023, '#');
  EXPECT_EQ(IMEescapeText(out, false, hashes), 1022);
  std::string pairs;
  for (int i = 0; i < 511; ++i) pairs += "\\#";
  EXPECT_EQ(out, pairs);
  for (bool wide : {false, true}) {
    IMEescapeAnsi(out, wide, hashes);
    ASSERT_EQ(out.size(), 1022u) << wide;
    EXPECT_EQ(out.substr(1018), "\\#\\#") << wide;
  }
  // An odd cut: "a" first leaves room for a final character but not for its escape.
  IMEescapeAnsi(out, true, "a" + std::string(1022, '\\'));
  ASSERT_EQ(out.size(), 1023u);
  EXPECT_EQ(out.substr(1019), "\\\\\\\\");
  // The wide source buffer keeps at most 2047 units and never half a pair.
  std::u16string units(2046, u'x');
  units += u"\U0001F600";
  EXPECT_EQ(IMEescapeText(out, true, IMEwideBytes(units)), 2 * 2046);
  // A double-byte character is never cut in half by the buffer's end.
  const std::string longSjis = std::string(1022, 'a') + kA;
  EXPECT_EQ(IMEescapeText(out, false, longSjis), 1022);
  EXPECT_EQ(IMEfilterChars(out, false, longSjis), 1022);
}

}  // namespace
