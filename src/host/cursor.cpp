// Cursor files (static and animated) read into frames, and the system cursor they become.
//
// Sections: byte reading; icon and cursor directories; animated cursors; system cursors.
#include "host/cursor.h"

#include <SDL.h>
#include <png.h>

#include <cstring>
#include <map>

#include "host/bytes.h"
#include "host/clock.h"

namespace {

// ---- byte reading

struct Reader {
  std::span<const uint8_t> d;
  // Subtracting instead of testing at + n <= size keeps a huge n taken from the file from wrapping
  // the sum and passing the check.
  bool has(size_t at, size_t n) const { return at <= d.size() && n <= d.size() - at; }
  // The reads below do no bounds check: callers first prove the range with has.
  uint16_t u16(size_t at) const { return HOSTreadU16(d.data() + at); }
  uint32_t u32(size_t at) const { return HOSTreadU32(d.data() + at); }
  int32_t i32(size_t at) const { return HOSTreadI32(d.data() + at); }
};

// Caps each side before pixels are allocated, so one decoded image takes at most 256 * 256 * 4 =
// 262144 bytes.
constexpr int32_t kMaxSide = 256;
constexpr size_t kMaxFrames = 1024;
// Bounds the rate list, the sequence list and the step count taken from an animated file.
constexpr size_t kMaxSteps = 4096;

// Returns false so that a parser can record the reason and leave in one statement.
bool fail(std::string& error, const char* why) {
  error = why;
  return false;
}

// ---- icon and cursor directories

bool decodePng(std::span<const uint8_t> data, CursorImage& img, std::string& error) {
  // libpng's simplified API needs the structure zeroed and its version set before the first call.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return fail(error, "bad PNG image");
  // Checked between the two libpng calls, so a huge size in the header is refused before the
  // buffer is sized from it; leaving here means freeing the read state by hand.
  if (image.width == 0 || image.height == 0 || image.width > uint32_t(kMaxSide) || image.height > uint32_t(kMaxSide)) {
    png_image_free(&image);
    return fail(error, "cursor image size out of range");
  }
  // Chosen before the finishing call, which then converts whatever the PNG stores to four bytes a
  // pixel. The row stride of 0 passed there means tightly packed rows, matching the buffer's width
  // * height * 4.
  image.format = PNG_FORMAT_BGRA;
  img.width = int32_t(image.width);
  img.height = int32_t(image.height);
  img.pixels.assign(size_t(img.width) * size_t(img.height) * 4, 0);
  if (!png_image_finish_read(&image, nullptr, img.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return fail(error, "bad PNG image");
  }
  return true;
}

// A device-independent bitmap of twice the icon's height: the colour rows, then the 1-bit mask.
bool decodeDib(std::span<const uint8_t> data, CursorImage& img, std::string& error) {
  const Reader r{data};
  // Forty bytes cover all the fixed header fields read below, the last of which ends at byte 36.
  if (!r.has(0, 40)) return fail(error, "cursor bitmap header cut short");
  const uint32_t headerSize = r.u32(0);
  const int32_t width = r.i32(4), doubleHeight = r.i32(8);
  const uint16_t bpp = r.u16(14);
  const uint32_t compression = r.u32(16);
  uint32_t colours = r.u32(32);
  if (headerSize < 40 || headerSize > data.size()) return fail(error, "bad cursor bitmap header");
  if (width <= 0 || width > kMaxSide || doubleHeight <= 0 || doubleHeight > 2 * kMaxSide)
    return fail(error, "cursor image size out of range");
  if (compression != 0) return fail(error, "compressed cursor bitmaps are not supported");
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return fail(error, "unsupported cursor depth");
  // The stored height counts colour rows and mask rows together: 64 gives a 32-row image. A stored
  // height of 1 still gives one row.
  const int32_t height = doubleHeight / 2 > 0 ? doubleHeight / 2 : 1;
  // A count of zero, or one larger than the depth can index, means the full palette: 16 entries at
  // 4 bits. A smaller count is kept, and moves the start of the colour rows accordingly.
  if (bpp <= 8 && (colours == 0 || colours > (1u << bpp))) colours = 1u << bpp;
  if (bpp > 8) colours = 0;
  const size_t palette = headerSize;
  if (!r.has(palette, size_t(colours) * 4)) return fail(error, "cursor palette cut short");
  // Rows are padded to whole 32-bit words. At 24 bits a width of 17 holds 51 bytes of colour: (408
  // + 31) / 32 = 13 words, so 52 bytes.
  const size_t colourStride = ((size_t(width) * bpp + 31) / 32) * 4;
  const size_t maskStride = ((size_t(width) + 31) / 32) * 4;
  const size_t colourAt = palette + size_t(colours) * 4;
  if (!r.has(colourAt, colourStride * size_t(height))) return fail(error, "cursor bitmap cut short");
  const size_t maskAt = colourAt + colourStride * size_t(height);
  // Only a 32-bit image may lack its mask, since it can carry alpha. If that alpha is zero
  // throughout as well, the last loop makes every pixel opaque.
  const bool haveMask = r.has(maskAt, maskStride * size_t(height));
  if (!haveMask && bpp != 32) return fail(error, "cursor mask cut short");

  img.width = width;
  img.height = height;
  // The zero fill matters: depths below 32 write only the three colour bytes, and alpha stays 0
  // until the mask pass sets it.
  img.pixels.assign(size_t(width) * size_t(height) * 4, 0);
  bool anyAlpha = false;
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = colourAt + size_t(height - 1 - y) * colourStride;  // bottom-up
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = &img.pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
      if (bpp == 32) {
        std::memcpy(p, &data[row + size_t(x) * 4], 4);
        // A single nonzero alpha byte anywhere makes the whole image use its own alpha and skip
        // the mask.
        anyAlpha |= p[3] != 0;
        continue;
      }
      if (bpp == 24) {
        std::memcpy(p, &data[row + size_t(x) * 3], 3);
        continue;
      }
      const size_t bit = size_t(x) * bpp;
      const uint8_t byte = data[row + bit / 8];
      // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 shifts by 4 and takes the
      // high half of the byte, x = 1 shifts by 0 and takes the low half.
      const uint32_t index = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
      // A short palette leaves the higher indices black.
      if (index < colours) std::memcpy(p, &data[palette + index * 4], 3);
    }
  }
  // Without an alpha channel the mask decides: a mask bit of 1 is transparent, except where the
  // colour would invert the screen, which a colour cursor cannot do: that shows as black.
  if (bpp == 32 && anyAlpha) return true;
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = maskAt + size_t(height - 1 - y) * maskStride;
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = &img.pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
      // Mask bits also run from the highest down: x = 10 reads byte 1 shifted by 5.
      const bool transparent = haveMask && ((data[row + size_t(x) / 8] >> (7 - x % 8)) & 1);
      if (!transparent) {
        p[3] = 255;
      } else if (p[0] | p[1] | p[2]) {
        p[0] = p[1] = p[2] = 0;
        p[3] = 255;
      } else {
        p[3] = 0;
      }
    }
  }
  return true;
}

