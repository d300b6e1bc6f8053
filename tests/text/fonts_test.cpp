// Face choice by patterns and fallbacks, the measuring loop on the installed faces, rebuilds.
#include "text/fonts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/diag_capture.h"

namespace {

// Checks how font faces are enumerated, matched to a slot's patterns and turned into fonts, all
// through the shared Fonts state. A test first writes slot switches, patterns, fallback lists and
// size rows, then either asks FNTchooseFace about one slot and row or has FNTrebuildAll fill the
// tables that ChosenFace, FallbackUsed and FNTfont expose. Settings must be in place before that
// call, since the results are computed from them at that moment. One group of tests feeds invented
// faces through Fonts.FaceSource; the InstalledFonts group needs the IPA fonts on the machine,
// because it measures real glyphs.
const std::string kGothicJa = "IPA\x83\x53\x83\x56\x83\x62\x83\x4E";  // IPAゴシック
const std::string kGothicWord = "\x83\x53\x83\x56\x83\x62\x83\x4E";   // ゴシック
const std::string kMinchoWord = "\x96\xBE\x92\xA9";                   // 明朝
const std::string kFullMs = "\x82\x6C\x82\x72";                       // ＭＳ
const std::string kMsGothic = kFullMs + " " + kGothicWord;            // ＭＳ ゴシック
const std::string kMsMincho = kFullMs + " " + kMinchoWord;            // ＭＳ 明朝
// The full-width letter stands between the space and the gothic word, so this name contains
// kFullMs and kGothicWord but not kMsGothic. A pattern for the fixed-pitch face therefore cannot
// match the proportional one by accident.
const std::string kMsPGothic = kFullMs + " \x82\x6F" + kGothicWord;   // ＭＳ Ｐゴシック

// The defaults describe a face that enumeration keeps: outline, fixed pitch, Japanese character
// set. A test changes one argument to make a face fail on that point alone. The path leads
// nowhere, so such a face can be chosen but never opened.
HostFontFace fake(const char* name, bool outline = true, bool fixed = true, uint8_t charSet = 128) {
  HostFontFace f;
  f.name = name;
  f.file = std::string("/nonexistent/") + name + ".ttf";
  f.outline = outline;
  f.fixedPitch = fixed;
  f.charSet = charSet;
  return f;
}

// Four of these are dropped, each for one reason: the "@" of a vertical face, proportional pitch,
// a bitmap face, and character set 0. The rest keep this order, which gives AlphaGothic,
// BetaMincho, GammaGothicUI and DeltaGothic the indexes 0 to 3 that later tests count on.
std::vector<HostFontFace> fakeFaces() {
  return {fake("AlphaGothic"),
          fake("@AlphaGothic"),
          fake("BetaMincho"),
          fake("GammaGothicUI"),
          fake("PropGothic", true, false),
          fake("BitmapGothic", false),
          fake("LatinGothic", true, true, 0),
          fake("DeltaGothic")};
}
std::vector<HostFontFace> noFaces() { return {}; }

// Takes the array by reference so that sizeof covers the slot's whole pattern table. Clearing it
// first matters when a test sets a slot twice: a shorter second list would otherwise leave old
// patterns behind it. The caller must not pass more than FONT_PATTERNS entries, as the index is
// not checked.
void setPatterns(char (&patterns)[FONT_PATTERNS][FONT_PATTERN_BYTES],
                 std::initializer_list<const char*> list) {
  std::memset(patterns, 0, sizeof patterns);
  int i = 0;
  // strncpy fills the rest of the field with zeros but adds no terminator to a text that takes up
  // the whole field.
  for (const char* p : list) std::strncpy(patterns[i++], p, FONT_PATTERN_BYTES);
}

// Gives each weight entry of the row the same value, so a test that wants a different weight for
// one slot overwrites that entry afterwards.
void setRow(int32_t row, int32_t height, int32_t width, int32_t weight = 400) {
  Fonts.FontCreateRows[row].height = height;
  Fonts.FontCreateRows[row].width = width;
  for (int32_t& w : Fonts.FontCreateRows[row].weight) w = weight;
}

std::string faceNameOf(int32_t index) {
  if (index < 0 || index >= int32_t(Fonts.FaceList.size())) return "<none>";
  return Fonts.FaceList[index].logFont.faceName;
}

class FontChoice : public ::testing::Test {
 protected:
  // The source has to be set before FNTenumFaces reads it. Slot 1 is enabled and row 0 gets a
  // valid size because a disabled slot or a negative size yields no face, whatever the patterns
  // say.
  void SetUp() override {
    Fonts.FaceSource = fakeFaces;
    FNTenumFaces();
    setRow(0, 20, 10);
    Fonts.FontSlotEnable[1] = 1;
  }
  // Matches against the list enumerated in SetUp and drops the filled request; tests that look at
  // the request call FNTchooseFace themselves.
  std::string choose(int32_t slot, int32_t row = 0) {
    FontRequest request{};
    return faceNameOf(FNTchooseFace(request, slot, row));
  }
};

TEST_F(FontChoice, EnumerationKeepsOutlineFixedPitchJapaneseHorizontalFaces) {
  std::vector<std::string> names;
  for (const FontFaceEntry& e : Fonts.FaceList) names.push_back(e.logFont.faceName);
  // The installed faces, then the Windows faces that are not, on the first face of their kind.
  EXPECT_EQ(names, (std::vector<std::string>{"AlphaGothic", "BetaMincho", "GammaGothicUI", "DeltaGothic",
                                             kMsGothic, kMsMincho, "MS Gothic", "MS Mincho"}));
  const LogFontA& lf = Fonts.FaceList[0].logFont;
  EXPECT_EQ(lf.charSet, 128);
  EXPECT_EQ(lf.pitchAndFamily & 3, 1);  // fixed pitch
  for (size_t i = 4; i < Fonts.FaceList.size(); ++i) {
    EXPECT_TRUE(Fonts.FaceList[i].standIn) << i;
    EXPECT_EQ(Fonts.FaceList[i].host.name, i % 2 == 0 ? "AlphaGothic" : "BetaMincho") << i;
    EXPECT_EQ(Fonts.FaceList[i].logFont.pitchAndFamily & 3, 1) << i;
  }
  EXPECT_FALSE(Fonts.FaceList[0].standIn);
}

TEST_F(FontChoice, EarliestIncludePatternWinsOverFaceOrder) {
  // BetaMincho has index 1 and AlphaGothic index 0, so a search that went through faces first
  // would return AlphaGothic in both halves of this test.
  setPatterns(Fonts.FontIncludePatterns[1], {"Mincho", "Gothic"});
  EXPECT_EQ(choose(1), "BetaMincho");
  setPatterns(Fonts.FontIncludePatterns[1], {"Gothic", "Mincho"});
  EXPECT_EQ(choose(1), "AlphaGothic");
}

TEST_F(FontChoice, ExcludedFacesGiveWayToTheNextIncludePattern) {
  setPatterns(Fonts.FontIncludePatterns[1], {"Gothic", "Mincho"});
  // "MS" keeps out the stand-in "MS Gothic", which answers "Gothic" too.
  setPatterns(Fonts.FontExcludePatterns[1], {"Alpha", "UI", "Delta", "MS"});
  // With "Alpha", "UI", "Delta" and "MS" excluded, no face containing the ASCII "Gothic" is left.
  // The Shift-JIS gothic name does not contain those letters, so the search moves on to "Mincho".
  EXPECT_EQ(choose(1), "BetaMincho");
  // An empty exclude pattern ends the list: "Delta" after it is not read.
  setPatterns(Fonts.FontExcludePatterns[1], {"Alpha", "", "Delta"});
  EXPECT_EQ(choose(1), "GammaGothicUI");
}

TEST_F(FontChoice, NoFaceWithoutIncludePatternsOrWhenDisabledOrInvalid) {
  setPatterns(Fonts.FontExcludePatterns[1], {"Alpha"});
  EXPECT_EQ(choose(1), "<none>");  // only exclude patterns
  setPatterns(Fonts.FontIncludePatterns[1], {"gothic"});
  EXPECT_EQ(choose(1), "<none>");  // case matters
  setPatterns(Fonts.FontIncludePatterns[1], {"Gothic"});
  // The exclude pattern "Alpha" set at the start still applies, which is why the second gothic
  // face answers and not AlphaGothic.
  EXPECT_EQ(choose(1), "GammaGothicUI");
  Fonts.FontSlotEnable[1] = 0;
  EXPECT_EQ(choose(1), "<none>");
  Fonts.FontSlotEnable[1] = 1;
  // One negative value at a time, in a row of its own, shows that height, width and weight are
  // each checked. Row 0 stays valid for the checks that follow.
  for (auto [h, w, weight] : {std::tuple{-1, 10, 400}, std::tuple{20, -1, 400}, std::tuple{20, 10, -1}}) {
    setRow(2, h, w, weight);
    EXPECT_EQ(choose(1, 2), "<none>") << h << " " << w << " " << weight;
  }
  // Slots run from 0 to 15 and rows from 0 to 31; these are the values just outside, plus the most
  // negative integer.
  for (int32_t slot : {-1, 16, INT32_MIN}) EXPECT_EQ(choose(slot), "<none>");
  for (int32_t row : {-1, 32}) EXPECT_EQ(choose(1, row), "<none>");
  // A pattern that fills its whole field without a terminator is read within the field.
  std::memset(Fonts.FontIncludePatterns[1][0], 'G', FONT_PATTERN_BYTES);
  EXPECT_EQ(choose(1), "<none>");
}

TEST_F(FontChoice, RequestCarriesSizeWeightRotationAndItalic) {
  setPatterns(Fonts.FontIncludePatterns[1], {"Beta"});
  // The low part of the option word selects the rotation, here 2 for 180 degrees, and bit 24 turns
  // on italic.
  Fonts.FontSlotOptions[1] = 2 | (1u << 24);
  setRow(3, 24, 12, 400);
  // Only entry 1 differs from the row's 400, so the 700 expected below proves that slot 1 reads
  // its own entry.
  Fonts.FontCreateRows[3].weight[1] = 700;
  FontRequest request{};
  // The return value is an index into FaceList, and BetaMincho is at 1.
  ASSERT_EQ(FNTchooseFace(request, 1, 3), 1);
  const LogFontA& lf = request.logFont;
  EXPECT_EQ(lf.height, 24);
  EXPECT_EQ(lf.width, 12);
  EXPECT_EQ(lf.escapement, 0);
  EXPECT_EQ(lf.orientation, 1800);
  EXPECT_EQ(lf.weight, 700);
  EXPECT_EQ(lf.italic, 1);
  EXPECT_EQ(lf.underline, 0);
  EXPECT_EQ(lf.strikeOut, 0);
  EXPECT_EQ(lf.charSet, 128);
  EXPECT_EQ(lf.outPrecision, 7);
  EXPECT_EQ(lf.clipPrecision, 0x20);
  EXPECT_EQ(lf.quality, 2);
  EXPECT_STREQ(lf.faceName, "BetaMincho");
  EXPECT_EQ(request.wantedWidth, 12);
  EXPECT_EQ(request.wantedHeight, 24);
  // Orientation is in tenths of a degree: codes 1, 2 and 3 give 900, 1800 and 2700, while 4 and
  // 0x204 give no rotation. None of these codes has bit 24, so the italic flag left in the reused
  // request must go back to 0.
  for (auto [code, tenths] :
       {std::pair{1u, 900}, std::pair{3u, 2700}, std::pair{4u, 0}, std::pair{0x204u, 0}}) {
    Fonts.FontSlotOptions[1] = code;
    ASSERT_EQ(FNTchooseFace(request, 1, 3), 1);
    EXPECT_EQ(request.logFont.orientation, int32_t(tenths)) << code;
    EXPECT_EQ(request.logFont.italic, 0);
  }
}

TEST_F(FontChoice, FallbacksAreWalkedInOrderWithTheirOwnSettings) {
  setPatterns(Fonts.FontIncludePatterns[1], {"Nothing"});
  Fonts.FontSlotEnable[2] = 1;
  setPatterns(Fonts.FontIncludePatterns[2], {"Delta"});
  setPatterns(Fonts.FontIncludePatterns[3], {"Alpha"});  // slot 3 stays disabled
  Fonts.FontSlotEnable[4] = 1;
  setPatterns(Fonts.FontIncludePatterns[4], {"Beta"});
  // Slot 1 matches nothing itself. Its walk passes over -1, the out-of-range 99 and the disabled
  // slot 3, then finds DeltaGothic through slot 2 at position 3. Slot 4 would answer too but comes
  // later.
  const int32_t list[FONT_FALLBACKS] = {-1, 99, 3, 2, 4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::memcpy(Fonts.FontFallbackLists[1], list, sizeof list);
  // Slot 5 lists slot 0 first: 0 ends the list, so slot 2 after it is never tried.
  Fonts.FontSlotEnable[5] = 1;
  Fonts.FontFallbackLists[5][0] = 0;
  Fonts.FontFallbackLists[5][1] = 2;
  // Slot 6 lists nothing but -1.
  Fonts.FontSlotEnable[6] = 1;
  for (int32_t& f : Fonts.FontFallbackLists[6]) f = -1;
  // Slot 7's last entry is a fallback found only as the sixteenth.
  Fonts.FontSlotEnable[7] = 1;
  for (int32_t& f : Fonts.FontFallbackLists[7]) f = -1;
  Fonts.FontFallbackLists[7][15] = 4;

  FNTrebuildAll();
  EXPECT_EQ(faceNameOf(Fonts.ChosenFace[1][0]), "DeltaGothic");
  // FallbackUsed holds the position in the list, not the slot found there: 3 here although slot 2
  // answered. A face found by the slot's own patterns is marked -1, as for slot 2 below.
  EXPECT_EQ(Fonts.FallbackUsed[1][0], 3);
  EXPECT_EQ(Fonts.ChosenFace[5][0], -1);
  EXPECT_EQ(Fonts.ChosenFace[6][0], -1);
  EXPECT_EQ(faceNameOf(Fonts.ChosenFace[7][0]), "BetaMincho");
  EXPECT_EQ(Fonts.FallbackUsed[7][0], 15);
  EXPECT_EQ(faceNameOf(Fonts.ChosenFace[2][0]), "DeltaGothic");
  EXPECT_EQ(Fonts.FallbackUsed[2][0], -1);
  // The fake faces have no files: chosen, but no font could be made.
  EXPECT_EQ(FNTfont(1, 0, false), nullptr);
  EXPECT_EQ(FNTfont(1, 0, true), nullptr);
}

TEST_F(FontChoice, WindowsFacesAnswerThroughTheirStandIns) {
  struct Case {
    std::vector<std::string> include, exclude;
    std::string chosen, standIn;  // the name matched, the installed face behind it
  };
  // In the case of "Mincho" without "Beta", BetaMincho is refused under its own name, yet "MS
  // Mincho" is accepted although the same installed face lies behind it. The chosen name and the
  // face that provides the glyphs are thus checked separately.
  const Case cases[] = {
      {{kMsGothic}, {}, kMsGothic, "AlphaGothic"},
      {{kMsMincho}, {}, kMsMincho, "BetaMincho"},
      {{"MS Gothic"}, {}, "MS Gothic", "AlphaGothic"},
      {{"MS Mincho"}, {}, "MS Mincho", "BetaMincho"},
      // Proportional Windows faces were never acceptable.
      {{kMsPGothic}, {}, "<none>", ""},
      {{"MS UI Gothic"}, {}, "<none>", ""},
      {{"MS PGothic"}, {}, "<none>", ""},
      {{kMsPGothic, kMsGothic}, {}, kMsGothic, "AlphaGothic"},
      // Exclude patterns see the Windows name, not the installed face's own.
      {{kFullMs}, {kGothicWord}, kMsMincho, "BetaMincho"},
      {{"Mincho"}, {"Beta"}, "MS Mincho", "BetaMincho"},
      {{"MS "}, {"Gothic", "Mincho"}, "<none>", ""},
  };
  for (const Case& c : cases) {
    // These pointers borrow from the strings of the case, which outlive the loop body.
    std::vector<const char*> include, exclude;
    for (const std::string& p : c.include) include.push_back(p.c_str());
    for (const std::string& p : c.exclude) exclude.push_back(p.c_str());
    // The slot is reused for each case, so both tables are emptied first; otherwise patterns of a
    // longer earlier case would still take part.
    std::memset(Fonts.FontIncludePatterns[1], 0, sizeof Fonts.FontIncludePatterns[1]);
    std::memset(Fonts.FontExcludePatterns[1], 0, sizeof Fonts.FontExcludePatterns[1]);
    for (size_t i = 0; i < include.size(); ++i) std::strcpy(Fonts.FontIncludePatterns[1][i], include[i]);
    for (size_t i = 0; i < exclude.size(); ++i) std::strcpy(Fonts.FontExcludePatterns[1][i], exclude[i]);
    FontRequest request{};
    const int32_t face = FNTchooseFace(request, 1, 0);
    SCOPED_TRACE(c.include[0]);
    EXPECT_EQ(faceNameOf(face), c.chosen);
    // Without a face there is no list entry to look at, and -1 must not be used as an index below.
    if (face < 0) continue;
    EXPECT_EQ(std::string(request.logFont.faceName), c.chosen);
    EXPECT_EQ(Fonts.FaceList[face].host.name, c.standIn);
  }
}

TEST_F(FontChoice, FallbackWalkFindsAStandInAndTheSinkNamesIt) {
  // Capturing starts before the rebuild, since that is when the messages are produced.
  DiagCapture diag;
  setPatterns(Fonts.FontIncludePatterns[1], {kMsPGothic.c_str()});
  Fonts.FontFallbackLists[1][0] = 2;
  Fonts.FontSlotEnable[2] = 1;
  setPatterns(Fonts.FontIncludePatterns[2], {kMsMincho.c_str()});
  FNTrebuildAll();
  EXPECT_EQ(faceNameOf(Fonts.ChosenFace[1][0]), kMsMincho);
  EXPECT_EQ(Fonts.FallbackUsed[1][0], 0);
  EXPECT_EQ(diag.lines,
            std::vector<std::string>{
                "tarvose: text: face \"ＭＳ 明朝\" is not installed: \"BetaMincho\" stands in for it"});
}

// Only fixed-pitch faces stand in, the first of the kind its name tells; an installed Windows
// face needs none.
TEST(FontStandIns, FirstFixedPitchFaceOfTheKindUnlessTheWindowsFaceIsInstalled) {
  Fonts.reset();
  Fonts.FaceSource = [] {
    // PropGothic is passed over for its pitch, and "Plain" tells no kind. That leaves "Serif One"
    // as the first mincho, ahead of the installed Windows mincho, and the Noto face as the first
    // gothic.
    return std::vector<HostFontFace>{fake("PropGothic", true, false), fake("Plain"), fake("Serif One"),
                                     fake("Noto Sans Mono CJK JP"), fake(kMsMincho.c_str())};
  };
  FNTenumFaces();
  std::vector<std::pair<std::string, std::string>> listed;
  for (const FontFaceEntry& e : Fonts.FaceList) listed.emplace_back(e.logFont.faceName, e.host.name);
  const std::vector<std::pair<std::string, std::string>> want = {
      {"Plain", "Plain"},
      {"Serif One", "Serif One"},
      {"Noto Sans Mono CJK JP", "Noto Sans Mono CJK JP"},
      {kMsMincho, kMsMincho},
      {kMsGothic, "Noto Sans Mono CJK JP"},
      {"MS Gothic", "Noto Sans Mono CJK JP"},
      {"MS Mincho", "Serif One"},
  };
  EXPECT_EQ(listed, want);
  // No face of a kind: its Windows faces stay unmatched.
  Fonts.FaceSource = [] { return std::vector<HostFontFace>{fake("Plain"), fake("BetaMincho")}; };
  // Enumerating again must replace the list, not add to it; the comparison of the whole list below
  // would show leftovers.
  FNTenumFaces();
  listed.clear();
  for (const FontFaceEntry& e : Fonts.FaceList) listed.emplace_back(e.logFont.faceName, e.host.name);
  EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::string>>{{"Plain", "Plain"},
                                                                      {"BetaMincho", "BetaMincho"},
                                                                      {kMsMincho, "BetaMincho"},
                                                                      {"MS Mincho", "BetaMincho"}}));
  // The state is global, so the invented source and its list would otherwise reach later tests in
  // the same process.
  Fonts.reset();
}

