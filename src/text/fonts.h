// Font slots and size rows turned into font pairs (normal and double height) on installed faces.
//
// The settings tables are filled by the font settings command; a rebuild enumerates the
// acceptable faces, picks one per slot and size row (own patterns first, then the slot's
// fallbacks) and sizes both fonts of the pair with the measuring loop.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "host/fonts.h"

enum : int32_t {
  FONT_SLOTS = 16,
  FONT_SIZES = 32,
  FONT_PATTERNS = 16,
  FONT_PATTERN_BYTES = 128,
  FONT_FALLBACKS = 16,
  FONT_FACE_BYTES = 32,
};

// The face description a font is asked for by; the enumeration gives one per face.
struct LogFontA {
  int32_t height;
  int32_t width;
  int32_t escapement;
  int32_t orientation;
  int32_t weight;
  uint8_t italic;
  uint8_t underline;
  uint8_t strikeOut;
  uint8_t charSet;
  uint8_t outPrecision;
  uint8_t clipPrecision;
  uint8_t quality;
  uint8_t pitchAndFamily;
  char faceName[FONT_FACE_BYTES];
};
static_assert(sizeof(LogFontA) == 60);

struct FontRequest {
  LogFontA logFont;
  int32_t wantedWidth;
  int32_t wantedHeight;
};

struct FontCreateRow {
  int32_t height;
  int32_t width;
  int32_t weight[FONT_SLOTS];
};
static_assert(sizeof(FontCreateRow) == 72);

struct FontFaceEntry {
  LogFontA logFont;
  HostFontFace host;     // where the face's file is, for creating fonts on it
  bool standIn = false;  // an installed face under the name of a Windows face that is not
};

struct FontPair {
  HostFontHandle normal;
  HostFontHandle doubleHeight;
};

// Where the rebuild takes the installed faces from; tests put a list of their own in.
using FontFaceSource = std::vector<HostFontFace> (*)();

struct FontState {
  // Settings.
  int32_t FontSlotEnable[FONT_SLOTS]{};
  uint32_t FontSlotOptions[FONT_SLOTS]{};
  char FontIncludePatterns[FONT_SLOTS][FONT_PATTERNS][FONT_PATTERN_BYTES]{};
  char FontExcludePatterns[FONT_SLOTS][FONT_PATTERNS][FONT_PATTERN_BYTES]{};
  int32_t FontFallbackLists[FONT_SLOTS][FONT_FALLBACKS]{};
  FontCreateRow FontCreateRows[FONT_SIZES]{};
  int32_t PictGlyphSurface = 0;
  char PictGlyphFile[260]{};
  // Results.
  std::vector<FontFaceEntry> FaceList;
  int32_t ChosenFace[FONT_SLOTS][FONT_SIZES];
  int32_t FallbackUsed[FONT_SLOTS][FONT_SIZES];
  FontPair FontPairTable[FONT_SLOTS][FONT_SIZES];
  FontFaceSource FaceSource = HOSTenumFontFaces;

  FontState();
  void reset();
};
extern FontState Fonts;

void FNTrebuildAll();
void FNTdeleteAll();
// Returns the number of acceptable faces listed. The fixed-pitch Windows Japanese faces that
// are not installed follow the installed ones, each under its own name on the first installed
// face of its kind (gothic or mincho), so that scripts naming them find a face.
int32_t FNTenumFaces();
void FNTfreeFaces();
// The FaceList index chosen for the slot's own patterns at that size row, the request filled
// for it; -1 for none (also for a slot or row out of range).
int32_t FNTchooseFace(FontRequest& request, int32_t slot, int32_t sizeRow);
void FNTmakeLogFont(FontRequest& request, int32_t slot, int32_t sizeRow, int32_t face);
void FNTcreatePair(const FontRequest& request, int32_t slot, int32_t sizeRow);
// 1 when the pattern occurs in the name byte for byte; an empty name or pattern gives 0.
int32_t FNTcontains(std::string_view name, std::string_view pattern);
void FNTloadGlyphSurface();
void FNTfreeGlyphSurface();

// The normal or double-height font of a pair; null for none or a slot or size out of range.
const HostFont* FNTfont(int32_t slot, int32_t sizeRow, bool doubleHeight);
