// Conversions between Shift-JIS (code page 932), UTF-16 and UTF-8, and the lead-byte test.
//
// Script and data text stays Shift-JIS; these run only where text crosses the host boundary
// or where a wide twin of an operation is used. Unconvertible characters become "?".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

inline bool HOSTisLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

std::u16string HOSTsjisToUtf16(std::string_view sjis);
std::string HOSTutf16ToSjis(std::u16string_view wide);
std::string HOSTutf8ToUtf16Bytes(std::string_view utf8);
std::u16string HOSTutf8ToUtf16(std::string_view utf8);
std::string HOSTutf16ToUtf8(std::u16string_view wide);
std::string HOSTsjisToUtf8(std::string_view sjis);
std::string HOSTutf8ToSjis(std::string_view utf8);

// Cut a path to a fixed buffer's length on a character boundary: at most maxBytes bytes
// without splitting a double-byte character, or at most maxUnits units without splitting
// a surrogate pair.
void HOSTcutSjis(std::string& sjis, size_t maxBytes);
void HOSTcutUtf16(std::u16string& wide, size_t maxUnits);
// Copies text, up to its first NUL, into a fixed field of capacity bytes: cut as HOSTcutSjis
// cuts it to capacity - 1 bytes, the rest of the field zeroed.
void HOSTcopySjisField(char* field, size_t capacity, std::string_view text);
