// Picture decoding: BMP through the twelve row converters, PNG through libpng.
#include "platform/display/picture.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/bytes.h"
#include "platform/display/surface.h"

namespace {

// Turns BMP or PNG bytes held in memory into surface pixels with blue first. IMGpictureSize tells
// the two formats apart and gives the size to make a surface with; IMGdecodePicture then takes the
// same bytes and the format flag. A BMP goes through IMGreadBmpInfo, whose bounds checks
// IMGdecodeBmp relies on, and then through the converter that IMGfindConverter picks by file and
// surface depth. A PNG is read once for its size and again for its pixels, with a new PngReader
// each time because reading moves the cursor.
inline uint32_t to555(uint8_t b, uint8_t g, uint8_t r) { return (uint32_t(r >> 3) << 10) | (uint32_t(g >> 3) << 5) | (b >> 3); }
// A 5-bit channel widened: c x 8 + 7, and 0 stays 0.
inline uint8_t widen5(uint32_t c) { return c ? uint8_t(c * 8 + 7) : 0; }

// Hands fn the two row starts and the pixel number, not pixel addresses, because source and
// destination pixels may differ in width. With a srcStep of -16, row 2 starts 32 bytes before src.
// A width or height of 0 calls fn for no pixel.
template <typename PixelFn>
void eachRow(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst, ptrdiff_t srcStep, int32_t dstPitch,
             PixelFn fn) {
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* s = src + srcStep * y;
    // The pitch is widened before the multiplication, so a late row's offset is not computed in 32
    // bits.
    uint8_t* d = dst + ptrdiff_t(dstPitch) * y;
    for (int32_t x = 0; x < width; ++x) fn(s, d, x);
  }
}

}  // namespace

