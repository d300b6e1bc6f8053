// Installed faces, font metrics by the cell rule, and monochrome glyphs against FreeType's own.
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "host/fonts.h"

namespace {

// Face names are compared as Shift-JIS bytes, so they are spelled in escapes and do not depend on
// the encoding of the source. A hex escape takes in each hex digit that follows it, so a plain
// letter A to F or a digit must not come straight after one.
const std::string kGothicJa = "IPA\x83\x53\x83\x56\x83\x62\x83\x4E";  // IPAゴシック
const std::string kMinchoJa = "IPA\x96\xBE\x92\xA9";                  // IPA明朝

// Gives the first face of that exact name, or null. The pointer leads into the caller's vector, so
// the list must outlive it and stay unchanged; calling this on a temporary list would leave it
// dangling.
const HostFontFace* findFace(const std::vector<HostFontFace>& faces, const std::string& name) {
  for (const HostFontFace& f : faces)
    if (f.name == name) return &f;
  return nullptr;
}

TEST(HostFonts, JapaneseFacesAreListedUnderEveryNameInStableOrder) {
  const std::vector<HostFontFace> faces = HOSTenumFontFaces();
  for (const std::string& name : {std::string("IPAGothic"), std::string("IPAMincho"), kGothicJa, kMinchoJa}) {
    const HostFontFace* f = findFace(faces, name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_TRUE(f->outline) << name;
    EXPECT_TRUE(f->fixedPitch) << name;  // fontconfig says "dual"
    EXPECT_EQ(f->charSet, 128) << name;
    // The alias file of the same face is one entry, not two.
    EXPECT_EQ(
        std::count_if(faces.begin(), faces.end(), [&](const HostFontFace& g) { return g.name == name; }), 1)
        << name;
  }
  // Both lookups can be dereferenced because the loop above has already stopped the test if either
  // name was absent. Equal files show that the English and the Japanese name lead to one font.
  EXPECT_EQ(findFace(faces, "IPAGothic")->file, findFace(faces, kGothicJa)->file);
  // The proportional faces are listed, but not as fixed pitch; Latin-only faces not at all.
  const HostFontFace* proportional = findFace(faces, "IPAPGothic");
  ASSERT_NE(proportional, nullptr);
  EXPECT_FALSE(proportional->fixedPitch);
  EXPECT_EQ(findFace(faces, "DejaVu Sans Mono"), nullptr);
  // A strict less-than between neighbours proves two things at once: the list is sorted by name,
  // then file, then index, and no triple occurs twice.
  for (size_t i = 1; i < faces.size(); ++i) {
    const auto& a = faces[i - 1];
    const auto& b = faces[i];
    EXPECT_TRUE(std::tie(a.name, a.file, a.index) < std::tie(b.name, b.file, b.index)) << i;
  }
  EXPECT_EQ(HOSTenumFontFaces().size(), faces.size());
}

// Expected values worked out from the faces' tables: IPAGothic has Windows ascent 1802 and
// descent 401, IPAMincho 1802 and 455; both advance 1024 units for "A" and IPAMincho's
// widest advance is 2138 (IPAGothic's 2048).
// fontconfig's spacing values: 0 proportional, 90 dual, 100 mono, 110 charcell; -1 none.
TEST(HostFonts, FixedPitchByFontconfigTheFileOrTheAdvances) {
  struct Row {
    const char* face;
    int32_t spacing;
    uint8_t panose;
    bool postFixed, uniform;
    bool kept;
  };
  // One piece of evidence is enough: spacing of 100 or 110, panose 9, the post flag, or uniform
  // advances. Spacing 0 is no veto, as the row with panose 9 is still kept. Other panose values
  // count for nothing, so 3 with no further evidence is refused.
  const Row rows[] = {
      {"IPAGothic", 90, 9, false, true, true},
      {"a mono face", 100, 0, false, false, true},
      {"a charcell face", 110, 0, false, false, true},
      {"Noto Sans Mono CJK JP", -1, 0, false, true, true},
      {"VL Gothic", -1, 9, false, true, true},
      {"a face marked in post only", -1, 0, true, false, true},
      {"panose alone", -1, 9, false, false, true},
      {"a face configured proportional", 0, 9, false, false, true},
      {"IPAPGothic", -1, 0, false, false, false},
      {"a proportional face, panose modern", -1, 3, false, false, false},
      {"proportional by fontconfig and file", 0, 0, false, false, false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(HOSTisFixedPitch({r.spacing, r.panose, r.postFixed, r.uniform}), r.kept) << r.face;
}

TEST(HostFonts, PitchEvidenceIsReadFromTheFile) {
  const std::vector<HostFontFace> faces = HOSTenumFontFaces();
  struct Case {
    const char* name;
    uint8_t panose;
    bool uniform;
  };
  for (const Case& c : {Case{"IPAGothic", 9, true}, Case{"IPAMincho", 9, true}, Case{"IPAPGothic", 0, false},
                        Case{"IPAPMincho", 0, false}}) {
    const HostFontFace* f = findFace(faces, c.name);
    ASSERT_NE(f, nullptr) << c.name;
    // Reading the file alone leaves spacing at -1, since that value is fontconfig's and not in the
    // font. The IPA faces also leave the post flag unset, so panose and the advances have to
    // decide.
    const HostPitchEvidence e = HOSTreadPitchEvidence(f->file, f->index);
    EXPECT_EQ(e.spacing, -1) << c.name;
    EXPECT_EQ(e.panoseProportion, c.panose) << c.name;
    EXPECT_FALSE(e.postFixedPitch) << c.name;
    EXPECT_EQ(e.uniformAdvances, c.uniform) << c.name;
  }
  // An unreadable file must yield evidence that counts as not fixed pitch, rather than an error
  // the caller has to handle.
  const HostPitchEvidence none = HOSTreadPitchEvidence("/nonexistent/face.ttf", 0);
  EXPECT_FALSE(HOSTisFixedPitch(none));
}

// fontconfig gives some monospaced CJK faces no spacing; a configuration that takes it from the
// IPA faces stands for them.
TEST(HostFonts, FaceWithoutSpacingIsFixedPitchByItsFile) {
  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char folder[] = "/tmp/tarvose-fonts-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::filesystem::path dir = folder;
  const std::vector<HostFontFace> installed = HOSTenumFontFaces();
  ASSERT_NE(findFace(installed, "IPAGothic"), nullptr);
  // The font folder is looked up under the normal configuration, before the variable is switched,
  // because the new configuration needs it as its one font folder.
  const std::filesystem::path gothic = findFace(installed, "IPAGothic")->file;
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before fontconfig reads it. The separate cache folder keeps scan results made with the spacing
  // removed apart from the usual cache.
  std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>"
                                    << gothic.parent_path().string() << "</dir>\n<cachedir>"
                                    << (dir / "cache").string()
                                    << "</cachedir>\n<match target=\"scan\"><edit name=\"spacing\" "
                                       "mode=\"delete_all\"/></match>\n</fontconfig>\n";
  const char* previous = getenv("FONTCONFIG_FILE");
  // The value is copied because the text getenv points to may change or vanish at the setenv
  // below. The null pointer itself is kept to tell an unset variable from an empty one.
  const std::string saved = previous ? previous : "";
  setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
  const std::vector<HostFontFace> faces = HOSTenumFontFaces();
  // Environment and folder are put back before the assertions, since a failing ASSERT leaves the
  // test at once and later tests would then list fonts by this configuration.
  previous ? setenv("FONTCONFIG_FILE", saved.c_str(), 1) : unsetenv("FONTCONFIG_FILE");
  std::filesystem::remove_all(dir);
  const HostFontFace* fixed = findFace(faces, "IPAGothic");
  const HostFontFace* proportional = findFace(faces, "IPAPGothic");
  ASSERT_TRUE(fixed && proportional);
  EXPECT_TRUE(fixed->fixedPitch);
  EXPECT_FALSE(proportional->fixedPitch);
}

TEST(HostFonts, MetricsFollowTheCellRule) {
  const std::vector<HostFontFace> faces = HOSTenumFontFaces();
  const HostFontFace* gothic = findFace(faces, "IPAGothic");
  const HostFontFace* mincho = findFace(faces, "IPAMincho");
  ASSERT_TRUE(gothic && mincho);
  struct Case {
    const HostFontFace* face;
    int32_t h, w;
    int32_t ascent, maxWidth;
  };
  // Ascent is the cell height times Windows ascent over ascent plus descent, rounded to nearest:
  // for IPAMincho at 60, 1802 * 60 / 2257 = 47.90, so 48, and descent takes the remaining 12. The
  // widest advance scales with the half width in the same way, 2138 * 30 / 1024 = 62.64, so 63.
  const Case cases[] = {
      {gothic, 20, 10, 16, 20},  // 1802 * 20 / 2203 = 16.36
      {gothic, 24, 12, 20, 24},  // 19.63
      {gothic, 40, 20, 33, 40},  // 32.72
      {mincho, 20, 10, 16, 21},  // 15.97; 2138 * 10 / 1024 = 20.88
      {mincho, 24, 11, 19, 23},  // 19.16; 22.97
      {mincho, 60, 30, 48, 63},  // 47.90; 62.64
  };
  for (const Case& c : cases) {
    HostFontHandle font = HOSTcreateFont(*c.face, {c.h, c.w, 400, false, 0});
    ASSERT_TRUE(font) << c.h;
    HostTextMetrics m;
    ASSERT_TRUE(HOSTfontMetrics(font.get(), m));
    EXPECT_EQ(m.height, c.h);
    EXPECT_EQ(m.ascent, c.ascent) << c.h;
    EXPECT_EQ(m.descent, c.h - c.ascent);
    EXPECT_EQ(m.aveCharWidth, c.w);
    EXPECT_EQ(m.maxCharWidth, c.maxWidth) << c.h;
    EXPECT_EQ(HOSTglyphAdvance(font.get(), "A"), c.w);
    // A full-width character takes two half widths, which can be less than the maximum: IPAMincho
    // at width 11 gives 22 here but 23 as maxCharWidth, because its widest glyph exceeds 2048
    // units.
    EXPECT_EQ(HOSTglyphAdvance(font.get(), "\x82\xA0"), 2 * c.w);  // あ
  }
}

TEST(HostFonts, BadRequestsGiveNoFont) {
  const std::vector<HostFontFace> faces = HOSTenumFontFaces();
  const HostFontFace* gothic = findFace(faces, "IPAGothic");
  ASSERT_TRUE(gothic);
  EXPECT_FALSE(HOSTcreateFont(*gothic, {0, 10, 400, false, 0}));
  EXPECT_FALSE(HOSTcreateFont(*gothic, {-5, 10, 400, false, 0}));
  EXPECT_FALSE(HOSTcreateFont(*gothic, {1 << 30, 10, 400, false, 0}));
  // A copy with nothing but the path changed, so the refusal can come from the file alone. It has
  // to show at creation, not at the first glyph drawn.
  HostFontFace missing = *gothic;
  missing.file = "/nonexistent/face.ttf";
  EXPECT_FALSE(HOSTcreateFont(missing, {20, 10, 400, false, 0}));
  HostTextMetrics m;
  // A null font is an accepted argument: metrics report failure and drawing reports an advance of
  // 0.
  EXPECT_FALSE(HOSTfontMetrics(nullptr, m));
  EXPECT_EQ(HOSTdrawGlyph(nullptr, {}, 0, 0, "A", 0, std::nullopt), 0);
}

// The reference: FreeType's own monochrome bitmap of the character at the size the cell rule
// gives (20 px cell: 20 * 2048 * 64 / 2203 = 1190 in 26.6; 10 px half width: 1280),
// placed with its top-left at the cell and its baseline at the ascent (16).
struct Image {
  // The order of these fields matters: members are initialised as declared, and the size of bytes
  // is computed from pitch. Padding is counted in pixels, so 40 wide with padding 3 gives a pitch
  // of 172 bytes.
  int32_t width, height, pitch;
  std::vector<uint8_t> bytes;
  Image(int32_t w, int32_t h, int32_t padding, uint8_t fill)
      : width(w), height(h), pitch((w + padding) * 4), bytes(size_t(pitch) * h, fill) {}
  // A view without ownership, valid while this image lives and bytes keeps its storage.
  HostPixels pixels() { return {bytes.data(), width, height, pitch}; }
  void set(int32_t x, int32_t y, uint8_t b, uint8_t g, uint8_t r, uint8_t a) {
    // Clips against the width and not the pitch, so padding columns keep their fill value and a
    // comparison of whole buffers also checks that drawing left them alone.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &bytes[size_t(y) * pitch + size_t(x) * 4];
    p[0] = b, p[1] = g, p[2] = r, p[3] = a;
  }
};

// Returns void because the ASSERT macros need that. A failure in here leaves this helper alone;
// the calling test carries on and compares against an unfinished image.
void referenceGlyph(const std::string& file, uint32_t codepoint, Image& image, int32_t x, int32_t y,
                    int32_t ascent, uint8_t b, uint8_t g, uint8_t r) {
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(lib, file.c_str(), 0, &face), 0);
  // At 72 dpi one point is one pixel, so these 26.6 values are pixels times 64: 20 wide and about
  // 18.6 high per em. The width comes first, and the two differ because the cell rule scales each
  // axis by itself.
  ASSERT_EQ(FT_Set_Char_Size(face, 1280, 1190, 72, 72), 0);
  ASSERT_EQ(FT_Load_Char(face, codepoint, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
  const FT_Bitmap& bm = face->glyph->bitmap;
  ASSERT_EQ(bm.pixel_mode, FT_PIXEL_MODE_MONO);
  int on = 0;
  // Pixels are packed eight to a byte with the leftmost in the top bit: column 10 is byte 1, mask
  // 0x20. Clear bits are skipped, so whatever the image already holds shows through.
  for (unsigned row = 0; row < bm.rows; ++row)
    for (unsigned col = 0; col < bm.width; ++col)
      if (bm.buffer[row * bm.pitch + (col >> 3)] & (0x80 >> (col & 7))) {
        // bitmap_top counts upward from the baseline while rows count downward, hence the
        // subtraction. With y 4 and ascent 16 the baseline is row 20, and a glyph reaching 14
        // above it starts at row 6. Alpha is written as 0, which the drawing under test must
        // match.
        image.set(x + face->glyph->bitmap_left + int32_t(col),
                  y + ascent - face->glyph->bitmap_top + int32_t(row), b, g, r, 0);
        ++on;
      }
  // A blank glyph would make both images agree without proving anything.
  EXPECT_GT(on, 10);
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

TEST(HostFonts, GlyphIsFreeTypesMonochromeBitmapAtTheCell) {
  const std::vector<HostFontFace> faces = HOSTenumFontFaces();
  const HostFontFace* gothic = findFace(faces, "IPAGothic");
  ASSERT_TRUE(gothic);
  HostFontHandle font = HOSTcreateFont(*gothic, {20, 10, 400, false, 0});
  ASSERT_TRUE(font);
  struct Case {
    const char* sjis;
    uint32_t codepoint;
    int32_t advance;
  };
  // Each case names one character twice, in Shift-JIS for the drawing and in Unicode for FreeType,
  // so the conversion between them is tested too.
  for (const Case& c : {Case{"A", 'A', 10}, Case{"\x82\xA0", 0x3042, 20}, Case{"\x8A\xBF", 0x6F22, 20}}) {
    Image want(40, 30, 3, 0x77);
    referenceGlyph(gothic->file, c.codepoint, want, 5, 4, 16, 0x56, 0x34, 0x12);
    // The advance alone first, then the drawing, then the same drawing again from the font's
    // store of drawn glyphs.
    EXPECT_EQ(HOSTglyphAdvance(font.get(), c.sjis), c.advance);
    for (int pass = 0; pass < 2; ++pass) {
      Image got(40, 30, 3, 0x77);
      // With no background colour the pixels around the glyph must keep 0x77. The colour is
      // 0x00RRGGBB, so 0x00123456 lands in memory as 56 34 12, the order given to the reference.
      EXPECT_EQ(HOSTdrawGlyph(font.get(), got.pixels(), 5, 4, c.sjis, 0x00123456, std::nullopt), c.advance);
      EXPECT_EQ(got.bytes, want.bytes) << c.codepoint << " pass " << pass;
    }
  }
}

TEST(HostFonts, OpaqueBoxIsAdvanceByCellHeightUnderTheGlyph) {
  const std::vector<HostFontFace> faces = HOSTenumFontFaces();
  const HostFontFace* gothic = findFace(faces, "IPAGothic");
  ASSERT_TRUE(gothic);
  HostFontHandle font = HOSTcreateFont(*gothic, {20, 10, 400, false, 0});
  ASSERT_TRUE(font);
  Image got(40, 30, 0, 0x77);
  Image want = got;
  // The box covers x 5 to 24 and y 4 to 23, advance 20 by cell height 20. It is filled before the
  // reference glyph is drawn, since the other order would wipe the glyph out.
  for (int y = 4; y < 24; ++y)
    for (int x = 5; x < 25; ++x) want.set(x, y, 0xCC, 0xBB, 0xAA, 0);
  referenceGlyph(gothic->file, 0x3042, want, 5, 4, 16, 0x56, 0x34, 0x12);
  EXPECT_EQ(HOSTdrawGlyph(font.get(), got.pixels(), 5, 4, "\x82\xA0", 0x00123456, 0x00AABBCC), 20);
  EXPECT_EQ(got.bytes, want.bytes);
}

TEST(HostFonts, DrawingClipsToTheImageAndTakesOddInput) {
  const std::vector<HostFontFace> faces = HOSTenumFontFaces();
  const HostFontFace* gothic = findFace(faces, "IPAGothic");
  ASSERT_TRUE(gothic);
  HostFontHandle font = HOSTcreateFont(*gothic, {40, 20, 700, true, 900});
  ASSERT_TRUE(font);
  // Padding columns beyond the width stand for the next image in memory: never written.
  Image image(16, 16, 4, 0x77);
  // The positions cut the glyph at different edges or miss the image altogether. In the last one,
  // x plus an advance of 40 no longer fits in 32 bits, so clipping must not rely on that sum.
  for (auto [x, y] : {std::pair{-10, -10}, std::pair{8, 8}, std::pair{-30, 4}, std::pair{4, 1000},
                      std::pair{INT32_MAX - 5, INT32_MIN + 5}}) {
    HOSTdrawGlyph(font.get(), image.pixels(), x, y, "\x88\x9F", 0x00FFFFFF, 0x00010203);
  }
  for (int y = 0; y < 16; ++y)
    for (int x = 16; x < 20; ++x)
      for (int k = 0; k < 4; ++k) EXPECT_EQ(image.bytes[size_t(y) * image.pitch + x * 4 + k], 0x77);
  // The terminator draws nothing; a lead byte without its trail byte is one byte.
  Image blank(16, 16, 0, 0x77);
  const std::vector<uint8_t> before = blank.bytes;
  // An opaque colour is passed here so that a box painted for an empty character would change the
  // image and be noticed.
  EXPECT_EQ(HOSTdrawGlyph(font.get(), blank.pixels(), 0, 0, "", 0, 0x00FFFFFF), 0);
  // The explicit length keeps the leading zero byte in the view; built from the bare literal it
  // would be empty and repeat the case above.
  EXPECT_EQ(HOSTdrawGlyph(font.get(), blank.pixels(), 0, 0, std::string_view("\0A", 2), 0, 0x00FFFFFF), 0);
  EXPECT_EQ(blank.bytes, before);
  EXPECT_EQ(HOSTglyphAdvance(font.get(), "\x82"), 20);
  // An image without pixels is skipped.
  EXPECT_EQ(HOSTdrawGlyph(font.get(), {nullptr, 10, 10, 40}, 0, 0, "A", 0, 0), 20);
}

}  // namespace