// The faces asked for, by the slot and through its fallbacks, in Shift-JIS as the script wrote them.
TEST(FontStandIns, SinkNamesTheFacesNoInstalledFaceAnswers) {
  DiagCapture diag;
  Fonts.reset();
  Fonts.FaceSource = [] { return std::vector<HostFontFace>{fake("BetaMincho")}; };
  for (int32_t s = 1; s <= 4; ++s) Fonts.FontSlotEnable[s] = 1;
  setPatterns(Fonts.FontIncludePatterns[1], {kMsGothic.c_str()});
  // Slot 2 and its fallback, slot 3, both ask for "NoSuch", and the expected message names it
  // once.
  setPatterns(Fonts.FontIncludePatterns[2], {kMsPGothic.c_str(), "NoSuch"});
  Fonts.FontFallbackLists[2][0] = 3;
  setPatterns(Fonts.FontIncludePatterns[3], {"NoSuch"});
  // Slot 4 has no patterns of its own, so its message consists only of what slots 3 and 1 ask for,
  // in the order of its list.
  Fonts.FontFallbackLists[4][0] = 3;
  Fonts.FontFallbackLists[4][1] = 1;
  FNTrebuildAll();
  EXPECT_EQ(
      diag.lines,
      (std::vector<std::string>{
          "tarvose: text: no installed face answers font slot 1 asking for \"ＭＳ ゴシック\"",
          "tarvose: text: no installed face answers font slot 2 asking for \"ＭＳ Ｐゴシック\", \"NoSuch\"",
          "tarvose: text: no installed face answers font slot 3 asking for \"NoSuch\"",
          "tarvose: text: no installed face answers font slot 4 asking for \"NoSuch\", \"ＭＳ ゴシック\"",
      }));
  Fonts.reset();
}

