// tarvose-tool: writes B,G,R,A pixel rows as a PNG file.
#include "tools/png_file.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// Holds no object with a destructor, so that a libpng error may jump out of it.
bool encode(FILE* f, png_bytepp rows, int32_t width, int32_t height) {
  // With no error handlers given, libpng reports an error by jumping to the setjmp point below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp returns 0 when first called and nonzero when a later libpng call fails, so this one
  // branch cleans up for both a missing info struct and a failed write.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool TOOLwritePng(const std::string& path, const uint8_t* bgra, int32_t width, int32_t height, int32_t pitch,
                  bool opaque) {
  if (!bgra || width <= 0 || height <= 0) return false;
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    // Source rows are pitch bytes apart, while the copy is packed at width * 4.
    const uint8_t* s = bgra + size_t(pitch) * size_t(y);
    uint8_t* d = rgba.data() + size_t(width) * 4 * size_t(y);
    rows[size_t(y)] = d;
    for (int32_t x = 0; x < width; ++x, s += 4, d += 4) {
      // B,G,R,A bytes 10, 20, 30, 40 become 30, 20, 10, 40.
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = opaque ? 255 : s[3];
    }
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = encode(f, rows.data(), width, height);
  // fclose stands first so that the file is closed even after a failed encode; it can also report
  // buffered data that did not reach the disk.
  if (std::fclose(f) != 0 || !ok) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return false;
  }
  return true;
}