// Of several images the one nearest the usual 32x32 cursor, then the deepest, is taken.
bool parseDirectory(std::span<const uint8_t> file, CursorImage& img, std::string& error) {
  const Reader r{file};
  // The six-byte header is a zero word, the type (1 icon, 2 cursor) and the image count.
  if (!r.has(0, 6) || r.u16(0) != 0 || (r.u16(2) != 1 && r.u16(2) != 2)) return fail(error, "not a cursor file");
  const bool isCursor = r.u16(2) == 2;
  const uint16_t count = r.u16(4);
  if (count == 0) return fail(error, "cursor file holds no image");
  // Checking the whole directory once covers every 16-byte entry read below.
  if (!r.has(6, size_t(count) * 16)) return fail(error, "cursor directory cut short");
  int best = -1;
  int bestScore = 0;
  for (int i = 0; i < count; ++i) {
    const size_t e = 6 + size_t(i) * 16;
    // The width is one byte, so 256 is stored as 0.
    const int w = file[e] ? file[e] : 256;
    const int distance = w > 32 ? w - 32 : 32 - w;
    // In a cursor entry these two bytes are the hot spot's y, not a depth, so cursors are ranked
    // by width alone.
    const int depth = isCursor ? 0 : r.u16(e + 6);
    // One pixel of distance costs 64, more than an ordinary depth of up to 32 can win back: a
    // 32-pixel image at 8 bits scores 8, a 48-pixel one at 32 bits scores -1024 + 32 = -992. On a
    // tie the earlier entry stays.
    const int score = -distance * 64 + depth;
    if (best < 0 || score > bestScore) {
      best = i;
      bestScore = score;
    }
  }
  const size_t e = 6 + size_t(best) * 16;
  const uint32_t size = r.u32(e + 8), offset = r.u32(e + 12);
  // The minimum of 8 bytes lets the PNG signature be compared without reading past the image.
  if (!r.has(offset, size) || size < 8) return fail(error, "cursor image outside the file");
  const std::span<const uint8_t> data = file.subspan(offset, size);
  static const uint8_t pngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  const bool ok = std::memcmp(data.data(), pngSig, 8) == 0 ? decodePng(data, img, error) : decodeDib(data, img, error);
  if (!ok) return false;
  img.hotX = isCursor ? r.u16(e + 4) : 0;
  img.hotY = isCursor ? r.u16(e + 6) : 0;
  // SDL refuses a colour cursor whose hot spot lies outside its image, so it is pulled to the last
  // column or row. Both decoders guarantee sides of at least 1, so the result is never negative.
  if (img.hotX >= img.width) img.hotX = img.width - 1;
  if (img.hotY >= img.height) img.hotY = img.height - 1;
  return true;
}

