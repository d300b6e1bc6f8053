// The font settings command and the picture-glyph tables it fills.
#include "text/font_ctrl.h"

#include <algorithm>
#include <cstring>

#include "script/command_api.h"
#include "text/fonts.h"
#include "text/msg_window.h"

// Carries out the font settings command: its second operand selects a sub-command, which reads its
// own operands and fills a font table, a font-number map or a picture-glyph table. Slots, rows,
// numbers and records come from scripts, so each is checked against its table's size before it is
// used as an index. Results are spread over three shared objects, Fonts, Text and Glyphs. Loading
// a glyph surface also wipes the picture-glyph tables, so rectangles, glyphs and maps have to be
// set after it.
GlyphState Glyphs;

// Filling with 0xFF bytes makes every entry -1, which means no image; zero would name record 0.
GlyphState::GlyphState() { std::memset(GlyphMap, 0xFF, sizeof GlyphMap); }

namespace {

constexpr int32_t kTextBytes = 1024;

// FontCtrl's sub-commands, its second operand.
enum FontCtrlSub : int32_t {
  FONTCTRL_REBUILD = 0,
  FONTCTRL_CLEAR_TABLES = 256,
  FONTCTRL_SLOT_ENABLE = 273,
  FONTCTRL_INCLUDE_PATTERNS = 274,
  FONTCTRL_EXCLUDE_PATTERNS = 275,
  FONTCTRL_SLOT_OPTIONS = 276,
  FONTCTRL_FALLBACKS = 277,
  FONTCTRL_CREATE_ROW = 289,
  FONTCTRL_MAP_NUMBER = 305,
  FONTCTRL_MAP_RUN = 306,
  FONTCTRL_MAP_ARITHMETIC = 307,
  FONTCTRL_GLYPH_SURFACE = 512,
  FONTCTRL_GLYPH_RECT = 528,
  FONTCTRL_PICT_GLYPH = 544,
  FONTCTRL_GLYPH_MAP = 545,
  FONTCTRL_FREE_GLYPH_SURFACE = 767,
  FONTCTRL_DELETE_ALL = 65535,
};

// Font numbers first to first + count - 1 get slot (slotBase + i x slotStep) / slotDiv % slotMod
// and size likewise.
struct ArithmeticMap {
  int32_t first = 0, count = 0;
  int32_t slotBase = 0, slotStep = 0, slotDiv = 0, slotMod = 0;
  int32_t sizeBase = 0, sizeStep = 0, sizeDiv = 0, sizeMod = 0;
};

bool inRange(int32_t v, int32_t count) { return v >= 0 && v < count; }

// The arithmetic font-number map; a zero divisor or modulus leaves that entry alone.
void mapArithmetic(const ArithmeticMap& a) {
  const int32_t n = a.first, count = a.count;
  // Entries below 0 are skipped without walking them one by one.
  for (int64_t i = std::max<int64_t>(0, -int64_t(n)); i < count; ++i) {
    // Entries skipped below 0 still count in i: with first -3 the loop starts at i 3, so entry 0
    // gets the value for i 3.
    const int64_t entry = int64_t(n) + i;
    if (entry >= FONT_NUMBERS) break;
    if (a.slotDiv == 0 || a.slotMod == 0 || a.sizeDiv == 0 || a.sizeMod == 0) continue;
    // With base 4, step 1, divisor 2 and modulus 3, the first three entries get slots 2, 2 and 0.
    // The 64-bit product keeps large steps from overflowing.
    const int64_t slot = ((int64_t(a.slotBase) + int64_t(i) * a.slotStep) / a.slotDiv) % a.slotMod;
    const int64_t size = ((int64_t(a.sizeBase) + int64_t(i) * a.sizeStep) / a.sizeDiv) % a.sizeMod;
    Text.FontNumberMap[entry] = {static_cast<int32_t>(slot), static_cast<int32_t>(size)};
  }
}

void storePatterns(ArgCursor* cursor, char (&patterns)[FONT_PATTERNS][FONT_PATTERN_BYTES]) {
  // The old list is wiped first, so a shorter new list leaves nothing of it behind.
  std::memset(patterns, 0, sizeof patterns);
  for (int32_t i = 0; i < FONT_PATTERNS && SCRargsLeft(cursor) > 0; ++i) {
    char text[kTextBytes] = {};
    SCRreadArgs(cursor, SCRtext(text));
    // An empty pattern ends the list, even if operands remain.
    if (!text[0]) break;
    // A pattern longer than its field is cut, keeping the terminator.
    std::memcpy(patterns[i], text, strnlen(text, FONT_PATTERN_BYTES - 1));
  }
}

}  // namespace

