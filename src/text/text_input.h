// String routines of the text boxes and name drawing: stepping over characters, wrapped line and
// column positions, the filter of refused characters, and escaping "#" and "\".
//
// A text is bytes: Shift-JIS (code page 932), or UTF-16 little-endian units when `wide` is set
// (the engine passes `TextWide`). Positions and limits are byte offsets in both. A text ends at
// its terminator (a zero byte or unit) or at the end of the view, whichever comes first; a
// position outside the text is treated as the end.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// One class per byte value: 0 controls and other non-text bytes, 1 lead bytes, 2 "%" and "\",
// 3 punctuation, 4 space and "_", 5 half-width katakana, 6 letters, 7 digits.
extern const uint8_t CharClassTable[256];

// The fixed working buffers of the filter and the escapers, terminator included.
enum : int32_t { IME_TEXT_BYTES = 1024, IME_TEXT_UNITS = 2048 };

// The character at position: its byte length and width in columns (half-width 1,
// full-width 2); returns position + length. At the end: 0, 0 and position unchanged.
int32_t IMEnextChar(int32_t& length, int32_t& width, bool wide, std::string_view text, int32_t position);
// The character that ends at position; returns position - length (0, 0 at position 0).
int32_t IMEprevChar(int32_t& length, int32_t& width, bool wide, std::string_view text, int32_t position);

// Line and column of a byte offset in text wrapped at wrapWidth columns; no character at or past
// the byte limit starts a new line. atEnd: the offset is the end of a non-empty text.
void IMEposToLineCol(int32_t& column, int32_t& line, int32_t& atEnd, int32_t limit, int32_t wrapWidth,
                     bool wide, std::string_view text, int32_t position);
// The byte offset of the first place at or after a line and column of the wrapped text.
void IMElineColToPos(int32_t& position, int32_t& atEnd, int32_t limit, int32_t wrapWidth, bool wide,
                     std::string_view text, int32_t column, int32_t line);

// Source without the characters a text box refuses; returns the result's byte length.
int32_t IMEfilterChars(std::string& destination, bool wide, std::string_view source);
// Source with a "\" before every character that starts with "#" or "\"; returns the byte length.
// A result that would not fit the working buffer ends at the last character that fits.
int32_t IMEescapeText(std::string& destination, bool wide, std::string_view source);
// The same for a Shift-JIS source and destination in either mode; in wide mode the text is
// escaped in UTF-16 and converted back.
void IMEescapeAnsi(std::string& destination, bool wide, std::string_view source);

// UTF-16 text as the bytes these routines take, and back.
std::string IMEwideBytes(std::u16string_view text);
std::u16string IMEwideText(std::string_view bytes);