void IMGconvPal8To16(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, ptrdiff_t step, int32_t pitch,
                     const uint8_t* pal) {
  eachRow(src, w, h, dst, step, pitch, [pal](const uint8_t* s, uint8_t* d, int32_t x) {
    // A palette entry takes four bytes with B, G, R first, so index 3 starts at byte 12. to555
    // keeps the top five bits of each colour: B 255, G 128, R 8 gives 31 + 512 + 1024 = 1567.
    const uint8_t* e = pal + s[x] * 4;
    HOSTwriteU16(d + x * 2, to555(e[0], e[1], e[2]));
  });
}
void IMGconvPal8To24(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, ptrdiff_t step, int32_t pitch,
                     const uint8_t* pal) {
  eachRow(src, w, h, dst, step, pitch, [pal](const uint8_t* s, uint8_t* d, int32_t x) {
    std::memcpy(d + x * 3, pal + s[x] * 4, 3);
  });
}
void IMGconvPal8To32(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, ptrdiff_t step, int32_t pitch,
                     const uint8_t* pal) {
  eachRow(src, w, h, dst, step, pitch, [pal](const uint8_t* s, uint8_t* d, int32_t x) {
    // The fourth palette byte goes along as stored, whereas the 16-bit and 24-bit sources get a 0
    // there.
    std::memcpy(d + x * 4, pal + s[x] * 4, 4);
  });
}
void IMGconv16To16(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, ptrdiff_t step, int32_t pitch,
                   const uint8_t*) {
  // Equal depths need no work per pixel. The copy length comes from the width and not the pitch,
  // so row padding is neither read nor overwritten.
  for (int32_t y = 0; y < h; ++y) std::memcpy(dst + ptrdiff_t(pitch) * y, src + step * y, size_t(w) * 2);
}
void IMGconv16To24(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, ptrdiff_t step, int32_t pitch,
                   const uint8_t*) {
  eachRow(src, w, h, dst, step, pitch, [](const uint8_t* s, uint8_t* d, int32_t x) {
    const uint32_t v = HOSTreadU16(s + x * 2);
    // Blue sits in the low five bits, red in bits 10 to 14, and bit 15 is dropped: 0x7C1F splits
    // into 31, 0, 31 and is written as 255, 0, 255.
    d[x * 3] = widen5(v & 31);
    d[x * 3 + 1] = widen5((v >> 5) & 31);
    d[x * 3 + 2] = widen5((v >> 10) & 31);
  });
}
void IMGconv16To32(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, ptrdiff_t step, int32_t pitch,
                   const uint8_t*) {
  eachRow(src, w, h, dst, step, pitch, [](const uint8_t* s, uint8_t* d, int32_t x) {
    const uint32_t v = HOSTreadU16(s + x * 2);
    d[x * 4] = widen5(v & 31);
    d[x * 4 + 1] = widen5((v >> 5) & 31);
    d[x * 4 + 2] = widen5((v >> 10) & 31);
    d[x * 4 + 3] = 0;
  });
}
void IMGconv24To16(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, ptrdiff_t step, int32_t pitch,
                   const uint8_t*) {
  eachRow(src, w, h, dst, step, pitch, [](const uint8_t* s, uint8_t* d, int32_t x) {
    HOSTwriteU16(d + x * 2, to555(s[x * 3], s[x * 3 + 1], s[x * 3 + 2]));
  });
}
void IMGconv24To24(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, ptrdiff_t step, int32_t pitch,
                   const uint8_t*) {
  for (int32_t y = 0; y < h; ++y) std::memcpy(dst + ptrdiff_t(pitch) * y, src + step * y, size_t(w) * 3);
}
void IMGconv24To32(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, ptrdiff_t step, int32_t pitch,
                   const uint8_t*) {
  eachRow(src, w, h, dst, step, pitch, [](const uint8_t* s, uint8_t* d, int32_t x) {
    std::memcpy(d + x * 4, s + x * 3, 3);
    d[x * 4 + 3] = 0;
  });
}
void IMGconv32To16(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, ptrdiff_t step, int32_t pitch,
                   const uint8_t*) {
  eachRow(src, w, h, dst, step, pitch, [](const uint8_t* s, uint8_t* d, int32_t x) {
    HOSTwriteU16(d + x * 2, to555(s[x * 4], s[x * 4 + 1], s[x * 4 + 2]));
  });
}
void IMGconv32To24(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, ptrdiff_t step, int32_t pitch,
                   const uint8_t*) {
  eachRow(src, w, h, dst, step, pitch, [](const uint8_t* s, uint8_t* d, int32_t x) {
    std::memcpy(d + x * 3, s + x * 4, 3);
  });
}
void IMGconv32To32(const uint8_t* src, int32_t w, int32_t h, uint8_t* dst, ptrdiff_t step, int32_t pitch,
                   const uint8_t*) {
  // The fourth byte of each pixel is carried over unchanged, not set to 0 as in the 16-bit and
  // 24-bit cases.
  for (int32_t y = 0; y < h; ++y) std::memcpy(dst + ptrdiff_t(pitch) * y, src + step * y, size_t(w) * 4);
}

namespace {

// One file depth with its converter for each surface depth. IMGfindConverter searches by fileBits,
// so the order of the rows does not matter.
struct ConverterRow {
  int32_t fileBits;
  IMGrowConverter to16, to24, to32;
};
constexpr ConverterRow kConverters[] = {
    {8, IMGconvPal8To16, IMGconvPal8To24, IMGconvPal8To32},
    {16, IMGconv16To16, IMGconv16To24, IMGconv16To32},
    {24, IMGconv24To16, IMGconv24To24, IMGconv24To32},
    {32, IMGconv32To16, IMGconv32To24, IMGconv32To32},
};

// --- PNG ---------------------------------------------------------------------------------

constexpr size_t kPngSignature = 8;
constexpr png_alloc_size_t kMaxChunkBytes = 8 * 1024 * 1024;

// The cursor stays at or below length: it starts at 0 and moves on only after IMGpngReadProc has
// checked the count.
struct PngSource {
  const uint8_t* data;
  size_t length;
  size_t cursor;
};

void IMGpngReadProc(png_structp png, png_bytep out, png_size_t count) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  // The subtraction cannot wrap, while cursor + count could with a huge count. png_error does not
  // return, so the copy below runs only when the bytes are there.
  if (count > src->length - src->cursor) png_error(png, "read past the end of the data");
  std::memcpy(out, src->data + src->cursor, count);
  src->cursor += count;
}

