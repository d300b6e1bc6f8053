#include "platform/files/field_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int32_t parse(const std::string& text, size_t* used = nullptr) {
  const char* stop = nullptr;
  const int32_t v = FLDparseInt(text.data(), text.data() + text.size(), &stop);
  if (used) *used = size_t(stop - text.data());
  return v;
}

// Every integer field of one line, as a table that ends rows at line breaks reads it.
std::vector<int32_t> lineFields(const std::string& text) {
  FieldReader r = FLDopen(text.data(), text.size());
  std::vector<int32_t> out;
  for (;;) {
    FLDskipToField(r, out.empty());
    if (FLDatLineEnd(r)) return out;
    out.push_back(FLDtakeRepeat(r) ? -999 : FLDreadInt(r));
    FLDendField(r);
  }
}

struct Literal {
  const char* text;
  int32_t value;
  size_t used;
};

TEST(FieldReader, LiteralsReadAsA32BitCLibraryReadsThem) {
  const Literal cases[] = {
      {"0x10", 16, 4},
      {"0X1f", 31, 4},
      {"010", 8, 3},
      {"-5", -5, 2},
      {"+7", 7, 2},
      {"  \t42", 42, 5},
      {"2147483647", 2147483647, 10},
      {"2147483648", int32_t(0x80000000u), 10},
      {"4294967295", -1, 10},
      {"4294967296", -1, 10},
      {"99999999999999999999", -1, 20},
      {"-2147483648", int32_t(0x80000000u), 11},
      {"-2147483649", 2147483647, 11},
      {"-4294967295", 1, 11},
      {"-4294967296", -1, 11},
      {"0xFFFFFFFF", -1, 10},
      {"0x100000000", -1, 11},
      {"08", 0, 1},     // 8 is no octal digit
      {"0x", 0, 1},     // a prefix with no digit reads the 0 alone
      {"0xg", 0, 1},
      {"12abc", 12, 2},
      {"-", 0, 0},
      {"abc", 0, 0},
      {"", 0, 0},
  };
  for (const Literal& c : cases) {
    size_t used = 99;
    EXPECT_EQ(parse(c.text, &used), c.value) << c.text;
    EXPECT_EQ(used, c.used) << c.text;
  }
}

TEST(FieldReader, SeparatorsCommentsAndEmptyFields) {
  EXPECT_EQ(lineFields("1,2,3"), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(lineFields("1 2\t3 , 4"), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(lineFields("1,,3"), (std::vector<int32_t>{1, 0, 3}));
  EXPECT_EQ(lineFields("5 // 6, 7\n8"), (std::vector<int32_t>{5}));
  EXPECT_EQ(lineFields("*,2"), (std::vector<int32_t>{-999, 2}));
  // Comment and blank lines before the first field are passed at a row's start.
  EXPECT_EQ(lineFields("// head\r\n\r\n   \n\t// more\n9,10"), (std::vector<int32_t>{9, 10}));
}

TEST(FieldReader, AFieldThatStartsNoNumberReadsZeroAndMovesOnOneCharacter) {
  EXPECT_EQ(lineFields("12abc,3"), (std::vector<int32_t>{12, 0, 0, 0, 3}));
  EXPECT_EQ(lineFields("/5"), (std::vector<int32_t>{0, 5}));
  // A double-byte character is one character, even when its trail byte looks like a digit
  // would not: 0x82 0x60 is one letter.
  EXPECT_EQ(lineFields("\x82\x60" "7"), (std::vector<int32_t>{0, 7}));
}

TEST(FieldReader, TheTextEndsAtItsFirstZeroByte) {
  const char data[] = {'1', ',', '2', 0, '3'};
  FieldReader r = FLDopen(data, sizeof data);
  EXPECT_EQ(r.end - r.at, 3);
  // A comment's double-byte character whose trail byte is a line feed does not end it.
  const std::string text = "// \x81\n still comment\n4";
  FieldReader c = FLDopen(text.data(), text.size());
  FLDskipToField(c, false);
  ASSERT_EQ(c.at - text.data(), 19);
}

TEST(FieldReader, FloatsAndTextFields) {
  const std::string text = "1.5e2, -0.25 ,x,\"a,b\\\"c\",plain\\,still,next";
  FieldReader r = FLDopen(text.data(), text.size());
  EXPECT_FLOAT_EQ(FLDreadFloat(r), 150.0f);
  FLDendField(r);
  FLDskipToField(r, false);
  EXPECT_FLOAT_EQ(FLDreadFloat(r), -0.25f);
  FLDendField(r);
  EXPECT_EQ(FLDreadFloat(r), 0.0f);  // x
  FLDendField(r);
  FLDskipText(r);
  EXPECT_EQ(std::string(r.at, 7), ",plain\\");
  FLDendField(r);
  FLDskipText(r);
  FLDendField(r);
  EXPECT_EQ(std::string(r.at, r.end), "next");
}

}  // namespace
