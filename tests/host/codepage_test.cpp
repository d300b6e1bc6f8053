// Code-page conversions and the cuts to the fixed path buffers.
#include <gtest/gtest.h>

#include "host/codepage.h"

namespace {

TEST(Codepage, ShiftJisRoundTrips) {
  const std::string sjis = "\x83\x65\x83\x58\x83\x67\\a.png";  // "テスト\a.png"
  const std::u16string wide = HOSTsjisToUtf16(sjis);
  EXPECT_EQ(wide, u"\u30C6\u30B9\u30C8\\a.png");
  EXPECT_EQ(HOSTutf16ToSjis(wide), sjis);
  EXPECT_EQ(HOSTsjisToUtf8(sjis), "\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\\a.png");
  EXPECT_EQ(HOSTutf8ToSjis("\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88\\a.png"), sjis);
}

TEST(Codepage, TrailByteEqualToBackslashStaysPartOfTheCharacter) {
  // 0x95 0x5C is one character whose trail byte is the code of "\".
  const std::u16string wide = HOSTsjisToUtf16("\x95\x5C");
  ASSERT_EQ(wide.size(), 1u);
  EXPECT_EQ(HOSTutf16ToSjis(wide), "\x95\x5C");
}

TEST(Codepage, UnconvertibleBecomesQuestionMark) {
  EXPECT_EQ(HOSTutf8ToSjis("a\xF0\x9F\x98\x80" "b"), "a?b");  // an emoji has no Shift-JIS form
}

TEST(Codepage, LeadBytes) {
  for (int b : {0x81, 0x9F, 0xE0, 0xFC}) EXPECT_TRUE(HOSTisLeadByte(uint8_t(b))) << b;
  for (int b : {0x00, 0x41, 0x80, 0xA0, 0xDF, 0xFD}) EXPECT_FALSE(HOSTisLeadByte(uint8_t(b))) << b;
}

TEST(Codepage, SjisCutNeverSplitsACharacter) {
  std::string s(258, 'a');
  s += "\x83\x65";  // a double-byte character at offsets 258-259
  HOSTcutSjis(s, 259);
  EXPECT_EQ(s.size(), 258u);

  std::string t(257, 'a');
  t += "\x83\x65zz";
  HOSTcutSjis(t, 259);
  EXPECT_EQ(t.size(), 259u);
  EXPECT_EQ(t.substr(257), "\x83\x65");

  std::string shortOne = "abc";
  HOSTcutSjis(shortOne, 259);
  EXPECT_EQ(shortOne, "abc");
}

TEST(Codepage, Utf16CutNeverSplitsASurrogatePair) {
  std::u16string w(600, u'x');
  HOSTcutUtf16(w, 519);
  EXPECT_EQ(w.size(), 519u);

  std::u16string p(518, u'x');
  p += u"\U0001F600";  // a pair at units 518-519
  p += u"yy";
  HOSTcutUtf16(p, 519);
  EXPECT_EQ(p.size(), 518u);
}

}  // namespace
