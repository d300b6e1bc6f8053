// Installed Japanese faces, fonts at a cell size, their text metrics and monochrome glyphs.
//
// Sections: face enumeration (fontconfig); shared FreeType library and faces; pitch evidence;
// fonts and metrics; glyph drawing.
#include "host/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "host/codepage.h"

// ---------------------------------------------------------------------------------------------
// Face enumeration
// ---------------------------------------------------------------------------------------------

namespace {

struct FcConfigDeleter {
  void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct FcPatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FcObjectSetDeleter {
  void operator()(FcObjectSet* o) const { FcObjectSetDestroy(o); }
};
struct FcFontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

struct Listed {
  HostFontFace face;
  bool regular = true;
};

std::string fcString(FcPattern* p, const char* object, int n = 0) {
  FcChar8* s = nullptr;
  if (FcPatternGetString(p, object, n, &s) != FcResultMatch || !s) return {};
  return reinterpret_cast<const char*>(s);
}

int fcInt(FcPattern* p, const char* object, int fallback) {
  int v = 0;
  return FcPatternGetInteger(p, object, 0, &v) == FcResultMatch ? v : fallback;
}

bool fixedPitch(const std::string& file, int32_t index, int spacing);

std::vector<HostFontFace> listFaces() {
  std::vector<HostFontFace> out;
  std::unique_ptr<FcConfig, FcConfigDeleter> config(FcInitLoadConfigAndFonts());
  if (!config) return out;
  std::unique_ptr<FcPattern, FcPatternDeleter> pattern(FcPatternCreate());
  if (!pattern) return out;
  FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  std::unique_ptr<FcObjectSet, FcObjectSetDeleter> objects(FcObjectSetBuild(
      FC_FAMILY, FC_FILE, FC_INDEX, FC_SPACING, FC_OUTLINE, FC_FONTFORMAT, FC_SLANT, FC_WEIGHT, nullptr));
  if (!objects) return out;
  std::unique_ptr<FcFontSet, FcFontSetDeleter> set(FcFontList(config.get(), pattern.get(), objects.get()));
  if (!set) return out;

  std::vector<Listed> listed;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* p = set->fonts[i];
    std::string file = fcString(p, FC_FILE);
    if (file.empty()) continue;
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(file, ec);
    if (!ec) file = canonical.string();
    FcBool outline = FcFalse;
    FcPatternGetBool(p, FC_OUTLINE, 0, &outline);
    const std::string format = fcString(p, FC_FONTFORMAT);
    const int spacing = fcInt(p, FC_SPACING, -1);
    Listed base;
    base.face.file = file;
    base.face.index = fcInt(p, FC_INDEX, 0);
    base.face.outline = outline && (format == "TrueType" || format == "CFF");
    base.face.fixedPitch = fixedPitch(file, base.face.index, spacing);
    base.face.charSet = 128;
    base.regular = fcInt(p, FC_SLANT, FC_SLANT_ROMAN) == FC_SLANT_ROMAN &&
                   fcInt(p, FC_WEIGHT, FC_WEIGHT_REGULAR) < FC_WEIGHT_DEMIBOLD;
    for (int n = 0;; ++n) {
      const std::string family = fcString(p, FC_FAMILY, n);
      if (family.empty()) break;
      std::string sjis = HOSTutf8ToSjis(family);
      // A name that Shift-JIS cannot spell could never be asked for by a script.
      if (HOSTsjisToUtf8(sjis) != family) continue;
      HOSTcutSjis(sjis, 31);
      Listed entry = base;
      entry.face.name = std::move(sjis);
      listed.push_back(std::move(entry));
    }
  }

  // A family is named once, as the system lists families: its bold and italic files are
  // dropped when it has a regular one, so that a first match never lands on a bold face.
  std::map<std::string, bool> hasRegular;
  for (const Listed& l : listed) hasRegular[l.face.name] |= l.regular;
  for (Listed& l : listed)
    if (l.regular || !hasRegular[l.face.name]) out.push_back(std::move(l.face));

  const auto key = [](const HostFontFace& f) { return std::tie(f.name, f.file, f.index); };
  std::sort(out.begin(), out.end(),
            [&](const HostFontFace& a, const HostFontFace& b) { return key(a) < key(b); });
  out.erase(std::unique(out.begin(), out.end(),
                        [&](const HostFontFace& a, const HostFontFace& b) { return key(a) == key(b); }),
            out.end());
  return out;
}

}  // namespace