// Errors end the decode through the jump buffer, quietly: the caller reports the failure.
void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

// Every block libpng asks for is bounded: a forged length then ends the decode as an
// out-of-memory error instead of reserving gigabytes.
constexpr png_alloc_size_t kMaxPngBlock = 64 * 1024 * 1024;
png_voidp pngMalloc(png_structp, png_alloc_size_t size) { return size <= kMaxPngBlock ? std::malloc(size) : nullptr; }
void pngFree(png_structp, png_voidp block) { std::free(block); }

// Null and short data are turned down first, because the signature comparison reads eight bytes;
// it gives 0 for a match.
bool isPng(const uint8_t* data, size_t length) {
  return data && length >= kPngSignature && png_sig_cmp(data, 0, kPngSignature) == 0;
}

// Owns the libpng structs for one pass through the data. libpng holds the address of src, so a
// reader must stay where it was built and must not be copied, and the data must outlive it.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  png_infop endInfo = nullptr;
  PngSource src{};
  PngReader(const uint8_t* data, size_t length) : src{data, length, 0} {
    png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning, nullptr, pngMalloc,
                                   pngFree);
    if (!png) return;
    info = png_create_info_struct(png);
    endInfo = png_create_info_struct(png);
    png_set_read_fn(png, &src, IMGpngReadProc);
    // A chunk's stated length is allocated before its data is read: a cut or forged file
    // must not ask for gigabytes. Nothing the decode needs comes near this size.
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
  }
  // Also serves a half-built reader: what was not created is still null, which libpng accepts
  // here.
  ~PngReader() { png_destroy_read_struct(&png, &info, &endInfo); }
  bool ok() const { return png && info && endInfo; }
};

// Holds no object with a destructor, so that a libpng error may jump out of it.
bool readHeader(PngReader& r, png_uint_32& width, png_uint_32& height) {
  // The jump target must be set before the first libpng call that can fail; pngError then lands
  // here with 1 and the function returns false.
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_read_info(r.png, r.info);
  int depth = 0, colour = 0;
  png_get_IHDR(r.png, r.info, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
  return true;
}

bool readImage(PngReader& r, png_bytepp rows, size_t rowBytes) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_read_info(r.png, r.info);
  // Colour type and tRNS are taken now, while the info still describes the file;
  // png_read_update_info rewrites it to describe the transformed rows.
  const int colour = png_get_color_type(r.png, r.info);
  const bool trns = png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
  // These transforms bring the pixels to four bytes in B,G,R,A order: palette, low-depth grey and
  // tRNS are expanded, grey becomes RGB, and 16-bit samples are cut to 8. A picture without alpha
  // gets 0xFF as its fourth byte; one with tRNS already has alpha from the expansion.
  png_set_expand(r.png);
  png_set_gray_to_rgb(r.png);
  png_set_strip_16(r.png);
  png_set_bgr(r.png);
  if (!(colour & PNG_COLOR_MASK_ALPHA) && !trns) png_set_add_alpha(r.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  // libpng writes whole rows, so a row longer than the pitch is refused before the first pixel is
  // written: a width of 100 needs a pitch of at least 400.
  if (png_get_rowbytes(r.png, r.info) > rowBytes) return false;
  png_read_image(r.png, rows);
  // Reads the chunks after the pixels too, so a file cut off behind its last row still counts as
  // failed.
  png_read_end(r.png, r.endInfo);
  return true;
}

bool decodePng(uint8_t* pixels, int32_t pitch, int32_t width, int32_t height, const uint8_t* data, size_t length) {
  PngReader r(data, length);
  if (!r.ok()) return false;
  if (int64_t(pitch) < int64_t(width) * 4) return false;
  // The row table lives here and not in readImage, because a jump out of that function would skip
  // the vector's destructor.
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int32_t i = 0; i < height; ++i) rows[size_t(i)] = pixels + size_t(pitch) * size_t(i);
  return readImage(r, rows.data(), size_t(pitch));
}

}  // namespace

