// String routines of the text boxes and name drawing over Shift-JIS and UTF-16 text.
#include "text/text_input.h"

#include <algorithm>

#include "host/codepage.h"

namespace {

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

int32_t unitWidth(char16_t u) { return u < 0x100 || (u >= 0xFF61 && u <= 0xFF9F) ? 1 : 2; }

// The unit at byte offset i, 0 past the last whole unit.
char16_t unitAt(std::string_view text, int64_t i) {
  if (i < 0 || i + 2 > static_cast<int64_t>(text.size())) return 0;
  return static_cast<char16_t>(static_cast<uint8_t>(text[i]) | (static_cast<uint8_t>(text[i + 1]) << 8));
}

// Texts longer than an int32 offset can reach are not texts of a text box.
std::string_view bounded(std::string_view text) {
  return text.substr(0, std::min<size_t>(text.size(), INT32_MAX - 8));
}

// The source as the fixed working buffer holds it: up to its terminator and within the buffer.
std::u16string wideSource(std::string_view source) {
  std::u16string units;
  for (size_t i = 0; i + 1 < source.size() && units.size() < IME_TEXT_UNITS - 1; i += 2) {
    const char16_t u = unitAt(source, static_cast<int64_t>(i));
    if (u == 0) break;
    units.push_back(u);
  }
  // The buffer's edge must not leave half a pair.
  if (!units.empty() && isHigh(units.back()) && units.size() == IME_TEXT_UNITS - 1) units.pop_back();
  return units;
}

size_t ansiCharLength(std::string_view text, size_t i) {
  return HOSTisLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

std::string_view ansiSource(std::string_view source) {
  source = source.substr(0, std::min(source.find('\0'), source.size()));
  if (source.size() <= IME_TEXT_BYTES - 1) return source;
  // The buffer's edge must not leave half a double-byte character.
  size_t end = 0;
  while (end < source.size()) {
    const size_t n = ansiCharLength(source, end);
    if (end + n > IME_TEXT_BYTES - 1) break;
    end += n;
  }
  return source.substr(0, end);
}

std::u16string escapeWide(std::u16string_view src) {
  std::u16string out;
  for (size_t i = 0; i < src.size();) {
    const size_t n = isHigh(src[i]) && i + 1 < src.size() ? 2 : 1;
    const bool escape = src[i] == u'#' || src[i] == u'\\';
    if (out.size() + n + (escape ? 1 : 0) > IME_TEXT_UNITS - 1) break;
    if (escape) out.push_back(u'\\');
    out.append(src.substr(i, n));
    i += n;
  }
  return out;
}

std::string escapeAnsi(std::string_view src) {
  std::string out;
  for (size_t i = 0; i < src.size();) {
    // A trail byte equal to "\" belongs to its character and is never escaped.
    const size_t n = ansiCharLength(src, i);
    const bool escape = src[i] == '#' || src[i] == '\\';
    if (out.size() + n + (escape ? 1 : 0) > IME_TEXT_BYTES - 1) break;
    if (escape) out.push_back('\\');
    out.append(src.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

// clang-format off
const uint8_t CharClassTable[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x00
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 0x10
    4, 3, 3, 3, 3, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,  // 0x20
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 3, 3, 3, 3, 3, 3,  // 0x30
    3, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,  // 0x40
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 3, 2, 3, 3, 4,  // 0x50
    3, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,  // 0x60
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 3, 3, 3, 3, 0,  // 0x70
    0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x80
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0x90
    0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,  // 0xA0
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,  // 0xB0
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,  // 0xC0
    5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5,  // 0xD0
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // 0xE0
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0,  // 0xF0
};
// clang-format on

std::string IMEwideBytes(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char16_t u : text) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return out;
}

std::u16string IMEwideText(std::string_view bytes) {
  std::u16string out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) out.push_back(unitAt(bytes, int64_t(i)));
  return out;
}

int32_t IMEnextChar(int32_t& length, int32_t& width, bool wide, std::string_view text, int32_t position) {
  text = bounded(text);
  length = 0;
  width = 0;
  const auto size = static_cast<int64_t>(text.size());
  if (position < 0 || position >= size) return position;
  if (wide) {
    const char16_t u = unitAt(text, position);
    if (u == 0) return position;
    if (isHigh(u) && isLow(unitAt(text, int64_t(position) + 2))) {
      length = 4;
      width = 2;
    } else {
      length = 2;
      width = unitWidth(u);
    }
    return position + length;
  }
  const auto b = static_cast<uint8_t>(text[position]);
  if (b == 0) return position;
  // A lead byte just before the end stands alone, so no step passes the terminator.
  const bool pair = HOSTisLeadByte(b) && position + 1 < size && text[position + 1] != '\0';
  length = width = pair ? 2 : 1;
  return position + length;
}

int32_t IMEprevChar(int32_t& length, int32_t& width, bool wide, std::string_view text, int32_t position) {
  text = bounded(text);
  length = 0;
  width = 0;
  if (position <= 0) return position;
  position = static_cast<int32_t>(std::min<int64_t>(position, static_cast<int64_t>(text.size())));
  if (wide) {
    if (position < 2) return position;
    const char16_t u = unitAt(text, int64_t(position) - 2);
    if (isLow(u) && position >= 4 && isHigh(unitAt(text, int64_t(position) - 4))) {
      length = 4;
      width = 2;
    } else {
      length = 2;
      width = unitWidth(u);
    }
    return position - length;
  }
  // Shift-JIS cannot be read backwards: a byte may be a trail or a lead.
  int32_t start = -1, lastLength = 0, lastWidth = 0;
  for (int32_t p = 0; p < position;) {
    int32_t n = 0, w = 0;
    const int32_t next = IMEnextChar(n, w, false, text, p);
    if (n == 0) break;
    start = p;
    lastLength = n;
    lastWidth = w;
    p = next;
  }
  if (start < 0) return position;
  length = lastLength;
  width = lastWidth;
  return start;
}

void IMEposToLineCol(int32_t& column, int32_t& line, int32_t& atEnd, int32_t limit, int32_t wrapWidth,
                     bool wide, std::string_view text, int32_t position) {
  column = 0;
  line = 0;
  atEnd = 0;
  int32_t i = 0, length = 0, width = 0;
  for (;;) {
    IMEnextChar(length, width, wide, text, i);
    if (i < limit && column + width > wrapWidth) {
      column = 0;
      ++line;
    }
    if (i >= position || length == 0) break;
    column += width;
    i += length;
  }
  // A caret after a full line goes to the start of the next.
  if (i < limit && column >= wrapWidth) {
    column = 0;
    ++line;
  }
  atEnd = i > 0 && length == 0 ? 1 : 0;
}

void IMElineColToPos(int32_t& position, int32_t& atEnd, int32_t limit, int32_t wrapWidth, bool wide,
                     std::string_view text, int32_t column, int32_t line) {
  int32_t i = 0, col = 0, ln = 0, length = 0, width = 0;
  for (;;) {
    IMEnextChar(length, width, wide, text, i);
    if (i < limit && col + width > wrapWidth) {
      col = 0;
      ++ln;
    }
    if (ln > line || (ln == line && col >= column) || length == 0) break;
    i += length;
    col += width;
  }
  position = i;
  atEnd = i > 0 && length == 0 ? 1 : 0;
}

int32_t IMEfilterChars(std::string& destination, bool wide, std::string_view source) {
  if (wide) {
    const std::u16string src = wideSource(source);
    std::u16string out;
    for (size_t i = 0; i < src.size(); ++i) {
      const char16_t u = src[i];
      if (u >= 0x100) {
        out.push_back(u);
        if (isHigh(u) && i + 1 < src.size()) out.push_back(src[++i]);
        continue;
      }
      const uint8_t c = CharClassTable[u];
      if (c == 0 || c == 1 || c == 5) continue;
      out.push_back(u);
    }
    destination = IMEwideBytes(out);
    return static_cast<int32_t>(destination.size());
  }
  const std::string_view src = ansiSource(source);
  std::string out;
  for (size_t i = 0; i < src.size(); ++i) {
    const uint8_t c = CharClassTable[static_cast<uint8_t>(src[i])];
    if (c == 0) continue;
    if (c == 1) {
      // A lead byte cut off from its trail byte is no character: dropped.
      if (i + 1 < src.size()) out.append(src.substr(i++, 2));
      continue;
    }
    out.push_back(src[i]);
  }
  destination = std::move(out);
  return static_cast<int32_t>(destination.size());
}

int32_t IMEescapeText(std::string& destination, bool wide, std::string_view source) {
  destination = wide ? IMEwideBytes(escapeWide(wideSource(source))) : escapeAnsi(ansiSource(source));
  return static_cast<int32_t>(destination.size());
}

void IMEescapeAnsi(std::string& destination, bool wide, std::string_view source) {
  const std::string_view src = ansiSource(source);
  if (!wide) {
    destination = escapeAnsi(src);
    return;
  }
  std::u16string units = HOSTsjisToUtf16(src);
  HOSTcutUtf16(units, IME_TEXT_UNITS - 1);
  const std::string back = HOSTutf16ToSjis(escapeWide(units));
  // Cut on a character boundary that never parts an escape from its character: a lone "\"
  // at the end would take the terminator as the character it escapes.
  size_t end = 0;
  while (end < back.size()) {
    size_t n = ansiCharLength(back, end);
    if (back[end] == '\\' && end + 1 < back.size()) n = 1 + ansiCharLength(back, end + 1);
    if (end + n > IME_TEXT_BYTES - 1) break;
    end += n;
  }
  destination = back.substr(0, end);
}