TEST(FontRebuild, WithNoAcceptableFaceEveryEntryStaysEmpty) {
  for (int32_t s = 0; s < FONT_SLOTS; ++s) {
    Fonts.FontSlotEnable[s] = 1;
    std::strcpy(Fonts.FontIncludePatterns[s][0], "Gothic");
    // Each list names slot 1 in all its places, slot 1's own list included, so the walk must come
    // to an end even where a slot falls back on itself.
    for (int32_t& f : Fonts.FontFallbackLists[s]) f = 1;
  }
  for (int32_t z = 0; z < FONT_SIZES; ++z) setRow(z, 20, 10);
  // The first source offers no face at all, the second only one that enumeration drops for its
  // pitch although its name would match. The unary plus turns the lambda into a plain function
  // pointer, so that both list elements have the same type.
  for (FontFaceSource source :
       {&noFaces, +[] { return std::vector<HostFontFace>{fake("Gothic", true, false)}; }}) {
    Fonts.FaceSource = source;
    FNTrebuildAll();
    EXPECT_TRUE(Fonts.FaceList.empty());
    for (int32_t s = 0; s < FONT_SLOTS; ++s)
      for (int32_t z = 0; z < FONT_SIZES; ++z) {
        EXPECT_EQ(Fonts.ChosenFace[s][z], -1);
        EXPECT_EQ(FNTfont(s, z, false), nullptr);
        EXPECT_EQ(FNTfont(s, z, true), nullptr);
      }
  }
  // Slot and row numbers outside the tables give a null font rather than a read beyond them.
  EXPECT_EQ(FNTfont(-1, 0, false), nullptr);
  EXPECT_EQ(FNTfont(0, 32, true), nullptr);
}