std::vector<HostFontFace> HOSTenumFontFaces() {
  // Every rebuild asks again, and fontconfig's set-up costs milliseconds each time; the faces
  // installed do not change under a running game.
  static const std::vector<HostFontFace> faces = listFaces();
  return faces;
}

// ---------------------------------------------------------------------------------------------
// Shared FreeType library and faces
// ---------------------------------------------------------------------------------------------

namespace {

struct Library {
  FT_Library lib = nullptr;
  Library() = default;
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library() {
    if (lib) FT_Done_FreeType(lib);
  }
};

// Faces and fonts share their library and faces by ownership, so the order in which
// process-lifetime tables release them does not matter.
std::shared_ptr<Library> sharedLibrary() {
  static std::weak_ptr<Library> cache;
  if (auto lib = cache.lock()) return lib;
  auto lib = std::make_shared<Library>();
  if (FT_Init_FreeType(&lib->lib) != 0) {
    lib->lib = nullptr;
    return nullptr;
  }
  cache = lib;
  return lib;
}

// The face in units: Windows ascent and descent, the half-width advance and the widest one.
struct Face {
  std::shared_ptr<Library> lib;
  FT_Face face = nullptr;
  int64_t winAscent = 0, winDescent = 0, halfAdvance = 0, maxAdvance = 0;
  Face() = default;
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

std::shared_ptr<Face> openFace(const std::string& file, int32_t index) {
  static std::map<std::pair<std::string, int32_t>, std::weak_ptr<Face>> cache;
  const auto key = std::make_pair(file, index);
  if (auto it = cache.find(key); it != cache.end()) {
    if (auto face = it->second.lock()) return face;
    cache.erase(it);
  }
  auto lib = sharedLibrary();
  if (!lib || index < 0) return nullptr;
  auto face = std::make_shared<Face>();
  face->lib = lib;
  if (FT_New_Face(lib->lib, file.c_str(), index, &face->face) != 0) {
    face->face = nullptr;
    return nullptr;
  }
  FT_Face f = face->face;
  if (!FT_IS_SCALABLE(f) || f->units_per_EM == 0) return nullptr;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    face->winAscent = os2->usWinAscent;
    face->winDescent = os2->usWinDescent;
  } else {
    face->winAscent = f->ascender;
    face->winDescent = -f->descender;
  }
  if (face->winAscent + face->winDescent <= 0) return nullptr;
  FT_Fixed advance = 0;
  const FT_UInt a = FT_Get_Char_Index(f, 'A');
  if (a != 0 && FT_Get_Advance(f, a, FT_LOAD_NO_SCALE, &advance) == 0 && advance > 0)
    face->halfAdvance = advance;
  else
    face->halfAdvance = f->units_per_EM / 2;
  face->maxAdvance = f->max_advance_width > 0 ? f->max_advance_width : 2 * face->halfAdvance;
  cache[key] = face;
  return face;
}

int64_t roundDiv(int64_t num, int64_t den) { return (2 * num + den) / (2 * den); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pitch evidence
// ---------------------------------------------------------------------------------------------

namespace {

// Characters every Japanese face has, whose width a monospaced face fixes: Latin, digits,
// punctuation and half-width kana in one cell; kana, kanji and full-width Latin in two.
// Characters of ambiguous width are left out.
constexpr FT_ULong kHalfWidthProbes[] = {' ', '0', '.', 'W', 'i', 'l', 'm', 0xFF71, 0xFF9E};
constexpr FT_ULong kFullWidthProbes[] = {0x3000, 0x3042, 0x30A2, 0x6F22, 0xFF37, 0xFF49};

// A face lacking a probe character is judged on the others, but it must have one of each kind.
bool uniformAdvances(FT_Face face) {
  FT_Fixed cell = 0;
  const auto matches = [&](const auto& probes, FT_Fixed cells) {
    bool any = false;
    for (const FT_ULong c : probes) {
      const FT_UInt glyph = FT_Get_Char_Index(face, c);
      FT_Fixed advance = 0;
      if (glyph == 0 || FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) continue;
      if (cell == 0) cell = advance;
      if (cell <= 0 || advance != cells * cell) return false;
      any = true;
    }
    return any;
  };
  return matches(kHalfWidthProbes, 1) && matches(kFullWidthProbes, 2);
}

// Read once per face: the enumeration runs at every font rebuild.
bool fixedPitch(const std::string& file, int32_t index, int spacing) {
  HostPitchEvidence evidence;
  evidence.spacing = spacing;
  if (HOSTisFixedPitch(evidence)) return true;
  static std::mutex lock;
  static std::map<std::pair<std::string, int32_t>, bool> cache;
  const std::lock_guard<std::mutex> hold(lock);
  const auto [it, fresh] = cache.try_emplace({file, index}, false);
  if (fresh) it->second = HOSTisFixedPitch(HOSTreadPitchEvidence(file, index));
  return it->second;
}

}  // namespace

bool HOSTisFixedPitch(const HostPitchEvidence& e) {
  // CJK monospace faces report "dual": half-width and full-width cells are both fixed.
  return e.spacing == FC_MONO || e.spacing == FC_DUAL || e.spacing == FC_CHARCELL ||
         e.panoseProportion == 9 || e.postFixedPitch || e.uniformAdvances;
}

HostPitchEvidence HOSTreadPitchEvidence(const std::string& file, int32_t index) {
  HostPitchEvidence evidence;
  auto lib = sharedLibrary();
  FT_Face face = nullptr;
  if (!lib || index < 0 || FT_New_Face(lib->lib, file.c_str(), index, &face) != 0) return evidence;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // The proportion digit means monospaced only for the Latin text family.
  if (os2 && os2->version != 0xFFFF && os2->panose[0] == 2) evidence.panoseProportion = os2->panose[3];
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  evidence.postFixedPitch = post && post->isFixedPitch != 0;
  evidence.uniformAdvances = FT_IS_SCALABLE(face) && uniformAdvances(face);
  FT_Done_Face(face);
  return evidence;
}

// ---------------------------------------------------------------------------------------------
// Fonts and metrics
// ---------------------------------------------------------------------------------------------

// A character as the font has drawn it once: glyphs are kept per font, because outline rings
// draw every character of a run many times and the conversion and rasteriser cost far more
// than the copy.
struct CachedGlyph {
  FT_UInt index = 0;
  int32_t advance = 0;
  bool rendered = false;      // the bitmap below is valid (it may be empty)
  int32_t left = 0, top = 0;  // from the pen position, top measured upwards
  int32_t width = 0, rows = 0, pitch = 0;
  std::vector<uint8_t> bits;  // rows x pitch bytes, most significant bit first
};

class HostFont {
 public:
  std::shared_ptr<Face> face;
  FT_Size size = nullptr;
  HostFontSpec request;
  HostTextMetrics metrics;
  int64_t halfWidthPx = 0;  // pixels per halfAdvance units horizontally
  bool transformed = false;
  FT_Matrix matrix{0x10000, 0, 0, 0x10000};
  mutable std::unordered_map<uint16_t, CachedGlyph> glyphs;

  HostFont() = default;
  HostFont(const HostFont&) = delete;
  HostFont& operator=(const HostFont&) = delete;
  ~HostFont() {
    if (size) FT_Done_Size(size);
  }

  int32_t advancePx(int64_t units) const {
    return static_cast<int32_t>(roundDiv(units * halfWidthPx, face->halfAdvance));
  }
};

void HostFontDeleter::operator()(HostFont* font) const { delete font; }

HostFontHandle HOSTcreateFont(const HostFontFace& hostFace, const HostFontSpec& request) {
  // Sizes past this are no font a text cell could use and would overflow the 26.6 sizes.
  constexpr int32_t kMaxPixels = 16384;
  if (request.height <= 0 || request.height > kMaxPixels || request.width > kMaxPixels) return nullptr;
  auto face = openFace(hostFace.file, hostFace.index);
  if (!face) return nullptr;
  HostFontHandle font(new HostFont);
  font->face = face;
  font->request = request;
  const int64_t cellUnits = face->winAscent + face->winDescent;
  const int64_t upem = face->face->units_per_EM;
  const int64_t height = request.height;
  font->halfWidthPx = request.width > 0 ? request.width : roundDiv(face->halfAdvance * height, cellUnits);
  if (font->halfWidthPx <= 0) font->halfWidthPx = 1;

  HostTextMetrics& m = font->metrics;
  m.height = request.height;
  m.ascent = static_cast<int32_t>(roundDiv(face->winAscent * height, cellUnits));
  m.descent = m.height - m.ascent;
  m.aveCharWidth = static_cast<int32_t>(font->halfWidthPx);
  m.maxCharWidth = font->advancePx(face->maxAdvance);

  if (FT_New_Size(face->face, &font->size) != 0) {
    font->size = nullptr;
    return nullptr;
  }
  const FT_F26Dot6 charHeight = std::max<int64_t>(1, roundDiv(height * upem * 64, cellUnits));
  const FT_F26Dot6 charWidth =
      std::max<int64_t>(1, roundDiv(font->halfWidthPx * upem * 64, face->halfAdvance));
  if (FT_Activate_Size(font->size) != 0 || FT_Set_Char_Size(face->face, charWidth, charHeight, 72, 72) != 0)
    return nullptr;

  // Orientation turns each glyph counter-clockwise; italic slants it as the system's
  // simulated italic does.
  double xx = 1, xy = 0, yx = 0, yy = 1;
  if (request.italic) xy = 0.2126;
  if (request.orientation % 3600 != 0) {
    const double a = request.orientation * (3.14159265358979323846 / 1800.0);
    const double c = std::cos(a), s = std::sin(a);
    const double nxx = c * xx - s * yx, nxy = c * xy - s * yy;
    const double nyx = s * xx + c * yx, nyy = s * xy + c * yy;
    xx = nxx, xy = nxy, yx = nyx, yy = nyy;
  }
  if (request.italic || request.orientation % 3600 != 0) {
    font->transformed = true;
    font->matrix = {
        static_cast<FT_Fixed>(std::lround(xx * 65536.0)), static_cast<FT_Fixed>(std::lround(xy * 65536.0)),
        static_cast<FT_Fixed>(std::lround(yx * 65536.0)), static_cast<FT_Fixed>(std::lround(yy * 65536.0))};
  }
  return font;
}

bool HOSTfontMetrics(const HostFont* font, HostTextMetrics& out) {
  if (!font) return false;
  out = font->metrics;
  return true;
}

HostFontSpec HOSTfontSpec(const HostFont* font) { return font ? font->request : HostFontSpec{}; }

// ---------------------------------------------------------------------------------------------
// Glyph drawing
// ---------------------------------------------------------------------------------------------

namespace {

// The first character of a Shift-JIS text as one key: a lead byte with its trail byte, or one
// byte; false for the terminator.
bool charKey(std::string_view text, uint16_t& key, size_t& length) {
  if (text.empty() || text[0] == '\0') return false;
  const auto lead = static_cast<uint8_t>(text[0]);
  length = 1;
  key = lead;
  if (HOSTisLeadByte(lead) && text.size() >= 2 && text[1] != '\0') {
    length = 2;
    key = static_cast<uint16_t>(lead << 8 | static_cast<uint8_t>(text[1]));
  }
  return true;
}

CachedGlyph* cachedGlyph(const HostFont* font, std::string_view text, bool render) {
  uint16_t key = 0;
  size_t length = 0;
  if (!charKey(text, key, length)) return nullptr;
  auto [it, fresh] = font->glyphs.try_emplace(key);
  CachedGlyph& g = it->second;
  FT_Face face = font->face->face;
  if (fresh) {
    const std::u16string wide = HOSTsjisToUtf16(text.substr(0, length));
    g.index = FT_Get_Char_Index(face, wide.empty() ? u'?' : wide[0]);
    FT_Fixed units = 0;
    if (FT_Get_Advance(face, g.index, FT_LOAD_NO_SCALE, &units) == 0) g.advance = font->advancePx(units);
  }
  const FT_UInt index = g.index;
  if (!render || g.rendered) return &g;
  g.rendered = true;  // a glyph that fails to render stays empty instead of being retried

  if (FT_Activate_Size(font->size) != 0) return &g;
  FT_Matrix matrix = font->matrix;
  FT_Set_Transform(face, font->transformed ? &matrix : nullptr, nullptr);
  // Embedded bitmaps stay allowed: the system draws a face's own bitmaps at sizes that have them.
  const bool bold = font->request.weight >= 600;
  const FT_Int32 flags = FT_LOAD_TARGET_MONO | (bold ? 0 : FT_LOAD_RENDER);
  if (FT_Load_Glyph(face, index, flags) != 0) return &g;
  FT_GlyphSlot slot = face->glyph;
  if (bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_EmboldenXY(&slot->outline, 64, 0);
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return &g;
  const FT_Bitmap& bm = slot->bitmap;
  if (!bm.buffer || (bm.pixel_mode != FT_PIXEL_MODE_MONO && bm.pixel_mode != FT_PIXEL_MODE_GRAY)) return &g;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.width = static_cast<int32_t>(bm.width);
  g.rows = static_cast<int32_t>(bm.rows);
  g.pitch = (g.width + 7) / 8;
  g.bits.assign(static_cast<size_t>(g.pitch) * g.rows, 0);
  for (int32_t row = 0; row < g.rows; ++row) {
    const unsigned char* src = bm.pitch >= 0
                                   ? bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch
                                   : bm.buffer + static_cast<ptrdiff_t>(g.rows - 1 - row) * -bm.pitch;
    uint8_t* dst = &g.bits[static_cast<size_t>(row) * g.pitch];
    if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
      std::copy(src, src + g.pitch, dst);
      continue;
    }
    for (int32_t col = 0; col < g.width; ++col)
      if (src[col] >= 128) dst[col >> 3] |= static_cast<uint8_t>(0x80 >> (col & 7));
  }
  return &g;
}

void fillSpan(const HostPixels& t, int32_t y, int64_t x0, int64_t x1, uint32_t colour) {
  uint8_t* p = t.pixels + static_cast<ptrdiff_t>(y) * t.pitch + static_cast<ptrdiff_t>(x0) * 4;
  for (int64_t x = x0; x < x1; ++x, p += 4) {
    p[0] = static_cast<uint8_t>(colour);
    p[1] = static_cast<uint8_t>(colour >> 8);
    p[2] = static_cast<uint8_t>(colour >> 16);
    p[3] = 0;
  }
}

bool targetUsable(const HostPixels& t) {
  return t.pixels && t.width > 0 && t.height > 0 && t.pitch >= t.width * 4;
}

}  // namespace

int32_t HOSTglyphAdvance(const HostFont* font, std::string_view sjisChar) {
  if (!font) return 0;
  const CachedGlyph* g = cachedGlyph(font, sjisChar, false);
  return g ? g->advance : 0;
}

int32_t HOSTdrawGlyph(const HostFont* font, const HostPixels& target, int32_t x, int32_t y,
                      std::string_view sjisChar, uint32_t colour, std::optional<uint32_t> background) {
  if (!font) return 0;
  const bool usable = targetUsable(target);
  const CachedGlyph* g = cachedGlyph(font, sjisChar, usable);
  if (!g) return 0;
  if (!usable) return g->advance;

  if (background) {
    const int64_t x0 = std::max<int64_t>(x, 0);
    const int64_t y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + g->advance, target.width);
    const int64_t y1 = std::min<int64_t>(int64_t(y) + font->metrics.height, target.height);
    for (int64_t py = y0; py < y1 && x0 < x1; ++py) fillSpan(target, int32_t(py), x0, x1, *background);
  }

  const int64_t left = int64_t(x) + g->left;
  const int64_t top = int64_t(y) + font->metrics.ascent - g->top;
  const int64_t colStart = std::max<int64_t>(0, -left);
  const int64_t colEnd = std::min<int64_t>(g->width, int64_t(target.width) - left);
  const uint8_t b = static_cast<uint8_t>(colour), gr = static_cast<uint8_t>(colour >> 8),
                r = static_cast<uint8_t>(colour >> 16);
  for (int32_t row = 0; row < g->rows && colStart < colEnd; ++row) {
    const int64_t py = top + row;
    if (py < 0 || py >= target.height) continue;
    const uint8_t* bits = &g->bits[static_cast<size_t>(row) * g->pitch];
    uint8_t* line = target.pixels + static_cast<ptrdiff_t>(py) * target.pitch;
    for (int64_t col = colStart; col < colEnd; ++col) {
      const uint8_t byte = bits[col >> 3];
      if (byte == 0) {
        col |= 7;  // the rest of an empty byte
        continue;
      }
      if (!(byte & (0x80 >> (col & 7)))) continue;
      uint8_t* p = line + (left + col) * 4;
      p[0] = b, p[1] = gr, p[2] = r, p[3] = 0;
    }
  }
  return g->advance;
}
