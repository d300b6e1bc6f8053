// The field syntax of the text data files.
#include "platform/files/field_reader.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/codepage.h"
#include "platform/files/paths.h"
#include "platform/files/readers.h"
#include "platform/files/resolve.h"

namespace {

// Walks a bounded text field by field by moving the reader's at towards end, without needing a
// terminator. FLDopen sets the bounds; for a field, a caller skips to it with FLDskipToField,
// reads or passes over it, and lets FLDendField take the comma. The number readers first find
// where a literal stops and move the reader only then, so a stop equal to the start means no
// number. FLDreadDataFile supplies the bytes and leaves the buffer to its caller.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isBreak(char c) { return c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // Above every base in use, so the digit loop stops here.
  return 99;
}

// One character on, a double-byte one whole.
const char* stepChar(const char* at, const char* end) {
  // Needs at below end. A lead byte that is the last byte of the text counts as one, so the step
  // cannot pass end.
  return at + (HOSTisLeadByte(uint8_t(*at)) && at + 1 < end ? 2 : 1);
}

// A field that holds no number: 0, and one character passed over (a comma is left to
// FLDendField, so that it separates as usual).
void passOver(FieldReader& r) {
  if (r.at < r.end && *r.at != ',') r.at = stepChar(r.at, r.end);
}

// The extent of a decimal floating literal at p, or p when there is none.
const char* floatEnd(const char* p, const char* end) {
  const char* q = p;
  while (q < end && isSpace(*q)) ++q;
  if (q < end && (*q == '+' || *q == '-')) ++q;
  bool digits = false;
  while (q < end && isDigit(*q)) ++q, digits = true;
  if (q < end && *q == '.') {
    ++q;
    while (q < end && isDigit(*q)) ++q, digits = true;
  }
  // A sign or a point alone is no number, while "5." and ".5" are.
  if (!digits) return p;
  if (q < end && (*q == 'e' || *q == 'E')) {
    const char* e = q + 1;
    if (e < end && (*e == '+' || *e == '-')) ++e;
    // The exponent belongs to the literal only if it has a digit: "2e+" ends after the 2.
    if (e < end && isDigit(*e)) {
      while (e < end && isDigit(*e)) ++e;
      q = e;
    }
  }
  return q;
}

}  // namespace

FieldReader FLDopen(const void* data, size_t size) {
  FieldReader r;
  r.at = static_cast<const char*>(data);
  // Null data becomes an empty text, with at and end both null.
  if (!r.at) size = 0;
  const void* zero = size ? std::memchr(r.at, 0, size) : nullptr;
  r.end = zero ? static_cast<const char*>(zero) : r.at + size;
  return r;
}

bool FLDatLineEnd(const FieldReader& r) { return FLDatEnd(r) || isBreak(*r.at); }

void FLDskipToField(FieldReader& r, bool rowStart) {
  for (;;) {
    while (r.at < r.end && (*r.at == ' ' || *r.at == '\t')) ++r.at;
    if (r.at + 1 < r.end && r.at[0] == '/' && r.at[1] == '/') {
      while (r.at < r.end && !isBreak(*r.at)) r.at = stepChar(r.at, r.end);
      // Goes round again so that at a row's start the break after the comment is skipped too;
      // within a row the reader stays on that break.
      continue;
    }
    if (rowStart && r.at < r.end && isBreak(*r.at)) {
      while (r.at < r.end && isBreak(*r.at)) ++r.at;
      continue;
    }
    return;
  }
}

bool FLDtakeRepeat(FieldReader& r) {
  if (r.at >= r.end || *r.at != '*') return false;
  ++r.at;
  return true;
}