// The installed IPA faces, through the rebuild.
class InstalledFonts : public ::testing::Test {
 protected:
  // Only the patterns and switches are set here. Each test adds its size rows and then rebuilds,
  // because no font exists before that.
  void SetUp() override {
    Fonts.FontSlotEnable[0] = 1;
    Fonts.FontSlotEnable[1] = 1;
    setPatterns(Fonts.FontIncludePatterns[0], {"IPAGothic"});
    setPatterns(Fonts.FontIncludePatterns[1], {"IPAMincho"});
  }
  // A missing font becomes -1, so it fails the width comparison instead of being dereferenced.
  static int32_t widthOf(const HostFont* font) { return font ? HOSTfontSpec(font).width : -1; }
  static int32_t heightOf(const HostFont* font) { return font ? HOSTfontSpec(font).height : -1; }
};

// Chosen widths from the loop: start at W + 6 (double: 2W + 12, steps of 2) and narrow while
// the widest advance, round(maxAdvance * w / 1024), exceeds 2W (double: 4W). IPAGothic's widest
// advance is 2048 units, so W itself fits; IPAMincho's is 2138 (2.0879 w):
//   W   normal: widest at w           double: widest at w
//   3   3: 6.26 -> 6 <= 6             4: 8.35 -> 8 <= 12  (6: 12.53 -> 13)
//   5   5: 10.44 -> 10                8: 16.70 -> 17 <= 20 (10: 20.88 -> 21)
//   8   7: 14.62 -> 15 (8: 16.70)     14: 29.23 -> 29 <= 32 (16: 33.41)
//   10  9: 18.79 -> 19 (10: 20.88)    18: 37.58 -> 38 <= 40 (20: 41.76)
//   12  11: 22.97 -> 23 (12: 25.05)   22: 45.93 -> 46 <= 48 (24: 50.11)
//   15  14: 29.23 -> 29 (15: 31.32)   28: 58.46 -> 58 <= 60 (30: 62.64)
//   20  19: 39.67 -> 40 (20: 41.76)   38: 79.34 -> 79 <= 80 (40: 83.52)
//   30  28: 58.46 -> 58 (29: 60.55)   56: 116.92 -> 117 <= 120 (58: 121.10)
//   45  43: 89.78 -> 90 (44: 91.87)   86: 179.56 -> 180 <= 180 (88: 183.73)
//   60  57: 119.01 -> 119 (58: 121.10) 114: 238.02 -> 238 <= 240 (116: 242.20)
TEST_F(InstalledFonts, MeasuringLoopChoosesTheseWidths) {
  struct Case {
    int32_t w;
    int32_t minchoNormal, minchoDouble;
  };
  const Case cases[] = {{3, 3, 4},    {5, 5, 8},    {8, 7, 14},   {10, 9, 18},  {12, 11, 22},
                        {15, 14, 28}, {20, 19, 38}, {30, 28, 56}, {45, 43, 86}, {60, 57, 114}};
  int32_t row = 0;
  // All sizes are entered first and measured by a single rebuild. Each row is twice as high as
  // wide, so W = 10 expects height 20 for the normal font and 40 for the double one.
  for (const Case& c : cases) setRow(row++, 2 * c.w, c.w);
  FNTrebuildAll();
  row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    EXPECT_EQ(widthOf(FNTfont(0, row, false)), c.w);
    EXPECT_EQ(widthOf(FNTfont(0, row, true)), 2 * c.w);
    EXPECT_EQ(widthOf(FNTfont(1, row, false)), c.minchoNormal);
    EXPECT_EQ(widthOf(FNTfont(1, row, true)), c.minchoDouble);
    EXPECT_EQ(heightOf(FNTfont(1, row, false)), 2 * c.w);
    EXPECT_EQ(heightOf(FNTfont(1, row, true)), 4 * c.w);
    ++row;
  }
  EXPECT_EQ(faceNameOf(Fonts.ChosenFace[0][0]), "IPAGothic");
  EXPECT_EQ(faceNameOf(Fonts.ChosenFace[1][0]), "IPAMincho");
}

