// The register commands, and the data-file load into registers.
#include "gamestate/registers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/codepage.h"
#include "host/divide.h"
#include "platform/files/paths.h"
#include "platform/files/readers.h"
#include "platform/files/resolve.h"
#include "script/command_api.h"
#include "script/command_table.h"

namespace {

// Implements the script commands that write registers: plain values, text, formatted numbers, file
// contents, copies, fills, text cuts and arithmetic. The table is used as an array of 32-bit words
// and also as bytes, where register r starts at byte 4r, which is how text and file data are
// stored. Each command reads its arguments from the cursor first, then works on the table or hands
// finished text to REGstoreText. Register numbers and counts come from scripts, so ranges are
// computed in 64 bits or tested before the table is indexed directly.
constexpr int32_t kTableBytes = REG_COUNT * 4;

// Truncation toward zero; a value outside int32 (or NaN) gives INT_MIN as the processor does.
int32_t truncInt(long double v) {
  // The limits let fractions through that truncate into range, such as 2147483647.9. The test is
  // negated so that NaN, which fails both comparisons, takes this branch.
  if (!(v > -2147483649.0L && v < 2147483648.0L)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

int32_t REGloadFile(int32_t destination, int32_t maxBytes, const char* name, uint32_t offset) {
  char path[260];
  uint32_t where = 0, size = 0;
  uint8_t* data = nullptr;
  if (name && FILresolvePath(path, sizeof path, &where, name, "Dat", 0x1010100))
    data = FILreadFile(path, &size, 0, 0);
  if (!data) {
    SCRdebugLog(0, 0, "data file \"%s\" not found", name ? name : "");
    return 0;
  }
  // An offset at or past the end leaves 0 bytes, which the caller can't tell from a file that was
  // not found.
  const uint32_t behind = offset < size ? size - offset : 0;
  uint32_t count = behind;
  // A limit of 0 or less means the rest of the file: size 10 and offset 4 give 6 bytes, also under
  // a limit of 8.
  if (maxBytes > 0 && static_cast<uint32_t>(maxBytes) < count) count = static_cast<uint32_t>(maxBytes);
  const int64_t base = static_cast<int64_t>(destination) * 4;
  for (uint32_t i = 0; i < count; ++i) REGsetByte(base + i, data[offset + i]);
  FILfreeBuffer(data);
  return static_cast<int32_t>(count);
}

void REGformatNumber(char* out, size_t capacity, int32_t value, int32_t fullWidth, int32_t width, int32_t radix,
                     int32_t isSigned) {
  if (!out || capacity == 0) return;
  // A radix of 0 or 1 never ends or divides by zero, and beyond 36 there are no digits: base 10.
  if (radix < 2 || radix > 36) radix = 10;
  const bool wide = fullWidth == 1;
  // Longest result in characters. Both fit a 68-byte buffer with the terminator: 33 two-byte
  // characters are 66 bytes, and 67 single ones fill it.
  const int32_t field = wide ? 33 : 67;
  char digits[40];
  int n = 0;
  // A sign is written only in base 10 and without zero padding. Otherwise the bits are read as
  // unsigned, so -5 with width -4 is taken from 4294967291 and gives "7291".
  const bool negative = width >= 0 && isSigned && radix == 10 && value < 0;
  // Negated as unsigned so that INT32_MIN gives 2147483648 without overflowing.
  uint32_t u = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    const uint32_t d = u % static_cast<uint32_t>(radix);
    // Digits come out lowest first and are reversed below. Base 2 needs 32 of the 40 places, and
    // the sign occurs only in base 10.
    digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
    u /= static_cast<uint32_t>(radix);
  } while (u);
  if (negative) digits[n++] = '-';
  std::string text(digits, digits + n);
  text.assign(text.rbegin(), text.rend());
  // Widened before negating, since -INT32_MIN does not fit in 32 bits.
  const int32_t w = static_cast<int32_t>(std::min<int64_t>(width > 0 ? width : -int64_t(width), field));
  if (w > 0) {
    // The width is exact: a longer number loses its leading characters, so 12345 in width 3 is
    // "345". A shorter one is padded, 5 becoming "   5" for width 4 and "0005" for -4.
    if (static_cast<int32_t>(text.size()) > w) text = text.substr(text.size() - static_cast<size_t>(w));
    else text.insert(0, static_cast<size_t>(w) - text.size(), width > 0 ? ' ' : '0');
  }
  if (static_cast<int32_t>(text.size()) > field) text = text.substr(text.size() - static_cast<size_t>(field));
  std::string result;
  if (wide) {
    // Full-width characters are two-byte Shift-JIS codes, high byte first: '7' becomes 0x8256.
    for (char c : text) {
      uint16_t code = 0;
      if (c >= '0' && c <= '9') code = static_cast<uint16_t>(0x824F + (c - '0'));
      else if (c >= 'A' && c <= 'Z') code = static_cast<uint16_t>(0x8260 + (c - 'A'));
      else if (c >= 'a' && c <= 'z') code = static_cast<uint16_t>(0x8281 + (c - 'a'));
      else if (c == '-') code = 0x817C;
      else if (c == ' ') code = 0x8140;
      result.push_back(static_cast<char>(code >> 8));
      result.push_back(static_cast<char>(code & 0xFF));
    }
  } else {
    result = text;
  }
  const size_t len = result.size() < capacity ? result.size() : capacity - 1;
  std::memcpy(out, result.data(), len);
  out[len] = 0;
}

void REGcmdRegSet(ArgCursor* cursor) {
  int32_t reg = 0;
  SCRreadArgs(cursor, reg);
  // A 64-bit index can't overflow when the first register is near the top of the int range. Values
  // for registers outside the table are still read, so the later ones keep their places.
  for (int64_t r = reg; SCRargsLeft(cursor) > 0; ++r) {
    // Starts from the present value, so a read that leaves v alone writes the same value back.
    int32_t v = r >= 0 && r < REG_COUNT ? Registers.RegisterFile[r] : 0;
    SCRreadArg(cursor, v);
    if (r >= 0 && r < REG_COUNT) REGset(static_cast<int32_t>(r), v);
  }
}

void REGcmdRegSetStr(ArgCursor* cursor) {
  int32_t reg = 0, count = 0;
  char text[260] = {};
  SCRreadArgs(cursor, reg, count, SCRtext(text));
  REGstoreText(reg, count, text, sizeof text);
}

void REGcmdRegSetNum(ArgCursor* cursor) {
  int32_t reg = 0, count = 0, fullWidth = 0, width = 0, radix = 10, isSigned = 0, value = 0;
  SCRreadArgs(cursor, reg, count, fullWidth, width, radix, isSigned, value);
  char text[68] = {};
  REGformatNumber(text, sizeof text, value, fullWidth, width, radix, isSigned);
  REGstoreText(reg, count, text, sizeof text);
}

void REGcmdRegLoad(ArgCursor* cursor) {
  int32_t reg = 0, count = 0;
  char file[260] = {};
  SCRreadArgs(cursor, reg, count, SCRtext(file));
  // The count is in registers, 4 bytes each, and 0 or less loads the whole file. From 536870912
  // registers the product no longer fits an int32 and is capped.
  const int64_t maxBytes = count > 0 ? static_cast<int64_t>(count) * 4 : 0;
  REGloadFile(reg, maxBytes > INT32_MAX ? INT32_MAX : static_cast<int32_t>(maxBytes), file, 0);
}

namespace {

constexpr size_t kPrintfLimit = 1024;

// Formats one piece ("%" conversion plus literal text) with its value; false drops the piece.
bool formatPiece(std::string& out, const std::string& piece, ArgCursor* cursor) {
  size_t i = 1;
  std::string format = "%";
  // The format is rebuilt from checked parts, so snprintf sees nothing else. The flags are
  // accepted once each and in this order; in "%+d" the '+' is taken as the conversion and the
  // piece is dropped.
  if (i < piece.size() && piece[i] == '-') format += piece[i++];
  if (i < piece.size() && piece[i] == '#') format += piece[i++];
  if (i < piece.size() && piece[i] == '0') format += piece[i++];
  // Widths and precisions beyond the output limit give the same first 1023 bytes when capped.
  auto number = [&]() {
    long long n = 0;
    // A number can't begin with 0: in "%05d" the 0 was already taken as a flag, and in "%.0d" it
    // is read as the conversion, which drops the piece. A bare "." gives precision 0.
    if (i < piece.size() && piece[i] >= '1' && piece[i] <= '9')
      while (i < piece.size() && piece[i] >= '0' && piece[i] <= '9') {
        if (n < 4096) n = n * 10 + (piece[i] - '0');
        ++i;
      }
    return n > 2048 ? 2048 : n;
  };
  const long long width = number();
  if (width) format += std::to_string(width);
  if (i < piece.size() && piece[i] == '.') {
    ++i;
    format += '.';
    const long long precision = number();
    if (precision) format += std::to_string(precision);
  }
  if (i >= piece.size()) return false;
  const char conv = piece[i];
  const std::string rest = piece.substr(i + 1);
  const bool isInt = std::strchr("Xcdiux", conv) != nullptr;
  if (!isInt && conv != 's') return false;
  // A dropped piece takes its literal text with it. A bad conversion or a missing argument is
  // found before anything is read from the cursor.
  if (SCRargsLeft(cursor) == 0) return false;
  Instruction value{};
  // The argument is used up even if its type does not fit the conversion, so the following pieces
  // still get their own values.
  SCRreadArg(cursor, value);
  format += conv;
  // Holds a width and a precision at their cap of 2048.
  char buf[4200];
  if (isInt) {
    int32_t v = 0;
    if (value.type == OPND_STR || value.type == OPND_REG_STR || value.type == OPND_LOCAL_STR) return false;
    if (!SCRoperandInt(value, &v)) return false;
    if (conv == 'c') std::snprintf(buf, sizeof buf, format.c_str(), static_cast<int>(v));
    else if (conv == 'd' || conv == 'i') std::snprintf(buf, sizeof buf, format.c_str(), static_cast<int>(v));
    else std::snprintf(buf, sizeof buf, format.c_str(), static_cast<unsigned>(v));
  } else {
    char text[1024] = {};
    if (!SCRoperandString(value, text, sizeof text)) return false;
    std::snprintf(buf, sizeof buf, format.c_str(), text);
  }
  // Appended as C text, so a plain %c of 0 adds nothing.
  out += buf;
  out += rest;
  return true;
}

}  // namespace

void REGcmdRegPrintf(ArgCursor* cursor) {
  int32_t reg = 0, count = 0;
  char format[kPrintfLimit] = {};
  SCRreadArgs(cursor, reg, count, SCRtext(format));
  std::string out;
  const size_t len = std::strlen(format);
  size_t i = 0;
  // Finds the next '%' or the end, stepping over two-byte characters whole so that a second byte
  // is not taken for a '%'.
  auto pieceEnd = [&](size_t from) {
    size_t j = from;
    while (j < len && format[j] != '%') j += HOSTisLeadByte(static_cast<uint8_t>(format[j])) && j + 1 < len ? 2 : 1;
    return j;
  };
  size_t end = pieceEnd(0);
  out.append(format, end);
  i = end;
  while (i < len) {
    // Each piece runs from its '%' to just before the next one. "a%d%%b" with 5 is split into "a",
    // "%d" and "%%b" and gives "a5%b".
    if (i + 1 < len && format[i + 1] == '%') {
      end = pieceEnd(i + 2);
      out += '%';
      out.append(format + i + 2, end - i - 2);
    } else if (i + 1 == len) {
      end = len;  // a lone "%" at the end is dropped
    } else {
      end = pieceEnd(i + 1);
      formatPiece(out, std::string(format + i, end - i), cursor);
    }
    i = end;
  }
  // Leaves room for the terminator that the size passed below includes.
  if (out.size() > kPrintfLimit - 1) out.resize(kPrintfLimit - 1);
  REGstoreText(reg, count, out.c_str(), out.size() + 1);
}

namespace {

// The steps k of a run of count registers from start that land inside the table: a count is
// the script's, so only those are visited.
int64_t firstInTable(int32_t start) { return std::max<int64_t>(0, -int64_t(start)); }
// A run starting at -3 begins with step 3, and one starting 2 below REG_COUNT ends after 2 steps.
// A negative count puts the end at or below the first step, so nothing is visited.
int64_t endInTable(int32_t start, int32_t count) { return std::min<int64_t>(count, REG_COUNT - int64_t(start)); }

}  // namespace

void REGcmdRegCopy(ArgCursor* cursor) {
  int32_t dst = 0, src = 0, count = 0;
  SCRreadArgs(cursor, dst, src, count);
  // Ascending, one at a time: an overlapping copy upwards repeats the first words.
  const int64_t first = std::max(firstInTable(dst), firstInTable(src));
  // A step is skipped when either side is outside the table: dst -2, src 0 and count 5 copy
  // registers 2 to 4 onto 0 to 2.
  const int64_t end = std::min(endInTable(dst, count), endInTable(src, count));
  for (int64_t k = first; k < end; ++k) Registers.RegisterFile[dst + k] = Registers.RegisterFile[src + k];
}

void REGcmdRegFill(ArgCursor* cursor) {
  int32_t dst = 0, count = 0, value = 0;
  SCRreadArgs(cursor, dst, count, value);
  const int64_t end = endInTable(dst, count);
  for (int64_t k = firstInTable(dst); k < end; ++k) Registers.RegisterFile[dst + k] = value;
}

void REGcmdRegStrLen(ArgCursor* cursor) {
  int32_t dst = -1, src = -1;
  SCRreadArgs(cursor, dst, src);
  // A bad number on either side leaves the destination register as it was.
  if (dst < 0 || dst >= REG_COUNT || src < 0 || src >= REG_COUNT) return;
  REGset(dst, REGtextLength(src));
}

// Copies the part of a register text from start for length units into other registers. The mode
// sets the unit: 0 is bytes, 1 and 2 are bytes without splitting a two-byte character, 0x100 is
// characters and 0x200 is lines.
void REGcmdRegStrCut(ArgCursor* cursor) {
  int32_t dst = 0, count = 0, src = -1, mode = 0, start = 0, length = 0;
  SCRreadArgs(cursor, dst, count, src, mode, start, length);
  // Static because it is as large as the whole register table; each call fills it anew.
  static char text[kTableBytes + 1];
  if (!REGreadText(src, text, sizeof text)) text[0] = 0;
  // One byte of the destination is kept for the terminator.
  const int64_t room = static_cast<int64_t>(count) * 4 - 1;
  const int64_t endPos = static_cast<int64_t>(start) + length;
  std::string out;
  const size_t len = std::strlen(text);
  int64_t index = 0, line = 0;
  for (size_t p = 0; p < len;) {
    const size_t size = mode != 0 && HOSTisLeadByte(static_cast<uint8_t>(text[p])) && p + 1 < len ? 2 : 1;
    bool take = false;
    // With a two-byte character at bytes 2 and 3, start 0 and length 3, mode 0 takes its first
    // half, while modes 1 and 2 stop after byte 1.
    if (mode == 0) take = start <= static_cast<int64_t>(p) && static_cast<int64_t>(p) + 1 <= endPos;
    else if (mode == 1 || mode == 2)
      take = start <= static_cast<int64_t>(p) && static_cast<int64_t>(p + size) <= endPos;
    else if (mode == 0x100) take = start <= index && index + 1 <= endPos;
    else if (mode == 0x200) take = text[p] != '\n' && start <= line && line < endPos;
    if (mode == 0x200 && text[p] == '\n') ++line;
    // An unknown mode ends the loop before anything is taken and stores an empty text.
    if (mode != 0 && mode != 1 && mode != 2 && mode != 0x100 && mode != 0x200) break;
    if (take) {
      // Stops at the first character that does not fit, so a two-byte one is not split at the end.
      if (static_cast<int64_t>(out.size() + size) > room) break;
      out.append(text + p, size);
    }
    p += size;
    ++index;
  }
  const int64_t base = static_cast<int64_t>(dst) * 4;
  // The source was copied out beforehand, so the destination may overlap it.
  for (size_t k = 0; k < out.size(); ++k) REGsetByte(base + static_cast<int64_t>(k), static_cast<uint8_t>(out[k]));
  REGsetByte(base + static_cast<int64_t>(out.size()), 0);
}

namespace {

// A RegCalc operand place: register, cell work value, thread local or the immediate itself.
struct Place {
  int kind;
  int32_t number;
  // Must be true before read or write, which index without a check. A cell work value also needs
  // the running thread to have a cell.
  bool valid() const {
    switch (kind) {
      case 1: return SCRthreadCell() && number >= 0 && number < 4;
      case 2: return number >= 0 && number < THREAD_LOCAL_COUNT;
      case 3: return true;
      default: return number >= 0 && number < REG_COUNT;
    }
  }
  int32_t read() const {
    int32_t v = 0;
    switch (kind) {
      case 1: return SCRthreadCell()->work[number];
      case 2: SCRgetLocal(number, &v); return v;
      case 3: return number;
      default: return Registers.RegisterFile[number];
    }
  }
  void write(int32_t v) const {
    switch (kind) {
      case 1: SCRthreadCell()->work[number] = v; break;
      case 2: SCRsetLocal(number, v); break;
      // An immediate has nowhere to store a result, so it is discarded.
      case 3: break;
      default: Registers.RegisterFile[number] = v;
    }
  }
};

// Kind bits above 3 mean a register, like 0.
int placeKind(uint32_t bits) { return bits <= 3 ? static_cast<int>(bits) : 0; }

}  // namespace

void REGcmdRegCalc(ArgCursor* cursor) {
  int32_t dst = 0, src = 0, flagsWord = 0;
  SCRreadArgs(cursor, dst, src, flagsWord);
  const uint32_t flags = static_cast<uint32_t>(flagsWord);
  const uint32_t op = flags & 0xFF;
  // The low byte is the operation, bits 16 to 19 the source's kind with bit 20 for float, and bits
  // 24 to 27 the destination's kind with bit 28 for float. 0x10100010 thus adds two float
  // registers, and 0x00030010 adds an immediate to an integer register.
  const Place d{placeKind((flags >> 24) & 0xF), dst}, s{placeKind((flags >> 16) & 0xF), src};
  const bool dstFloat = flags & 0x10000000u, srcFloat = flags & 0x100000u;
  if (!d.valid() || !s.valid()) return;
  const int32_t tw = d.read(), uw = s.read();
  // Float kinds read the word's bits; an immediate is converted from its integer value.
  const float tf = d.kind == 3 ? static_cast<float>(tw) : std::bit_cast<float>(tw);
  const float uf = s.kind == 3 ? static_cast<float>(uw) : std::bit_cast<float>(uw);
  // Each operand is kept in two forms: truncated for bit operations and remainder, and long double
  // for mixed arithmetic. A float 2.75 is 2 in the first and 2.75 in the second.
  const int32_t ti = dstFloat ? truncInt(tf) : tw;
  const int32_t ui = srcFloat ? truncInt(uf) : uw;
  const long double tl = dstFloat ? static_cast<long double>(tf) : static_cast<long double>(tw);
  const long double ul = srcFloat ? static_cast<long double>(uf) : static_cast<long double>(uw);
  const bool anyFloat = dstFloat || srcFloat;

  bool isInt = true, isUnsigned = false;
  int32_t ri = 0;
  long double rf = 0;
  switch (op) {
    case 0:
      if (dstFloat) {
        isInt = false;
        rf = ul;
      } else {
        ri = ui;
      }
      break;
    case 1: ri = ti | ui; break;
    case 2: ri = ti & ~ui; break;
    case 3: ri = ti & ui; break;
    case 4: ri = ti ^ ui; break;
    case 16:
    case 17:
    case 18:
    case 19:
      if (!anyFloat) {
        // Unsigned arithmetic makes an overflow wrap around instead of being undefined.
        const uint32_t a = static_cast<uint32_t>(tw), b = static_cast<uint32_t>(uw);
        ri = op == 16 ? static_cast<int32_t>(a + b)
             : op == 17 ? static_cast<int32_t>(a - b)
             : op == 18 ? static_cast<int32_t>(a * b)
                        : HOSTdivide(tw, uw);
      } else {
        // One float operand is enough to calculate in floating point; an integer destination
        // truncates only the result, so 7 / 2.0 stores 3. Dividing by zero leaves the
        // destination's value.
        long double r = op == 16 ? tl + ul : op == 17 ? tl - ul : op == 18 ? tl * ul : (ul == 0 ? tl : tl / ul);
        if (dstFloat) {
          isInt = false;
          rf = r;
        } else {
          ri = truncInt(r);
        }
      }
      break;
    case 20: ri = HOSTremainder(ti, ui); break;
    case 34:
      ri = static_cast<int32_t>(static_cast<uint32_t>(ti) * static_cast<uint32_t>(ui));
      // Matters only for a float destination, where the bits 0xFFFFFFFF become about 4294967296
      // instead of -1.
      isUnsigned = true;
      break;
    case 35:
      ri = HOSTdivideUnsigned(ti, ui);
      isUnsigned = true;
      break;
    case 128: {
      // The result is the sign of the source alone; the destination's old value plays no part, and
      // NaN gives 0.
      const long double v = srcFloat ? ul : static_cast<long double>(uw);
      ri = v > 0 ? 1 : v < 0 ? -1 : 0;
      break;
    }
    default:
      return;  // t unchanged
  }
  if (!dstFloat) {
    d.write(ri);
    return;
  }
  // Integer results are converted by value, then stored as float bits: 6.9 | 1 is 7 and is stored
  // as 7.0.
  if (isInt) rf = isUnsigned ? static_cast<long double>(static_cast<uint32_t>(ri)) : static_cast<long double>(ri);
  d.write(std::bit_cast<int32_t>(static_cast<float>(rf)));
}