IMGrowConverter IMGfindConverter(int32_t fileBits, int32_t surfaceBits) {
  for (const ConverterRow& row : kConverters) {
    if (row.fileBits != fileBits) continue;
    if (surfaceBits == 16) return row.to16;
    if (surfaceBits == 24) return row.to24;
    if (surfaceBits == 32) return row.to32;
  }
  return nullptr;
}

// The outputs are written after the last check, so a failed probe leaves them as they were; null
// ones are skipped. The depth is 32 whatever the file stores, since readImage delivers four bytes
// per pixel.
int IMGprobePng(const uint8_t* data, size_t length, int32_t* outBits, int32_t* outWidth, int32_t* outHeight) {
  if (!isPng(data, length)) return 0;
  PngReader r(data, length);
  png_uint_32 w = 0, h = 0;
  if (!r.ok() || !readHeader(r, w, h)) return 0;
  if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return 0;
  if (outBits) *outBits = 32;
  if (outWidth) *outWidth = int32_t(w);
  if (outHeight) *outHeight = int32_t(h);
  return 1;
}

// No buffer size is passed in, so the caller must provide pitch x height bytes for the picture's
// own height. The size is probed first because the rows have to be cleared when the decode stops
// part-way.
int IMGdecodePng(uint8_t* pixels, int32_t bytesPerPixel, int32_t pitch, const uint8_t* data, size_t length) {
  if (!pixels || !data || bytesPerPixel != 4 || pitch <= 0) return 0;
  int32_t w = 0, h = 0;
  if (!IMGprobePng(data, length, nullptr, &w, &h)) return 0;
  if (decodePng(pixels, pitch, w, h, data, length)) return 1;
  for (int32_t y = 0; y < h; ++y) std::memset(pixels + size_t(pitch) * y, 0, size_t(w) * 4);
  return 0;
}

// --- BMP ---------------------------------------------------------------------------------

namespace {

// Stored rows are padded to a multiple of four bytes: 5 pixels at 24 bits take (15 + 3) & ~3 = 16.
// The default case rounds up in bits, so 33 pixels at 1 bit take (33 + 31) / 32 * 4 = 8. A depth
// of 0 counts as 1.
int64_t storedRowBytes(int32_t width, int32_t bits) {
  switch (bits) {
    case 8: return (int64_t(width) + 3) & ~int64_t(3);
    case 16: return (int64_t(width) * 2 + 3) & ~int64_t(3);
    case 24: return (int64_t(width) * 3 + 3) & ~int64_t(3);
    case 32: return int64_t(width) * 4;
    default: return (int64_t(width) * (bits > 0 ? bits : 1) + 31) / 32 * 4;
  }
}

// The bytes of a stored row that hold its pixels, the padding left out.
int64_t rowPixelBytes(int32_t width, int32_t bits) {
  return (int64_t(width) * (bits > 0 ? bits : 1) + 7) / 8;
}

}  // namespace