TEST_F(InstalledFonts, SizeLimitsAndEmptySizesMakeNoFont) {
  setRow(0, 20, 0);      // no width
  setRow(1, 0, 10);      // no height
  setRow(2, 600, 300);   // 4W = 1200 < 2048: both
  setRow(3, 1000, 511);  // 4W = 2044: both; 2W = 1022
  setRow(4, 1024, 512);  // 4W = 2048, 2W = 1024: neither
  FNTrebuildAll();
  // The limits themselves are excluded: 2W = 1022 in row 3 still makes a font, 2W = 1024 in row 4
  // does not. Rows 0 and 1 fail on their zero dimension.
  for (int32_t z : {0, 1, 4}) {
    EXPECT_EQ(FNTfont(0, z, false), nullptr) << z;
    EXPECT_EQ(FNTfont(0, z, true), nullptr) << z;
  }
  EXPECT_EQ(Fonts.ChosenFace[0][0], 0);  // a face is chosen, only the pair stays empty
  EXPECT_EQ(widthOf(FNTfont(0, 2, false)), 300);
  EXPECT_EQ(widthOf(FNTfont(0, 2, true)), 600);
  EXPECT_EQ(widthOf(FNTfont(0, 3, false)), 511);
  EXPECT_EQ(widthOf(FNTfont(0, 3, true)), 1022);
}

