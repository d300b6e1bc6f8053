// The font settings command and the picture-glyph tables it fills.
#include "text/font_ctrl.h"

#include <algorithm>
#include <cstring>

#include "script/operands.h"
#include "text/fonts.h"
#include "text/msg_window.h"

GlyphState Glyphs;

GlyphState::GlyphState() { std::memset(GlyphMap, 0xFF, sizeof GlyphMap); }

namespace {

constexpr int32_t kTextBytes = 1024;

bool inRange(int32_t v, int32_t count) { return v >= 0 && v < count; }

// The arithmetic font-number map; a zero divisor or modulus leaves that entry alone.
void mapArithmetic(const int32_t (&a)[10]) {
  const int32_t n = a[0], count = a[1];
  // Entries below 0 are skipped without walking them one by one.
  for (int64_t i = std::max<int64_t>(0, -int64_t(n)); i < count; ++i) {
    const int64_t entry = int64_t(n) + i;
    if (entry >= FONT_NUMBERS) break;
    if (a[4] == 0 || a[5] == 0 || a[8] == 0 || a[9] == 0) continue;
    const int64_t slot = ((int64_t(a[2]) + int64_t(i) * a[3]) / a[4]) % a[5];
    const int64_t size = ((int64_t(a[6]) + int64_t(i) * a[7]) / a[8]) % a[9];
    Text.FontNumberMap[entry] = {static_cast<int32_t>(slot), static_cast<int32_t>(size)};
  }
}

void storePatterns(ArgCursor* cursor, char (&patterns)[FONT_PATTERNS][FONT_PATTERN_BYTES]) {
  std::memset(patterns, 0, sizeof patterns);
  for (int32_t i = 0; i < FONT_PATTERNS && cursor->next < cursor->count; ++i) {
    char text[kTextBytes] = {};
    SCRargString(cursor, text, sizeof text);
    if (!text[0]) break;
    // A pattern longer than its field is cut, keeping the terminator.
    std::memcpy(patterns[i], text, strnlen(text, FONT_PATTERN_BYTES - 1));
  }
}

}  // namespace