// ---- animated cursors

bool fourcc(const Reader& r, size_t at, const char* tag) { return std::memcmp(&r.d[at], tag, 4) == 0; }

// Walks the RIFF chunks first, gathering header, rates, sequence and undecoded frames in whatever
// order they come, then decodes the frames and builds the steps. The caller must have checked the
// first 12 bytes. Frames go straight into out, so after a failure it may be partly filled and must
// not be used.
bool parseAnimated(std::span<const uint8_t> file, CursorData& out, std::string& error) {
  const Reader r{file};
  // The RIFF size leaves out its own 8-byte header; a size larger than the file is cut to the
  // file's end.
  const size_t end = std::min<size_t>(file.size(), size_t(r.u32(4)) + 8);
  uint32_t frameCount = 0, stepCount = 0, defaultRate = 0, flags = 0;
  bool haveHeader = false;
  std::vector<uint32_t> rates, sequence;
  std::vector<std::span<const uint8_t>> icons;

  // Clears first, so a repeated chunk replaces the earlier one. One to three leftover bytes at the
  // end are ignored.
  const auto readList = [&](size_t at, uint32_t size, std::vector<uint32_t>& into) {
    into.clear();
    for (size_t k = 0; k + 4 <= size && into.size() < kMaxSteps; k += 4) into.push_back(r.u32(at + k));
  };

  for (size_t at = 12; at + 8 <= end;) {
    const uint32_t size = r.u32(at + 4);
    const size_t body = at + 8;
    if (!r.has(body, size) || body + size > end) return fail(error, "animated cursor chunk outside the file");
    if (fourcc(r, at, "anih")) {
      if (size < 36) return fail(error, "animated cursor header cut short");
      frameCount = r.u32(body + 4);
      stepCount = r.u32(body + 8);
      defaultRate = r.u32(body + 28);
      flags = r.u32(body + 32);
      haveHeader = true;
    } else if (fourcc(r, at, "rate")) {
      readList(body, size, rates);
    } else if (fourcc(r, at, "seq ")) {
      readList(body, size, sequence);
    } else if (fourcc(r, at, "LIST") && size >= 4 && fourcc(r, body, "fram")) {
      // Starts 4 bytes in, past the list's type tag.
      for (size_t f = body + 4; f + 8 <= body + size;) {
        const uint32_t fsize = r.u32(f + 4);
        if (!r.has(f + 8, fsize) || f + 8 + fsize > body + size) return fail(error, "cursor frame outside the file");
        if (fourcc(r, f, "icon")) {
          if (icons.size() >= kMaxFrames) return fail(error, "too many cursor frames");
          icons.push_back(file.subspan(f + 8, fsize));
        }
        // Chunks are padded to even length: a 5-byte frame advances by 8 + 5 + 1 = 14. The 8
        // header bytes ensure progress even for an empty chunk.
        f += 8 + fsize + (fsize & 1);
      }
    }
    at = body + size + (size & 1);
  }
  if (!haveHeader) return fail(error, "animated cursor without its header");
  if (!(flags & 1)) return fail(error, "animated cursor frames are not cursors");
  if (icons.empty()) return fail(error, "animated cursor holds no frame");
  // The header's count can only drop surplus frames; a larger count adds none.
  if (frameCount != 0 && frameCount < icons.size()) icons.resize(frameCount);

  for (const auto& icon : icons) {
    CursorImage img;
    if (!parseDirectory(icon, img, error)) return false;
    out.frames.push_back(std::move(img));
  }
  // A header without a step count plays each frame once.
  size_t steps = stepCount ? std::min<size_t>(stepCount, kMaxSteps) : out.frames.size();
  if (!(flags & 2)) steps = std::min(steps, out.frames.size());  // without a sequence, step i shows frame i
  for (size_t i = 0; i < steps; ++i) {
    CursorStep s;
    // Steps beyond the end of a short sequence show the frame of their own number. A stored index
    // too large for a signed 32-bit value turns negative and is refused by the next check.
    s.frame = static_cast<int32_t>((flags & 2) && i < sequence.size() ? sequence[i] : i);
    if (s.frame < 0 || size_t(s.frame) >= out.frames.size()) return fail(error, "cursor step names a missing frame");
    // Steps without a rate of their own use the header's. The cap of 3600 jiffies, one minute,
    // also keeps the later multiplication by 1000 within 32 bits.
    const uint32_t jiffies = i < rates.size() ? rates[i] : defaultRate;
    // A step of no length would spin the animation: it lasts one jiffy.
    s.jiffies = static_cast<int32_t>(jiffies == 0 ? 1 : std::min<uint32_t>(jiffies, 60 * 60));
    out.steps.push_back(s);
  }
  // One step has nothing to advance to, so HOSTanimateCursor skips it.
  out.animated = out.steps.size() > 1;
  return true;
}