int32_t FLDparseInt(const char* p, const char* end, const char** stop) {
  const char* q = p;
  while (q < end && isSpace(*q)) ++q;
  bool negative = false;
  if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
  int base = 10;
  if (q < end && *q == '0') {
    // The zero is not skipped, as it is a digit itself: "0" reads as 0, and "08" reads 0 and stops
    // at the 8.
    base = 8;
    // Without a hexadecimal digit after the x, only the zero is read and the literal stops at the
    // x.
    if (q + 2 < end && (q[1] == 'x' || q[1] == 'X') && digitValue(q[2]) < 16) {
      base = 16;
      q += 2;
    }
  }
  uint64_t magnitude = 0;
  bool beyond = false;  // beyond the unsigned 32-bit range
  const char* first = q;
  for (; q < end && digitValue(*q) < base; ++q) {
    magnitude = magnitude * uint64_t(base) + uint64_t(digitValue(*q));
    // Holding the value at the limit keeps the 64-bit product from overflowing, while the loop
    // still consumes the remaining digits.
    if (magnitude > 0xFFFFFFFFull) {
      beyond = true;
      magnitude = 0xFFFFFFFFull;
    }
  }
  if (q == first) {
    *stop = p;
    return 0;
  }
  *stop = q;
  if (!beyond) {
    // Negating unsigned lets -2147483648 through without signed overflow.
    if (negative && magnitude <= 0x80000000ull) return int32_t(0u - uint32_t(magnitude));
    if (!negative && magnitude <= 0x7FFFFFFFull) return int32_t(magnitude);
  }
  // Out of the signed range: what the unsigned conversion gives.
  if (beyond) return int32_t(0xFFFFFFFFu);
  // 3000000000 becomes -1294967296, and -3000000000 becomes 1294967296.
  return int32_t(negative ? 0u - uint32_t(magnitude) : uint32_t(magnitude));
}

// The white space skipped before a number includes line breaks, so a read at a line's end takes
// the number from the next line; test FLDatLineEnd first where a row may be short.
int32_t FLDreadInt(FieldReader& r) {
  if (FLDatEnd(r)) return 0;
  const char* stop = r.at;
  const int32_t v = FLDparseInt(r.at, r.end, &stop);
  if (stop == r.at) {
    passOver(r);
    return 0;
  }
  r.at = stop;
  return v;
}

// Hexadecimal is not recognised here: "0x10" reads 0 and leaves the reader on the x.
float FLDreadFloat(FieldReader& r) {
  if (FLDatEnd(r)) return 0.0f;
  const char* stop = floatEnd(r.at, r.end);
  if (stop == r.at) {
    passOver(r);
    return 0.0f;
  }
  // The literal is plain decimal by now, which strtod reads alike in every locale we set.
  const std::string literal(r.at, stop);
  r.at = stop;
  return float(std::strtod(literal.c_str(), nullptr));
}

void FLDskipText(FieldReader& r) {
  auto step = [&r] {
    // Steps over the backslash so that an escaped quote or comma does not end the field; a line
    // break is not escaped and still ends it.
    if (*r.at == '\\' && r.at + 1 < r.end && !isBreak(r.at[1])) ++r.at;
    r.at = stepChar(r.at, r.end);
  };
  if (r.at < r.end && *r.at == '"') {
    ++r.at;
    while (r.at < r.end && *r.at != '"' && !isBreak(*r.at)) step();
    if (r.at < r.end && *r.at == '"') ++r.at;
    return;
  }
  while (r.at < r.end && *r.at != ',' && !isBreak(*r.at)) step();
}

void FLDendField(FieldReader& r) {
  while (r.at < r.end && (*r.at == ' ' || *r.at == '\t')) ++r.at;
  // Takes a single comma, so in ",," the second one remains and the next field reads as empty.
  if (r.at < r.end && *r.at == ',') ++r.at;
}

uint8_t* FLDreadDataFile(const char* name, uint32_t* outSize) {
  char path[FIL_PATH_BYTES + 1];
  uint32_t where = 0, size = 0;
  uint8_t* data = nullptr;
  if (name && FILresolvePath(path, sizeof path, &where, name, "Dat", RESOLVE_USUAL)) data = FILreadFile(path, &size, 0, 0);
  // An empty file is released here, so a non-null result has at least one byte.
  if (data && size == 0) {
    FILfreeBuffer(data);
    data = nullptr;
  }
  *outSize = data ? size : 0;
  return data;
}
