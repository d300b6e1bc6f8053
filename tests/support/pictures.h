// Test helpers: picture files written and read back, an in-memory picture store that the
// display layer loads from, and the pixels of a surface.
#pragma once
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gamestate/file_registry.h"
#include "gamestate/restore_lists.h"
#include "platform/display/display.h"
#include "platform/display/loader.h"
#include "platform/display/surface.h"
#include "script/cells.h"
#include "tests/support/bytes.h"

namespace fixtures {

// A BMP: 14 + 40 header bytes, then the palette bytes, then rows exactly as given (already
// padded and in stored order).
inline std::vector<uint8_t> bmp(int32_t width, int32_t height, int bits, const std::vector<uint8_t>& palette,
                                const std::vector<uint8_t>& rows) {
  // The vector starts zeroed, so header fields not set below, compression among them, stay 0.
  std::vector<uint8_t> v(54 + palette.size());
  v[0] = 'B';
  v[1] = 'M';
  // Where the rows begin: an 8-byte palette gives 54 + 8 = 62.
  TESTput32(v, 10, uint32_t(54 + palette.size()));
  TESTput32(v, 14, 40);
  TESTput32(v, 18, uint32_t(width));
  // A negative height keeps its bits through the cast; in a BMP it marks rows stored top-down.
  TESTput32(v, 22, uint32_t(height));
  TESTput16(v, 26, 1);
  TESTput16(v, 28, uint32_t(bits));
  if (!palette.empty()) std::memcpy(v.data() + 54, palette.data(), palette.size());
  v.insert(v.end(), rows.begin(), rows.end());
  TESTput32(v, 2, uint32_t(v.size()));
  return v;
}

// Input for png. trnsAlpha and trnsColour pick the two forms of the tRNS chunk: an alpha per
// palette entry, or one colour that counts as transparent. height must not be 0 and rows must hold
// that many rows of equal length, because the row size is found by division.
struct PngSpec {
  int width = 1, height = 1, colourType = PNG_COLOR_TYPE_RGB, depth = 8;
  std::vector<uint8_t> rows;  // packed rows as PNG stores them, height x rowbytes
  std::vector<png_color> palette;
  std::vector<uint8_t> trnsAlpha;  // palette images
  bool trnsColour = false;
  png_color_16 trns{};
  bool interlace = false;
};

// libpng delivers the file in pieces; the vector registered with png_set_write_fn comes back as
// the io pointer and grows by each piece.
inline void pngWrite(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
// Has to exist although it does nothing: given a null flush function, libpng may use its default,
// which takes the io pointer for a FILE.
inline void pngFlush(png_structp) {}

inline std::vector<uint8_t> png(const PngSpec& p) {
  std::vector<uint8_t> out;
  png_structp w = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(w);
  if (setjmp(png_jmpbuf(w))) {
    png_destroy_write_struct(&w, &info);
    return {};
  }
  png_set_write_fn(w, &out, pngWrite, pngFlush);
  png_set_IHDR(w, info, uint32_t(p.width), uint32_t(p.height), p.depth, p.colourType,
               p.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!p.palette.empty()) png_set_PLTE(w, info, p.palette.data(), int(p.palette.size()));
  if (!p.trnsAlpha.empty())
    png_set_tRNS(w, info, p.trnsAlpha.data(), int(p.trnsAlpha.size()), nullptr);
  if (p.trnsColour) png_set_tRNS(w, info, nullptr, 0, &p.trns);
  png_write_info(w, info);
  // 12 bytes of 2x2 RGB at 8 bits give 12 / 2 = 6 bytes a row.
  const size_t rowBytes = p.rows.size() / size_t(p.height);
  std::vector<png_bytep> rows(size_t(p.height));
  for (int i = 0; i < p.height; ++i) rows[size_t(i)] = const_cast<uint8_t*>(p.rows.data()) + rowBytes * size_t(i);
  png_write_image(w, rows.data());
  png_write_end(w, info);
  png_destroy_write_struct(&w, &info);
  return out;
}

// A PNG file read back as 8-bit RGBA rows.
struct RgbaPicture {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> bytes;
  // Rows have no padding: in a picture 10 wide, (2, 1) starts at byte (10 + 2) * 4 = 48.
  // Coordinates are not checked.
  const uint8_t* at(uint32_t x, uint32_t y) const { return &bytes[(size_t(y) * width + x) * 4]; }
};
// Works in two steps: the first reads the header, and the format set in between makes the second
// convert the pixels to RGBA. When the second step fails, out already has its new size.
inline bool readPng(const std::string& path, RgbaPicture& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  out.width = image.width;
  out.height = image.height;
  out.bytes.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out.bytes.data(), 0, nullptr) != 0;
}

// Pictures served by name instead of the file layer.
inline std::map<std::string, std::vector<uint8_t>>& store() {
  // A static in an inline function is one object for the whole program, so a test and the two
  // plain functions below see the same pictures.
  static std::map<std::string, std::vector<uint8_t>> files;
  return files;
}
inline int storeResolve(char* out, uint32_t cap, uint32_t* flags, const char* name, const char*, uint32_t) {
  for (const char* ext : {"", ".PNG", ".BMP"}) {
    const std::string candidate = std::string("Graph\\") + name + ext;
    if (store().count(candidate) && candidate.size() < cap) {
      std::strcpy(out, candidate.c_str());
      if (flags) *flags = 0x10000;
      return 1;
    }
    if (store().count(std::string(name) + ext) && std::strlen(name) + std::strlen(ext) < cap) {
      std::strcpy(out, (std::string(name) + ext).c_str());
      return 1;
    }
  }
  return 0;
}
// Needs the exact stored name, as storeResolve writes it. The malloc buffer is handed to the
// caller; its extra byte keeps the request above zero for an empty picture.
inline uint8_t* storeRead(const char* name, uint32_t* size, uint32_t, uint32_t) {
  auto it = store().find(name);
  if (it == store().end()) return nullptr;
  auto* buf = static_cast<uint8_t*>(std::malloc(it->second.size() + 1));
  std::memcpy(buf, it->second.data(), it->second.size());
  if (size) *size = uint32_t(it->second.size());
  return buf;
}

// Pictures come from an empty store instead of the file layer.
inline void servePictures() {
  // Add pictures after this call, since it drops those already there.
  store().clear();
  PictureFiles = PictureFileServices{storeResolve, storeRead};
}

// Reads the first of pixels, bitmap and interface that is set. pitch is in bytes, so it is not
// scaled by 4 as x is; the position is not checked against the surface's size.
inline uint32_t pixel(int32_t slot, int32_t x, int32_t y) {
  const Surface* s = DXGLsurf(slot);
  uint8_t* px = s->pixels ? s->pixels : (s->bitmap ? s->bitmap : s->interface);
  uint32_t v;
  std::memcpy(&v, px + size_t(s->pitch) * y + size_t(x) * 4, 4);
  return v;
}

}  // namespace fixtures
