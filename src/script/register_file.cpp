// The script register file.
#include "script/register_file.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "host/codepage.h"

// Lets script registers hold floats and text besides integers, all in one table. A float is kept
// as its bit pattern; text runs through successive registers, lowest byte first, until a zero
// byte. byteAt and REGsetByte turn a byte position, four to a register, into a word and a shift,
// so the layout does not depend on the host's byte order.
RegisterState Registers;

namespace {

constexpr int32_t kTableBytes = REG_COUNT * 4;


uint8_t byteAt(int64_t pos) {
  const uint32_t word = static_cast<uint32_t>(Registers.RegisterFile[pos / 4]);
  return static_cast<uint8_t>(word >> (8 * (pos % 4)));
}

}  // namespace

void REGsetByte(int64_t pos, uint8_t b) {
  if (pos < 0 || pos >= kTableBytes) return;
  uint32_t word = static_cast<uint32_t>(Registers.RegisterFile[pos / 4]);
  // Position 5 is register 1 with shift 8, its second byte.
  const int shift = static_cast<int>(8 * (pos % 4));
  word = (word & ~(0xFFu << shift)) | (static_cast<uint32_t>(b) << shift);
  Registers.RegisterFile[pos / 4] = static_cast<int32_t>(word);
}

bool REGtryGetFloat(int32_t reg, float* out) {
  int32_t v = 0;
  if (!REGtryGet(reg, &v)) return false;
  if (out) *out = std::bit_cast<float>(v);
  return true;
}

void REGsetFloat(int32_t reg, float value) { REGset(reg, std::bit_cast<int32_t>(value)); }

bool REGreadText(int32_t reg, char* buffer, size_t capacity) {
  if (reg < 0 || reg >= REG_COUNT || !buffer || capacity == 0) return false;
  size_t n = 0;
  // The n + 1 keeps room for the terminator, which is added even when the text runs to the end of
  // the table.
  for (int64_t pos = static_cast<int64_t>(reg) * 4; pos < kTableBytes && n + 1 < capacity; ++pos) {
    const uint8_t b = byteAt(pos);
    if (b == 0) break;
    buffer[n++] = static_cast<char>(b);
  }
  buffer[n] = 0;
  return true;
}

int32_t REGtextLength(int32_t reg) {
  if (reg < 0 || reg >= REG_COUNT) return 0;
  int32_t n = 0;
  for (int64_t pos = static_cast<int64_t>(reg) * 4; pos < kTableBytes && byteAt(pos); ++pos) ++n;
  return n;
}

void REGstoreText(int32_t reg, int32_t count, const char* buffer, size_t bufferSize) {
  if (count < 1) return;
  const int64_t bytes = static_cast<int64_t>(count) * 4;
  const int64_t base = static_cast<int64_t>(reg) * 4;
  // The text and its terminator, then zero bytes: what follows a short text is not copied.
  const int64_t length = buffer ? static_cast<int64_t>(strnlen(buffer, bufferSize)) : 0;
  // A count is the script's: only the bytes that lie inside the table are visited.
  const int64_t first = std::max<int64_t>(0, -base), end = std::min<int64_t>(bytes - 1, kTableBytes - base);
  // The field is count registers long: count 2 gives 8 bytes, at most 7 of them text. With a
  // negative reg the loop starts at the first byte inside the table.
  for (int64_t i = first; i < end; ++i) REGsetByte(base + i, i < length ? static_cast<uint8_t>(buffer[i]) : 0);
  REGsetByte(base + bytes - 1, 0);
  // A lead byte just before the terminator has lost its trail byte to the cut, so it is cleared
  // too.
  if (bytes >= 2 && base + bytes - 2 >= 0 && base + bytes - 2 < kTableBytes && HOSTisLeadByte(byteAt(base + bytes - 2)))
    REGsetByte(base + bytes - 2, 0);
}

void REGwriteText(int32_t reg, const char* text) {
  if (reg < 0 || reg >= REG_COUNT || !text) return;
  int64_t pos = static_cast<int64_t>(reg) * 4;
  // Stops one byte early to leave room for the terminator; bytes past it keep their contents,
  // unlike in REGstoreText.
  for (; *text && pos < kTableBytes - 1; ++text) REGsetByte(pos++, static_cast<uint8_t>(*text));
  REGsetByte(pos, 0);
}