int IMGreadBmpInfo(std::span<const uint8_t> data, BmpInfo& info) {
  // The depth at offset 28 is the last field read and takes two bytes, hence 30.
  if (data.size() < 30) return 0;
  info.dataOffset = HOSTreadU32(data.data() + 10);
  info.width = int32_t(HOSTreadU32(data.data() + 18));
  info.height = int32_t(HOSTreadU32(data.data() + 22));
  info.bits = HOSTreadU16(data.data() + 28);
  // INT32_MIN has no positive counterpart in 32 bits; refusing it lets IMGdecodeBmp and
  // IMGpictureSize negate the height.
  if (info.width < 0 || info.height == INT32_MIN) return 0;
  const int64_t rowsHigh = info.height < 0 ? -int64_t(info.height) : info.height;
  if (int64_t(info.width) * rowsHigh > kMaxSurfacePixels) return 0;
  // Only the bytes the rows are read from must be there: the last row needs no padding.
  int64_t need = int64_t(info.dataOffset);
  // Width 5, height 2, 24 bits and an offset of 54 need 54 + 16 + 15 = 85 bytes. An empty picture
  // needs just the offset to lie within the data.
  if (info.width > 0 && rowsHigh > 0)
    need += storedRowBytes(info.width, info.bits) * (rowsHigh - 1) + rowPixelBytes(info.width, info.bits);
  return need <= int64_t(data.size()) ? 1 : 0;
}

// The info must come from a successful IMGreadBmpInfo on the same data, as the row reads are not
// checked again here.
void IMGdecodeBmp(Surface& surface, std::span<const uint8_t> data, const BmpInfo& info) {
  const IMGrowConverter convert = IMGfindConverter(info.bits, surface.bitsPerPixel);
  uint8_t* dst = surface.pixels ? surface.pixels : (surface.bitmap ? surface.bitmap : surface.interface);
  if (!convert || !dst) return;
  // A picture larger than the surface loses its right and bottom edges. The step below still uses
  // the stored width, since clipping does not move the rows in the file.
  const int32_t width = info.width < surface.width ? info.width : surface.width;
  int32_t height = info.height < 0 ? -info.height : info.height;
  if (height > surface.height) height = surface.height;
  if (width == 0 || height == 0) return;
  // The palette follows the headers; a short one reads as zero entries.
  uint8_t palette[1024] = {};
  if (data.size() > 54) std::memcpy(palette, data.data() + 54, data.size() - 54 < 1024 ? data.size() - 54 : 1024);
  const int64_t row = storedRowBytes(info.width, info.bits);
  const uint8_t* first = data.data() + info.dataOffset;
  ptrdiff_t step = ptrdiff_t(row);
  // With a positive height the last stored row is the top one. Height 3 with 16-byte rows starts
  // 32 bytes in and steps by -16.
  if (info.height > 0) {
    first += row * (info.height - 1);
    step = -step;
  }
  convert(first, width, height, dst, step, surface.pitch, palette);
}

// The png flag is set even when the result is 0. An oversized PNG has its width and height filled
// in before it is refused; a BMP meets the same limit inside IMGreadBmpInfo.
int IMGpictureSize(std::span<const uint8_t> data, int32_t& width, int32_t& height, bool& png) {
  png = isPng(data.data(), data.size());
  if (png) {
    if (!IMGprobePng(data.data(), data.size(), nullptr, &width, &height)) return 0;
    return int64_t(width) * height <= kMaxSurfacePixels ? 1 : 0;
  }
  BmpInfo info;
  if (!IMGreadBmpInfo(data, info)) return 0;
  width = info.width;
  height = info.height < 0 ? -info.height : info.height;
  return 1;
}

// A PNG larger than the surface is refused, while a BMP is clipped to it. The BMP branch returns 1
// even when its header cannot be read.
int IMGdecodePicture(Surface& surface, std::span<const uint8_t> data, bool png) {
  if (png) {
    uint8_t* px = surface.pixels ? surface.pixels : (surface.bitmap ? surface.bitmap : surface.interface);
    int32_t w = 0, h = 0;
    if (!IMGprobePng(data.data(), data.size(), nullptr, &w, &h) || w > surface.width || h > surface.height) return 0;
    return IMGdecodePng(px, surface.bytesPerPixel, surface.pitch, data.data(), data.size());
  }
  BmpInfo info;
  if (IMGreadBmpInfo(data, info)) IMGdecodeBmp(surface, data, info);
  return 1;
}