// ---- system cursors

struct SystemCursor {
  CursorData data;
  // One entry per frame at the same index, null where SDL could not make it; empty when video was
  // not running at creation.
  std::vector<SDL_Cursor*> sdl;
  bool arrow = false;
};

struct CursorState {
  std::map<HostCursor, SystemCursor> cursors;
  // Handles count up from 1 and are not reused after a free; 0 is kept for no cursor.
  HostCursor next = 1;
  HostCursor arrow = 0;
  HostCursor shown = 0;
  // This step and its start time belong to the shown cursor only, so hidden cursors keep no
  // position.
  size_t step = 0;
  uint32_t stepStart = 0;
};

CursorState C;

void show(SystemCursor& c, size_t step) {
  if (c.sdl.empty()) return;
  // The arrow has no parsed steps, so indexing them would run off an empty vector.
  const size_t frame = c.arrow ? 0 : size_t(c.data.steps[step].frame);
  // If this frame's cursor could not be made, the previous pointer image stays.
  if (frame < c.sdl.size() && c.sdl[frame]) SDL_SetCursor(c.sdl[frame]);
  SDL_ShowCursor(SDL_ENABLE);
}

}  // namespace

bool HOSTparseCursor(std::span<const uint8_t> file, CursorData& out, std::string& error) {
  out = CursorData{};
  const Reader r{file};
  if (r.has(0, 12) && std::memcmp(file.data(), "RIFF", 4) == 0 && std::memcmp(file.data() + 8, "ACON", 4) == 0)
    return parseAnimated(file, out, error);
  CursorImage img;
  if (!parseDirectory(file, img, error)) return false;
  out.frames.push_back(std::move(img));
  // A zero duration is harmless here: animated stays false, so the length is not read.
  out.steps.push_back(CursorStep{0, 0});
  return true;
}

