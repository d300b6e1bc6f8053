// Formatted text into any surface through a temporary message window and cell, and SPrintf.
#include "text/formatted.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "script/register_file.h"
#include "host/codepage.h"
#include "platform/display/loader.h"
#include "platform/display/pattern.h"
#include "render/cell_draw.h"
#include "render/compositor.h"
#include "script/command_api.h"
#include "text/font_ctrl.h"
#include "text/msg_window.h"
#include "text/renderer.h"
#include "text/text_hooks.h"

namespace {

// A conversion's widths are capped so that one piece cannot ask for more than the output holds.
constexpr int32_t kMaxWidth = PRINTF_OUTPUT_BYTES;

// One conversion and the plain text that follows it. literal points into the format string being
// parsed, so that string must outlive the piece; conversion is 0 when the format ends right after
// the "%".
struct Piece {
  std::string format;  // a printf conversion built from the parsed parts only
  char conversion = 0;
  const char* literal = nullptr;
  size_t literalLength = 0;
};

// Returns -1 and leaves p alone unless a digit from 1 to 9 comes first. The cap is applied at
// every digit while reading goes on, so "99999" is consumed whole and gives 4095.
int32_t readNumber(const char*& p) {
  int64_t n = 0;
  if (*p < '1' || *p > '9') return -1;
  while (*p >= '0' && *p <= '9') {
    n = std::min<int64_t>(n * 10 + (*p - '0'), kMaxWidth);
    ++p;
  }
  return static_cast<int32_t>(n);
}

// Parses one "%..." piece at p (p at the "%"); returns the position after its literal text.
const char* parsePiece(const char* p, Piece& piece) {
  ++p;
  std::string format = "%";
  // At most one of each flag is taken, in this order. In "%0-5d" the "0" is accepted, then "-"
  // ends up as the conversion, which is unknown, and the piece is dropped.
  if (*p == '-') format += *p++;
  if (*p == '#') format += *p++;
  if (*p == '0') format += *p++;
  const int32_t width = readNumber(p);
  if (width > 0) format += std::to_string(width);
  if (*p == '.') {
    const char* q = p + 1;
    const int32_t precision = readNumber(q);
    // Without a number from 1 up after it, the point is not consumed and becomes the conversion
    // itself, so "%.0s" counts as unknown.
    if (precision > 0) {
      format += "." + std::to_string(precision);
      p = q;
    }
  }
  piece.conversion = *p;
  // Keeps p on the terminator when the format ends inside a conversion.
  if (*p) ++p;
  format += piece.conversion;
  piece.format = format;
  piece.literal = p;
  while (*p && *p != '%') ++p;
  // "%05d HP" gives the format "%05d" and the literal " HP"; the returned position is at the next
  // "%" or at the end.
  piece.literalLength = size_t(p - piece.literal);
  return p;
}

// Operand types other than the numeric ones listed, strings among them, count as 0.
int32_t argInt(const Instruction& a) {
  int32_t v = 0;
  switch (a.type) {
    case OPND_INT:
    case OPND_FLOAT:
    case OPND_REG:
    case OPND_REG_FLOAT:
    case OPND_LOCAL:
    case OPND_LOCAL_FLOAT:
      SCRoperandInt(a, &v);
      return v;
    default:
      return 0;
  }
}

// Numeric operands are accepted for %s as well, through SCRoperandString. Other types and a failed
// read give an empty text.
std::string argText(const Instruction& a) {
  char buffer[PRINTF_OUTPUT_BYTES + 1] = {};
  switch (a.type) {
    case OPND_INT:
    case OPND_FLOAT:
    case OPND_STR:
    case OPND_REG:
    case OPND_REG_FLOAT:
    case OPND_LOCAL:
    case OPND_LOCAL_FLOAT:
      if (!SCRoperandString(a, buffer, sizeof buffer)) return {};
      return buffer;
    default:
      return {};
  }
}

void appendFormatted(std::string& out, const Piece& piece, int32_t intValue, const char* text) {
  char buffer[PRINTF_OUTPUT_BYTES + 1];
  int n = 0;
  switch (piece.conversion) {
    case 'c':
      n = std::snprintf(buffer, sizeof buffer, piece.format.c_str(), intValue & 0xFF);
      break;
    case 's':
      n = std::snprintf(buffer, sizeof buffer, piece.format.c_str(), text ? text : "");
      break;
    case 'u':
    case 'x':
    case 'X':
      // %u and %x expect an unsigned argument, so a negative value shows as its 32-bit pattern: -1
      // with %x prints ffffffff.
      n = std::snprintf(buffer, sizeof buffer, piece.format.c_str(), static_cast<unsigned>(intValue));
      break;
    default:
      n = std::snprintf(buffer, sizeof buffer, piece.format.c_str(), intValue);
      break;
  }
  // snprintf returns the length it wanted, which can exceed the buffer, hence the minimum; a
  // negative result adds nothing. Copying by length means a %c of 0 adds a zero byte, at which
  // TXTdrawBox stops.
  if (n > 0) out.append(buffer, std::min<size_t>(size_t(n), sizeof buffer - 1));
}

// The shared walk behind script operands and C arguments; the two callables each hand out the next
// argument as a number or as text. They are called only for known conversions, so a dropped piece
// uses up no argument.
template <typename NextInt, typename NextText>
std::string formatWith(const char* format, NextInt nextInt, NextText nextText) {
  std::string out;
  if (!format) return out;
  const char* p = format;
  while (*p && *p != '%') ++p;
  out.append(format, size_t(p - format));
  // Once the output is full the walk stops and further arguments are not fetched. The last piece
  // may overshoot, which the cut at the end takes care of.
  while (*p && out.size() < PRINTF_OUTPUT_BYTES) {
    // With 50 as argument, "%d%%" first yields "50" with an empty literal, then this branch adds
    // "%".
    if (p[1] == '%') {
      out += '%';
      p += 2;
      const char* q = p;
      while (*p && *p != '%') ++p;
      out.append(q, size_t(p - q));
      continue;
    }
    Piece piece;
    p = parsePiece(p, piece);
    switch (piece.conversion) {
      case 'c':
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X':
        appendFormatted(out, piece, nextInt(), nullptr);
        out.append(piece.literal, piece.literalLength);
        break;
      case 's': {
        const std::string t = nextText();
        appendFormatted(out, piece, 0, t.c_str());
        out.append(piece.literal, piece.literalLength);
        break;
      }
      default:
        // An unknown conversion drops its piece, literal text included.
        break;
    }
  }
  if (out.size() > PRINTF_OUTPUT_BYTES) out.resize(PRINTF_OUTPUT_BYTES);
  return out;
}

// Overwrites the target with pixels of surface 0, colour-key pixels included, without scaling or
// blending. Both surfaces must have 4 bytes per pixel, otherwise nothing is copied.
void copyPlain(int32_t dstSlot, const Rect& src, int32_t dx, int32_t dy) {
  Surface* from = DXGLsurf(0);
  Surface* to = DXGLsurf(DXGLaliasSurf(dstSlot));
  if (!from || !to || from->bytesPerPixel != 4 || to->bytesPerPixel != 4) return;
  uint8_t* fp = from->pixels ? from->pixels : (from->bitmap ? from->bitmap : from->interface);
  uint8_t* tp = to->pixels ? to->pixels : (to->bitmap ? to->bitmap : to->interface);
  if (!fp || !tp) return;
  // Rows outside surface 0 are skipped, yet the target row still counts from src.top: with top -2
  // and dy 10, row 0 lands on row 12.
  for (int32_t y = std::max(0, src.top); y < std::min(src.bottom, from->height); ++y) {
    const int64_t ty = int64_t(dy) + (y - src.top);
    if (ty < 0 || ty >= to->height) continue;
    for (int32_t x = std::max(0, src.left); x < std::min(src.right, from->width); ++x) {
      const int64_t tx = int64_t(dx) + (x - src.left);
      if (tx < 0 || tx >= to->width) continue;
      std::memcpy(tp + ty * to->pitch + tx * 4, fp + int64_t(y) * from->pitch + int64_t(x) * 4, 4);
    }
  }
}

}  // namespace