void TXTcmdFontCtrl(ArgCursor* cursor) {
  int32_t unused = 0, sub = -1;
  SCRargInt(SCRargInt(cursor, &unused), &sub);
  if (TXTreplaying()) return;
  switch (sub) {
    case 0:
      FNTrebuildAll();
      return;
    case 256:
      std::memset(Fonts.FontIncludePatterns, 0, sizeof Fonts.FontIncludePatterns);
      std::memset(Fonts.FontExcludePatterns, 0, sizeof Fonts.FontExcludePatterns);
      std::memset(Fonts.FontSlotOptions, 0, sizeof Fonts.FontSlotOptions);
      std::memset(Fonts.FontCreateRows, 0, sizeof Fonts.FontCreateRows);
      for (auto& list : Fonts.FontFallbackLists) std::fill(std::begin(list), std::end(list), -1);
      for (FontNumberEntry& e : Text.FontNumberMap) e = {-1, -1};
      return;
    case 273: {
      int32_t slot = -1, value = 0;
      SCRargInt(SCRargInt(cursor, &slot), &value);
      if (inRange(slot, FONT_SLOTS)) Fonts.FontSlotEnable[slot] = value;
      return;
    }
    case 274:
    case 275: {
      int32_t slot = -1;
      SCRargInt(cursor, &slot);
      if (!inRange(slot, FONT_SLOTS)) return;
      storePatterns(cursor, sub == 274 ? Fonts.FontIncludePatterns[slot] : Fonts.FontExcludePatterns[slot]);
      return;
    }
    case 276: {
      int32_t slot = -1, value = 0;
      SCRargInt(SCRargInt(cursor, &slot), &value);
      if (inRange(slot, FONT_SLOTS)) Fonts.FontSlotOptions[slot] = static_cast<uint32_t>(value);
      return;
    }
    case 277: {
      int32_t slot = -1, list[FONT_FALLBACKS];
      std::fill(std::begin(list), std::end(list), -1);
      SCRargInt(cursor, &slot);
      for (int32_t& v : list) SCRargInt(cursor, &v);
      if (inRange(slot, FONT_SLOTS)) std::copy(std::begin(list), std::end(list), Fonts.FontFallbackLists[slot]);
      return;
    }
    case 289: {
      int32_t row = -1, values[18] = {};
      SCRargInt(cursor, &row);
      for (int32_t& v : values) SCRargInt(cursor, &v);
      if (!inRange(row, FONT_SIZES)) return;
      FontCreateRow& r = Fonts.FontCreateRows[row];
      r.height = values[0];
      r.width = values[1];
      std::copy(values + 2, values + 18, r.weight);
      return;
    }
    case 305: {
      int32_t n = -1, slot = -1, size = -1;
      SCRargInt(SCRargInt(SCRargInt(cursor, &n), &slot), &size);
      if (inRange(n, FONT_NUMBERS)) Text.FontNumberMap[n] = {slot, size};
      return;
    }
    case 306: {
      int32_t n = -1, count = 0;
      SCRargInt(SCRargInt(cursor, &n), &count);
      for (int64_t i = 0; i < count; ++i) {
        const int64_t entry = int64_t(n) + i;
        if (entry >= FONT_NUMBERS) break;
        // Without operands left, entries below 0 have nothing to consume: go to entry 0.
        if (entry < 0 && cursor->next >= cursor->count) {
          i = -int64_t(n) - 1;
          continue;
        }
        int32_t slot = -1, size = -1;
        SCRargInt(SCRargInt(cursor, &slot), &size);
        if (entry >= 0) Text.FontNumberMap[entry] = {slot, size};
      }
      return;
    }
    case 307: {
      int32_t a[10] = {};
      for (int32_t& v : a) SCRargInt(cursor, &v);
      mapArithmetic(a);
      return;
    }
    case 512: {
      int32_t surface = 0;
      char file[kTextBytes] = {};
      SCRargString(SCRargInt(cursor, &surface), file, sizeof file);
      FNTfreeGlyphSurface();
      Fonts.PictGlyphSurface = surface;
      std::memset(Fonts.PictGlyphFile, 0, sizeof Fonts.PictGlyphFile);
      std::memcpy(Fonts.PictGlyphFile, file, strnlen(file, sizeof Fonts.PictGlyphFile - 1));
      FNTloadGlyphSurface();
      std::memset(Glyphs.GlyphRects, 0, sizeof Glyphs.GlyphRects);
      std::memset(Glyphs.PictGlyphTable, 0, sizeof Glyphs.PictGlyphTable);
      std::memset(Glyphs.GlyphMap, 0xFF, sizeof Glyphs.GlyphMap);
      return;
    }
    case 528: {
      int32_t v[9] = {-1};
      for (int32_t& x : v) SCRargInt(cursor, &x);
      if (!inRange(v[0], GLYPH_RECORDS)) return;
      Glyphs.GlyphRects[v[0]][(v[1] != 0) * 2 + (v[2] != 0)] = {v[3], v[4], v[5], v[6], v[7], v[8]};
      return;
    }
    case 544: {
      int32_t glyph = -1, flags = 0, advance = 0;
      char key[kTextBytes] = {};
      SCRargInt(SCRargInt(SCRargString(SCRargInt(cursor, &glyph), key, sizeof key), &flags), &advance);
      if (!inRange(glyph, PICT_GLYPHS)) return;
      Glyphs.PictGlyphTable[glyph] = {key[0], static_cast<uint32_t>(flags), advance};
      return;
    }
    case 545: {
      int32_t glyph = -1, size = -1, slot = -1, record = -1;
      SCRargInt(SCRargInt(SCRargInt(SCRargInt(cursor, &glyph), &size), &slot), &record);
      if (!inRange(glyph, PICT_GLYPHS) || !inRange(size, FONT_SIZES)) return;
      // A record the rectangles do not hold means no image.
      const int16_t r = inRange(record, GLYPH_RECORDS) ? static_cast<int16_t>(record) : -1;
      if (inRange(slot, FONT_SLOTS))
        Glyphs.GlyphMap[glyph][size][slot] = r;
      else
        std::fill(std::begin(Glyphs.GlyphMap[glyph][size]), std::end(Glyphs.GlyphMap[glyph][size]), r);
      return;
    }
    case 767:
      FNTfreeGlyphSurface();
      return;
    case 65535:
      FNTdeleteAll();
      return;
    default:
      return;
  }
}
