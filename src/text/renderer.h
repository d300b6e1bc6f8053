// Text renderer: Shift-JIS runs glyph by glyph into the window cell's surface, with outline
// rings, background boxes, emphasis signs and picture glyphs; names with their readings as ruby.
#pragma once
#include <cstdint>

struct Cell;

enum : int32_t { RING_OFFSETS = 80 };

struct RingOffset {
  int32_t dx, dy;
};
extern const RingOffset RingOffsets[RING_OFFSETS];

// One character of a run: bytes consumed, bytes drawn (from drawn), advance in half-width units
// and the picture glyph it is (-1 for text).
struct TextChar {
  int32_t length = 0;
  const char* drawn = nullptr;
  int32_t drawnLength = 0;
  int32_t advance = 0;
  int32_t glyph = -1;
};
// The character at text (empty at the terminator); the picture-glyph lookup uses slot and size.
TextChar TXTnextChar(const char* text, int32_t slot, int32_t size);

// Pixels a character of advance a moves the cursor: ((cellWidth x a + 1) / 2) x s.
int32_t TXTadvancePixels(int32_t cellWidth, int32_t advance, int32_t scale);

void TXTdrawText(const char* text);
// The same for a UTF-16 run. The fonts are reached through code page 932: a character it
// lacks is drawn as its substitute.
void TXTdrawTextW(const char16_t* text);

struct TextMeasure {
  int32_t width = 0;      // scaled pixels
  int32_t bytes = 0;      // byte count
  int32_t lastBytes = 0;  // byte length of the last character
};
// Two-byte characters measure cellWidth x s, one-byte ones ((cellWidth + 1) / 2) x s.
TextMeasure TXTmeasure(const char* text, int32_t cellWidth, int32_t scale);

struct RubyLayout {
  int32_t baseAdvance, baseOffset, rubyAdvance, rubyOffset;
};
RubyLayout TXTrubyLayout(const TextMeasure& base, int32_t cellWidth, const TextMeasure& ruby, int32_t rubyCellWidth,
                         int32_t scale);

// What TXTdrawNameRuby draws: the tag is kept in the window; with NAME_TAG_READING set the
// reading is drawn above the name.
enum : int32_t {
  NAME_TAG_READING = 1,
  NAME_TAG_FACE_PLATE = 1001,
  NAME_TAG_LINE_PLATE = 1002,
  NAME_TAG_HISTORY_PLATE = 1003,
};
// Its flags: the face side (NAME_SIDE), placed and coloured by that side's plate layout
// rather than at the cursor (NAME_AT_PLATE), and the plate's centring or spreading.
enum : uint32_t { NAME_SIDE = 0x1, NAME_AT_PLATE = 0x10, NAME_CENTRED = 1u << 24, NAME_SPREAD = 1u << 25 };
void TXTdrawNameRuby(int32_t tag, int32_t stringIndex, int32_t character, uint32_t flags, int32_t x, int32_t y,
                     int32_t font, int32_t colour, int32_t outlineColour, int32_t keepCursor, int32_t dx, int32_t dy);

// True while the replayed history line is the one IMsgDisp highlights.
bool TXTisReplayTarget();

int32_t TXTfindPictGlyph(const char* text, int32_t slot, int32_t size);
// The same for a UTF-16 text, looked up by its first characters in code page 932.
int32_t TXTfindPictGlyphW(const char16_t* text, int32_t slot, int32_t size);
void TXTdrawPictGlyph(int32_t surface, int32_t x, int32_t y, int32_t glyph, int32_t slot, int32_t size,
                      bool outlinePass, bool doubleSize, uint32_t colour);

// Borrows cell n's table entry for a temporary cell and gives it back unchanged.
class TXTtempCell {
 public:
  explicit TXTtempCell(int32_t n);
  ~TXTtempCell();
  TXTtempCell(const TXTtempCell&) = delete;
  TXTtempCell& operator=(const TXTtempCell&) = delete;
  Cell* get() const { return cell_; }

 private:
  int32_t n_;
  Cell* saved_;
  Cell* cell_;
};
