// The font settings command and the picture-glyph tables it fills.
#pragma once
#include <cstdint>

#include "platform/display/surface.h"

struct ArgCursor;

enum : int32_t { PICT_GLYPHS = 64, GLYPH_RECORDS = 256 };
inline constexpr uint32_t PICT_GLYPH_COLORKEY = 0xFF00FF00u;

enum : uint32_t { GLYPH_OWN_COLOURS = 0x1, GLYPH_OWN_COLOURS_OUTLINE = 0x10000 };

struct PictGlyph {
  char key;  // the byte after "#"; 0 = empty entry
  uint32_t flags;
  int32_t advance;  // half-width units
};

struct GlyphState {
  PictGlyph PictGlyphTable[PICT_GLYPHS]{};
  // Normal, normal outline pass, double size, double size outline pass.
  PatternRect GlyphRects[GLYPH_RECORDS][4]{};
  int16_t GlyphMap[PICT_GLYPHS][32][16];
  GlyphState();
  void reset() { *this = GlyphState{}; }
};
extern GlyphState Glyphs;

void TXTcmdFontCtrl(ArgCursor* cursor);