TEST_F(InstalledFonts, JapanesePatternsFindTheJapaneseNames) {
  setPatterns(Fonts.FontIncludePatterns[0], {kGothicWord.c_str()});
  setPatterns(Fonts.FontExcludePatterns[0], {"IPA P"});
  setRow(0, 20, 10);
  FNTrebuildAll();
  EXPECT_EQ(faceNameOf(Fonts.ChosenFace[0][0]), kGothicJa);
  ASSERT_NE(FNTfont(0, 0, false), nullptr);
  HostTextMetrics m;
  ASSERT_TRUE(HOSTfontMetrics(FNTfont(0, 0, false), m));
  EXPECT_EQ(m.height, 20);
  // The widest advance of 2048 units at width 10 gives 2048 * 10 / 1024 = 20, exactly the 2W
  // allowed, so the width was not narrowed.
  EXPECT_EQ(m.maxCharWidth, 20);
  // A pattern no installed face has: every entry stays empty, and deleting twice is harmless.
  setPatterns(Fonts.FontIncludePatterns[0], {"NoSuchFaceAnywhere"});
  setPatterns(Fonts.FontIncludePatterns[1], {"NoSuchFaceAnywhere"});
  // Slot 0 had a face and a font from the rebuild above; this one must drop them rather than keep
  // the last good result.
  FNTrebuildAll();
  EXPECT_EQ(Fonts.ChosenFace[0][0], -1);
  EXPECT_EQ(FNTfont(0, 0, false), nullptr);
  FNTdeleteAll();
  FNTdeleteAll();
  EXPECT_TRUE(Fonts.FaceList.empty());
}