std::string TXTformat(const char* format, const Instruction* args, int32_t argCount) {
  int32_t next = 0;
  // Operands beyond the sixteenth are ignored and a negative count is taken as none. Conversions
  // that run out of operands get 0 or an empty text.
  const int32_t count = std::clamp(argCount, 0, int32_t(PRINTF_ARGS));
  return formatWith(
      format, [&]() { return next < count ? argInt(args[next++]) : 0; },
      [&]() { return next < count ? argText(args[next++]) : std::string(); });
}

void TXTdrawBox(const TextBox& box, const std::string& text) {
  // With smooth set, the text is laid out at twice the size, so surface, cursor and copied areas
  // are all multiplied by s.
  const int32_t s = box.smooth ? 2 : 1;
  const int64_t w = int64_t(box.width) * s, h = int64_t(box.height) * s;
  // Each side first, so that the product of two script sizes cannot overflow.
  if (w <= 0 || h <= 0 || w > kMaxSurfacePixels || h > kMaxSurfacePixels || w * h > kMaxSurfacePixels) return;

  // Set aside what the temporary window and cell borrow.
  const int32_t cellNumber = Text.CurMsgCell;
  const int32_t savedWindow = Text.CurMsgWindow;
  const int32_t savedLock = TXTscaleLock();
  const int32_t savedBase = Text.BaseFontNumber;
  const MsgWindow savedEntry = Text.MsgWindowTable[0];
  // The temporary drawing needs surface slot 0, so its present surface is lifted out here and
  // handed back at the end.
  Surface* savedSurface = DXGLborrowSurf(0);
  TXTscaleLock() = box.smooth ? 0 : 1;
  Text.BaseFontNumber = TXTtextOption();

  if (DXGLcreateSurf(0, int32_t(w), int32_t(h), 0)) {
    const Rect all{0, 0, int32_t(w), int32_t(h)};
    // Every pixel starts as the cell's colour key, so what the text leaves untouched is left out
    // when the cell is drawn.
    DXGLfillRect(0, &all, PICT_GLYPH_COLORKEY);
    // The cell object lives only inside this block and is gone before surface 0, its source, is
    // freed below.
    TXTtempCell temp(cellNumber);
    if (Cell* c = temp.get()) {
      c->target = box.surface;
      c->source = 0;
      c->srcW = int32_t(w);
      c->srcH = int32_t(h);
      c->x = box.x;
      c->y = box.y;
      c->effect = EFFECT_VALUE_HALVE;
      c->colourKey = PICT_GLYPH_COLORKEY;
      c->visible = 1;

      // The temporary window takes table entry 0, which is put back afterwards.
      MsgWindow& tw = Text.MsgWindowTable[0];
      tw = MsgWindow{};
      tw.id = cellNumber;
      // Entry 0 is the temporary window, and this makes it the current one for the drawing calls
      // that follow.
      Text.CurMsgWindow = 0;
      tw.cursorX = int32_t((int64_t(box.textX) + Text.DrawOffsetHistory.x + Text.DrawOffsetNamePlate.x) * s);
      tw.cursorY = int32_t((int64_t(box.textY) + Text.DrawOffsetHistory.y + Text.DrawOffsetNamePlate.y) * s);
      tw.font = TXTresolveFont(box.font);
      // A negative cell size asks for the size of the resolved font's row 0.
      tw.cellWidth = box.cellWidth < 0 ? TXTrowWidth(tw.font, 0) : box.cellWidth;
      tw.cellHeight = box.cellHeight < 0 ? TXTrowHeight(tw.font, 0) : box.cellHeight;
      tw.colours[0] = box.colour;
      tw.colours[1] = box.backColour;
      tw.colours[2] = box.outlineColour;
      tw.colours[3] = tw.colours[4] = -1;
      tw.ringFirst = box.ringFirst;
      tw.ringLast = box.ringLast;
      // Ring display needs 0 <= ringFirst <= ringLast; the default of -1 for both leaves it off.
      if (box.ringFirst >= 0 && box.ringLast >= 0 && box.ringLast >= box.ringFirst) tw.windowFlags = MSGWIN_RINGS;
      // The text extent starts as an empty rectangle at the cursor. It is kept in units before
      // scaling, which is why the cursor is divided by s here and the extent multiplied by s after
      // drawing.
      const Rect point{tw.cursorX / s, tw.cursorY / s, tw.cursorX / s, tw.cursorY / s};
      Text.PageTextRect = {{point, point}};

      // Lines end at CR, LF, CR LF or LF CR; whole characters are scanned.
      std::string line;
      // The index may reach the text's size: that extra pass sees 0 and draws the last line, which
      // has no break after it.
      for (size_t i = 0; i <= text.size();) {
        const char ch = i < text.size() ? text[i] : 0;
        if (ch == 0 || ch == '\r' || ch == '\n') {
          TXTdrawText(line.c_str());
          line.clear();
          if (ch == 0) break;
          const char other = ch == '\r' ? '\n' : '\r';
          // Only two different characters form one break: "\r\n" moves on by 2, while "\n\n" is
          // two breaks and leaves an empty line.
          i += (i + 1 < text.size() && text[i + 1] == other) ? 2 : 1;
          tw.cursorX = int32_t(int64_t(box.textX) * s);
          tw.cursorY = int32_t(int64_t(tw.cursorY) + int64_t(tw.cellHeight) * s);
          continue;
        }
        // A lead byte, "#" or "\" takes the next byte along unexamined. The second byte of a
        // double-byte character can equal "\" (0x83 0x5C), and looked at alone it would swallow
        // the line break after it.
        const size_t n = (HOSTisLeadByte(uint8_t(ch)) || ch == '#' || ch == '\\') && i + 1 < text.size() ? 2 : 1;
        line.append(text, i, n);
        i += n;
      }

      const Rect r = Text.PageTextRect.r[1];
      // Trimmed output goes through the cell, cut to the size of the drawn text and subject to the
      // colour key; otherwise the extent is copied as it is.
      if (box.trimmed) {
        c->srcX = 0;
        c->srcY = 0;
        c->srcW = int32_t(int64_t(r.right - r.left) * s);
        c->srcH = int32_t(int64_t(r.bottom - r.top) * s);
        DRWdrawCell(box.surface, cellNumber, nullptr);
      } else {
        const Rect src{r.left * s, r.top * s, r.right * s, r.bottom * s};
        copyPlain(box.surface, src, int32_t(int64_t(box.x) * s), int32_t(int64_t(box.y) * s));
      }
    }
  }
  // Reached also when the surface or the cell could not be made, so everything borrowed is put
  // back. The temporary surface has to go before the saved one returns to slot 0.
  DXGLfreeSurf(0);
  DXGLreturnSurf(0, savedSurface);
  Text.MsgWindowTable[0] = savedEntry;
  Text.CurMsgWindow = savedWindow;
  Text.CurMsgCell = cellNumber;
  TXTscaleLock() = savedLock;
  Text.BaseFontNumber = savedBase;
}