void TXTcmdFontCtrl(ArgCursor* cursor) {
  int32_t sub = -1;
  SCRreadArgs(cursor, SCRskip, sub);
  // In replay the command changes nothing, so going back over old text leaves the font tables as
  // they are.
  if (TXTreplaying()) return;
  switch (sub) {
    case FONTCTRL_REBUILD:
      FNTrebuildAll();
      return;
    case FONTCTRL_CLEAR_TABLES:
      std::memset(Fonts.FontIncludePatterns, 0, sizeof Fonts.FontIncludePatterns);
      std::memset(Fonts.FontExcludePatterns, 0, sizeof Fonts.FontExcludePatterns);
      std::memset(Fonts.FontSlotOptions, 0, sizeof Fonts.FontSlotOptions);
      std::memset(Fonts.FontCreateRows, 0, sizeof Fonts.FontCreateRows);
      // Fallbacks and font numbers are cleared to -1 rather than 0, because 0 is a valid index.
      // Slot enables and the picture-glyph tables are not part of this reset.
      for (auto& list : Fonts.FontFallbackLists) std::fill(std::begin(list), std::end(list), -1);
      for (FontNumberEntry& e : Text.FontNumberMap) e = {-1, -1};
      return;
    case FONTCTRL_SLOT_ENABLE: {
      int32_t slot = -1, value = 0;
      SCRreadArgs(cursor, slot, value);
      if (inRange(slot, FONT_SLOTS)) Fonts.FontSlotEnable[slot] = value;
      return;
    }
    case FONTCTRL_INCLUDE_PATTERNS:
    case FONTCTRL_EXCLUDE_PATTERNS: {
      int32_t slot = -1;
      SCRreadArgs(cursor, slot);
      if (!inRange(slot, FONT_SLOTS)) return;
      storePatterns(cursor, sub == FONTCTRL_INCLUDE_PATTERNS ? Fonts.FontIncludePatterns[slot]
                                                             : Fonts.FontExcludePatterns[slot]);
      return;
    }
    case FONTCTRL_SLOT_OPTIONS: {
      int32_t slot = -1, value = 0;
      SCRreadArgs(cursor, slot, value);
      if (inRange(slot, FONT_SLOTS)) Fonts.FontSlotOptions[slot] = static_cast<uint32_t>(value);
      return;
    }
    case FONTCTRL_FALLBACKS: {
      int32_t slot = -1, list[FONT_FALLBACKS];
      // Entries for which no operand is read stay -1, so the stored list has no leftovers from the
      // earlier one.
      std::fill(std::begin(list), std::end(list), -1);
      SCRreadArgs(cursor, slot);
      for (int32_t& v : list) SCRreadArg(cursor, v);
      if (inRange(slot, FONT_SLOTS)) std::copy(std::begin(list), std::end(list), Fonts.FontFallbackLists[slot]);
      return;
    }
    case FONTCTRL_CREATE_ROW: {
      int32_t row = -1;
      // The row is built in a local and stored whole, so a bad row number leaves the table
      // unchanged.
      FontCreateRow created{};
      SCRreadArgs(cursor, row, created.height, created.width);
      for (int32_t& v : created.weight) SCRreadArg(cursor, v);
      if (!inRange(row, FONT_SIZES)) return;
      Fonts.FontCreateRows[row] = created;
      return;
    }
    case FONTCTRL_MAP_NUMBER: {
      int32_t n = -1, slot = -1, size = -1;
      SCRreadArgs(cursor, n, slot, size);
      if (inRange(n, FONT_NUMBERS)) Text.FontNumberMap[n] = {slot, size};
      return;
    }
    case FONTCTRL_MAP_RUN: {
      int32_t n = -1, count = 0;
      SCRreadArgs(cursor, n, count);
      for (int64_t i = 0; i < count; ++i) {
        const int64_t entry = int64_t(n) + i;
        if (entry >= FONT_NUMBERS) break;
        // Without operands left, entries below 0 have nothing to consume: go to entry 0.
        if (entry < 0 && SCRargsLeft(cursor) == 0) {
          // The loop's ++i completes the jump: with n -5, i becomes 4, then 5, and entry is 0.
          i = -int64_t(n) - 1;
          continue;
        }
        // Reset on every round, so an entry without operands is mapped to -1, -1 and does not
        // repeat the previous pair.
        int32_t slot = -1, size = -1;
        SCRreadArgs(cursor, slot, size);
        // Entries below 0 still use up their pair, which keeps later pairs lined up with their
        // numbers.
        if (entry >= 0) Text.FontNumberMap[entry] = {slot, size};
      }
      return;
    }
    case FONTCTRL_MAP_ARITHMETIC: {
      ArithmeticMap a;
      SCRreadArgs(cursor, a.first, a.count, a.slotBase, a.slotStep, a.slotDiv, a.slotMod, a.sizeBase,
                  a.sizeStep, a.sizeDiv, a.sizeMod);
      mapArithmetic(a);
      return;
    }
    case FONTCTRL_GLYPH_SURFACE: {
      int32_t surface = 0;
      char file[kTextBytes] = {};
      SCRreadArgs(cursor, surface, SCRtext(file));
      // The free call takes no argument, so it has to run while the old surface number is still
      // stored.
      FNTfreeGlyphSurface();
      Fonts.PictGlyphSurface = surface;
      std::memset(Fonts.PictGlyphFile, 0, sizeof Fonts.PictGlyphFile);
      std::memcpy(Fonts.PictGlyphFile, file, strnlen(file, sizeof Fonts.PictGlyphFile - 1));
      FNTloadGlyphSurface();
      // Rectangles, glyphs and maps belong to the previous picture and are emptied along with it.
      std::memset(Glyphs.GlyphRects, 0, sizeof Glyphs.GlyphRects);
      std::memset(Glyphs.PictGlyphTable, 0, sizeof Glyphs.PictGlyphTable);
      std::memset(Glyphs.GlyphMap, 0xFF, sizeof Glyphs.GlyphMap);
      return;
    }
    case FONTCTRL_GLYPH_RECT: {
      int32_t record = -1, doubled = 0, outline = 0;
      PatternRect r;
      SCRreadArgs(cursor, record, doubled, outline, r.x, r.y, r.width, r.height, r.hotX, r.hotY);
      if (!inRange(record, GLYPH_RECORDS)) return;
      // The two flags pick one of four variants: plain 0, outline 1, doubled 2, both 3. Any
      // nonzero flag counts as 1.
      Glyphs.GlyphRects[record][(doubled != 0) * 2 + (outline != 0)] = r;
      return;
    }
    case FONTCTRL_PICT_GLYPH: {
      int32_t glyph = -1, flags = 0, advance = 0;
      char key[kTextBytes] = {};
      SCRreadArgs(cursor, glyph, SCRtext(key), flags, advance);
      if (!inRange(glyph, PICT_GLYPHS)) return;
      // Only the first byte of the key is kept; an empty key stores 0.
      Glyphs.PictGlyphTable[glyph] = {key[0], static_cast<uint32_t>(flags), advance};
      return;
    }
    case FONTCTRL_GLYPH_MAP: {
      int32_t glyph = -1, size = -1, slot = -1, record = -1;
      SCRreadArgs(cursor, glyph, size, slot, record);
      if (!inRange(glyph, PICT_GLYPHS) || !inRange(size, FONT_SIZES)) return;
      // A record the rectangles do not hold means no image.
      const int16_t r = inRange(record, GLYPH_RECORDS) ? static_cast<int16_t>(record) : -1;
      // A slot outside the range, such as the default -1, sets the record for every slot of that
      // glyph and size.
      if (inRange(slot, FONT_SLOTS))
        Glyphs.GlyphMap[glyph][size][slot] = r;
      else
        std::fill(std::begin(Glyphs.GlyphMap[glyph][size]), std::end(Glyphs.GlyphMap[glyph][size]), r);
      return;
    }
    case FONTCTRL_FREE_GLYPH_SURFACE:
      FNTfreeGlyphSurface();
      return;
    case FONTCTRL_DELETE_ALL:
      FNTdeleteAll();
      return;
    default:
      return;
  }
}