// IPAGothic and IPAMincho come first of their kinds in the installed list.
TEST_F(InstalledFonts, WindowsFacesOpenOnTheIPAFaces) {
  DiagCapture diag;
  setPatterns(Fonts.FontIncludePatterns[0], {kMsGothic.c_str()});
  setPatterns(Fonts.FontIncludePatterns[1], {"MS Mincho"});
  Fonts.FontSlotEnable[2] = 1;
  setPatterns(Fonts.FontIncludePatterns[2], {kMsPGothic.c_str()});
  setRow(0, 20, 10);
  FNTrebuildAll();
  // These have to be fatal checks, because the chosen indexes are used on FaceList further down.
  ASSERT_EQ(faceNameOf(Fonts.ChosenFace[0][0]), kMsGothic);
  ASSERT_EQ(faceNameOf(Fonts.ChosenFace[1][0]), "MS Mincho");
  EXPECT_EQ(Fonts.ChosenFace[2][0], -1);
  std::string gothicFile, minchoFile;
  for (const HostFontFace& f : HOSTenumFontFaces()) {
    if (f.name == "IPAGothic") gothicFile = f.file;
    if (f.name == "IPAMincho") minchoFile = f.file;
  }
  ASSERT_FALSE(gothicFile.empty() || minchoFile.empty());
  EXPECT_EQ(Fonts.FaceList[Fonts.ChosenFace[0][0]].host.file, gothicFile);
  EXPECT_EQ(Fonts.FaceList[Fonts.ChosenFace[1][0]].host.file, minchoFile);
  // The fonts are made: a gothic fits W = 10, a mincho narrows to 9.
  EXPECT_EQ(widthOf(FNTfont(0, 0, false)), 10);
  EXPECT_EQ(widthOf(FNTfont(1, 0, false)), 9);
  // A full-width character takes two columns, so its advance is 2 * 10 pixels.
  EXPECT_EQ(HOSTglyphAdvance(FNTfont(0, 0, false), "\x82\xA0"), 20);  // あ
  EXPECT_EQ(diag.lines,
            (std::vector<std::string>{
                "tarvose: text: face \"ＭＳ ゴシック\" is not installed: \"IPAGothic\" stands in for it",
                "tarvose: text: face \"MS Mincho\" is not installed: \"IPAMincho\" stands in for it",
                "tarvose: text: no installed face answers font slot 2 asking for \"ＭＳ Ｐゴシック\"",
            }));
}

TEST(FontContains, ByteSubstringAndEmptyOperands) {
  EXPECT_EQ(FNTcontains("IPAGothic", "Goth"), 1);
  EXPECT_EQ(FNTcontains("IPAGothic", "goth"), 0);
  EXPECT_EQ(FNTcontains("", "a"), 0);
  // An empty pattern counts as not contained, unlike in std::string::find, which would report it
  // at position 0. Otherwise an empty pattern would match every face.
  EXPECT_EQ(FNTcontains("abc", ""), 0);
  EXPECT_EQ(FNTcontains(kGothicJa, kGothicWord), 1);
}

}  // namespace
