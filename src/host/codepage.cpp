// Conversions between Shift-JIS (code page 932), UTF-16 and UTF-8, and the lead-byte test.
#include "host/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace {

// One conversion through iconv; an invalid or unmappable input unit becomes the
// replacement and the conversion goes on after it, as the system converters do.
enum class Source { Sjis, Utf8, Utf16 };

// The length of the character at p, so that a character that cannot be converted is
// replaced once, not byte by byte.
size_t charLength(Source src, const char* p, size_t left) {
  const auto b = static_cast<uint8_t>(p[0]);
  size_t n = 1;
  switch (src) {
    case Source::Sjis:
      n = HOSTisLeadByte(b) ? 2 : 1;
      break;
    case Source::Utf8:
      // The first byte alone gives the length; a stray continuation byte counts as 1.
      n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      break;
    case Source::Utf16: {
      const auto hi = static_cast<uint8_t>(left > 1 ? p[1] : 0);
      // A high surrogate (0xD8 to 0xDB in the upper byte) takes its partner along, so a pair
      // yields one replacement; a lone low surrogate is skipped as 2 bytes.
      n = hi >= 0xD8 && hi <= 0xDB ? 4 : 2;
      break;
    }
  }
  // Capping at the bytes left keeps the caller's unsigned srcLeft from wrapping on a character cut
  // off at the end.
  return n < left ? n : left;
}

std::string convert(const char* to, const char* from, const char* in, size_t inLen, Source source,
                    std::string_view replacement) {
  std::string out;
  iconv_t cd = iconv_open(to, from);
  // When iconv does not know the conversion, the result is empty, just as for empty input.
  if (cd == reinterpret_cast<iconv_t>(-1)) return out;
  out.resize(inLen * 4 + 16);
  char* src = const_cast<char*>(in);
  size_t srcLeft = inLen;
  char* dst = out.data();
  size_t dstLeft = out.size();
  while (srcLeft > 0) {
    // iconv moves both pointers and lowers both counts even when it stops early, so the next round
    // resumes where this one ended.
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      // The bytes written are counted before the resize, because growing may move the buffer and
      // leave dst pointing at the old one.
      size_t used = out.size() - dstLeft;
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dstLeft = out.size() - used;
      continue;
    }
    // EILSEQ or EINVAL: skip the character and emit the replacement.
    const size_t skip = charLength(source, src, srcLeft);
    src += skip;
    srcLeft -= skip;
    if (dstLeft < replacement.size()) {
      size_t used = out.size() - dstLeft;
      out.resize(out.size() * 2 + replacement.size());
      dst = out.data() + used;
      dstLeft = out.size() - used;
    }
    // The replacement is copied unconverted, so callers must pass it in the target encoding.
    std::memcpy(dst, replacement.data(), replacement.size());
    dst += replacement.size();
    dstLeft -= replacement.size();
  }
  out.resize(out.size() - dstLeft);
  iconv_close(cd);
  return out;
}

std::u16string fromBytes(const std::string& b) {
  // An odd last byte is dropped. The bytes 0x42 0x30 become the unit 0x3042.
  std::u16string w(b.size() / 2, u'\0');
  for (size_t i = 0; i < w.size(); ++i)
    w[i] = static_cast<char16_t>(uint8_t(b[2 * i]) | (uint8_t(b[2 * i + 1]) << 8));
  return w;
}

std::string toBytes(std::u16string_view w) {
  std::string b(w.size() * 2, '\0');
  for (size_t i = 0; i < w.size(); ++i) {
    b[2 * i] = static_cast<char>(w[i] & 0xFF);
    b[2 * i + 1] = static_cast<char>(w[i] >> 8);
  }
  return b;
}

// The length is given explicitly because the second byte is zero and would otherwise end the text
// after one byte.
const std::string_view kQuestionUtf16{"?\0", 2};

}  // namespace


std::u16string HOSTsjisToUtf16(std::string_view sjis) {
  return fromBytes(convert("UTF-16LE", "CP932", sjis.data(), sjis.size(), Source::Sjis, kQuestionUtf16));
}

std::string HOSTutf16ToSjis(std::u16string_view wide) {
  std::string b = toBytes(wide);
  return convert("CP932", "UTF-16LE", b.data(), b.size(), Source::Utf16, "?");
}

std::string HOSTutf8ToUtf16Bytes(std::string_view utf8) {
  return convert("UTF-16LE", "UTF-8", utf8.data(), utf8.size(), Source::Utf8, kQuestionUtf16);
}

std::u16string HOSTutf8ToUtf16(std::string_view utf8) { return fromBytes(HOSTutf8ToUtf16Bytes(utf8)); }

std::string HOSTutf16ToUtf8(std::u16string_view wide) {
  std::string b = toBytes(wide);
  return convert("UTF-8", "UTF-16LE", b.data(), b.size(), Source::Utf16, "?");
}

std::string HOSTsjisToUtf8(std::string_view sjis) {
  return convert("UTF-8", "CP932", sjis.data(), sjis.size(), Source::Sjis, "?");
}

std::string HOSTutf8ToSjis(std::string_view utf8) {
  return convert("CP932", "UTF-8", utf8.data(), utf8.size(), Source::Utf8, "?");
}

void HOSTcutSjis(std::string& s, size_t maxBytes) {
  // Text that already fits is returned untouched, without checking its last character.
  if (s.size() <= maxBytes) return;
  size_t keep = 0;
  for (size_t i = 0; i < s.size();) {
    size_t len = HOSTisLeadByte(uint8_t(s[i])) && i + 1 < s.size() ? 2 : 1;
    // With maxBytes 3 and two double-byte characters, the second would end at 4, so 2 bytes are
    // kept.
    if (i + len > maxBytes) break;
    i += len;
    keep = i;
  }
  s.resize(keep);
}

void HOSTcopySjisField(char* field, size_t capacity, std::string_view text) {
  // Only the part before the first zero byte counts; without one, the whole text is taken.
  std::string cut(text.substr(0, text.find('\0')));
  // One byte is reserved for the terminator, so capacity must be at least 1.
  HOSTcutSjis(cut, capacity - 1);
  // Clearing the whole field supplies the terminator and removes what a longer earlier text left
  // behind.
  std::memset(field, 0, capacity);
  std::memcpy(field, cut.data(), cut.size());
}

void HOSTcutUtf16(std::u16string& w, size_t maxUnits) {
  if (w.size() <= maxUnits) return;
  size_t keep = maxUnits;
  // Reading w[keep] is in range because the text is longer than maxUnits. If the cut would fall
  // between the halves of a surrogate pair, the first half is dropped too.
  if (keep > 0 && w[keep] >= 0xDC00 && w[keep] <= 0xDFFF && w[keep - 1] >= 0xD800 && w[keep - 1] <= 0xDBFF) --keep;
  w.resize(keep);
}