// Needs SDL video running to make real cursors. Without it the caller still gets a valid handle,
// but showing that handle changes nothing.
HostCursor HOSTcreateCursor(const CursorData& data) {
  if (data.frames.empty() || data.steps.empty()) return 0;
  SystemCursor c;
  c.data = data;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    for (const CursorImage& img : c.data.frames) {
      // The surface borrows the frame's pixels rather than copying them. SDL_CreateColorCursor
      // makes its own copy, so the surface can be freed right after.
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(img.pixels.data()), img.width,
                                                          img.height, 32, img.width * 4, SDL_PIXELFORMAT_ARGB8888);
      // A failure still takes its place in the list, so later frames keep their index.
      c.sdl.push_back(s ? SDL_CreateColorCursor(s, img.hotX, img.hotY) : nullptr);
      if (s) SDL_FreeSurface(s);
    }
  }
  const HostCursor h = C.next++;
  C.cursors.emplace(h, std::move(c));
  return h;
}

HostCursor HOSTarrowCursor() {
  if (C.arrow) return C.arrow;
  SystemCursor c;
  c.arrow = true;
  if (SDL_WasInit(SDL_INIT_VIDEO)) c.sdl.push_back(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW));
  C.arrow = C.next++;
  C.cursors.emplace(C.arrow, std::move(c));
  return C.arrow;
}

void HOSTfreeCursor(HostCursor cursor) {
  if (cursor == C.arrow) return;  // the arrow lives as long as the layer
  auto it = C.cursors.find(cursor);
  if (it == C.cursors.end()) return;
  // Hidden before its SDL cursors are freed, so the state never names an erased handle. This call
  // leaves the map alone, so the iterator stays valid.
  if (C.shown == cursor) HOSTsetCursor(0);
  for (SDL_Cursor* s : it->second.sdl)
    if (s) SDL_FreeCursor(s);
  C.cursors.erase(it);
}

void HOSTsetCursor(HostCursor cursor) {
  auto it = C.cursors.find(cursor);
  // Handle 0 is never in the map, so hiding and an unknown handle share this branch.
  if (it == C.cursors.end()) {
    C.shown = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  C.shown = cursor;
  // Setting a cursor restarts its animation even if it is already shown; calling this every frame
  // would hold it at the first step.
  C.step = 0;
  C.stepStart = HOSTnowMs();
  show(it->second, 0);
}

void HOSTanimateCursor() {
  auto it = C.cursors.find(C.shown);
  if (it == C.cursors.end() || !it->second.data.animated) return;
  SystemCursor& c = it->second;
  const uint32_t now = HOSTnowMs();
  const size_t before = C.step;
  // At most one pass over the steps per call, so a late frame never loops long.
  for (size_t n = 0; n < c.data.steps.size(); ++n) {
    // Whole milliseconds, rounded down: 1 jiffy gives 16, 6 give 100.
    const uint32_t length = uint32_t(c.data.steps[C.step].jiffies) * 1000u / 60u;
    // Unsigned subtraction gives the right elapsed time even across a wrap of the 32-bit
    // millisecond count.
    if (now - C.stepStart < length) break;
    // Moves on by the step's length, not to now, so lateness carries over: with 100 ms steps, a
    // call after 250 ms advances two steps and leaves 50 ms already spent in the third.
    C.stepStart += length;
    C.step = (C.step + 1) % c.data.steps.size();
  }
  // SDL is called only when the step changed.
  if (C.step != before) show(c, C.step);
}