void TXTprintfSurface(const TextBox& box, const char* format, const Instruction* args, int32_t argCount) {
  TXTdrawBox(box, TXTformat(format, args, argCount));
}

void TXTprintSurfaceA(const TextBox& box, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  // Counts fetches of both kinds. From the seventeenth on, va_arg is not called and the conversion
  // gets 0 or an empty text.
  int32_t taken = 0;
  // At most 16 arguments are read, as for script operands.
  const std::string text = formatWith(
      format, [&]() { return taken++ < PRINTF_ARGS ? va_arg(ap, int) : 0; },
      [&]() -> std::string {
        if (taken++ >= PRINTF_ARGS) return {};
        const char* s = va_arg(ap, const char*);
        return s ? s : "";
      });
  va_end(ap);
  TXTdrawBox(box, text);
}

void TXTprintSurfaceW(const TextBox& box, const char16_t* format, ...) {
  va_list ap;
  va_start(ap, format);
  int32_t taken = 0;
  // The glyph cache and the drawer speak code page 932: the wide text goes through it.
  const std::string ansiFormat = HOSTutf16ToSjis(format ? std::u16string_view(format) : std::u16string_view());
  // The pieces point into ansiFormat, so it is a named local that lives through the whole call.
  const std::string text = formatWith(
      ansiFormat.c_str(), [&]() { return taken++ < PRINTF_ARGS ? va_arg(ap, int) : 0; },
      [&]() -> std::string {
        if (taken++ >= PRINTF_ARGS) return {};
        const char16_t* s = va_arg(ap, const char16_t*);
        // Converted before formatting, so widths and precisions count code page 932 bytes: "%-6s"
        // with two full-width characters adds two spaces, not four.
        return s ? HOSTutf16ToSjis(s) : std::string();
      });
  va_end(ap);
  TXTdrawBox(box, text);
}

void TXTcmdSPrintf(ArgCursor* cursor) {
  TextBox box;
  char format[PRINTF_OUTPUT_BYTES + 1] = {};
  SCRreadArgs(cursor, box.surface, box.width, box.height, box.x, box.y, box.font, box.cellWidth,
              box.cellHeight, box.colour, box.ringFirst, box.ringLast, box.outlineColour, box.backColour,
              SCRtext(format));
  Instruction args[PRINTF_ARGS] = {};
  int32_t count = 0;
  // Every remaining operand is read, also those past the sixteenth, which are dropped.
  while (SCRargsLeft(cursor) > 0) {
    Instruction a{};
    SCRreadArg(cursor, a);
    if (count < PRINTF_ARGS) args[count++] = a;
  }
  // Comes after the reads, so the cursor has passed all operands whether or not anything is drawn.
  if (SCRreplayGuard()) return;
  box.surface = box.surface == SURF_BACK ? DXGLaliasSurf(SURF_BACK) : box.surface;
  box.textX = box.textY = 0;
  box.trimmed = 1;
  box.smooth = 1;
  TXTprintfSurface(box, format, args, count);
}
