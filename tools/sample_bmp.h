// The sample pictures' writer: 32-bit top-down BMP files painted pixel by pixel.
#pragma once
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "host/bytes.h"

// B, G, R, A of pixel (x, y).
using Painter = std::function<void(int x, int y, uint8_t (&px)[4])>;

inline bool writeBmp32(const std::filesystem::path& path, int w, int h, const Painter& paint) {
  std::vector<uint8_t> v(54, 0);
  v[0] = 'B';
  v[1] = 'M';
  HOSTwriteU32(v.data() + 10, 54);
  HOSTwriteU32(v.data() + 14, 40);
  HOSTwriteU32(v.data() + 18, uint32_t(w));
  HOSTwriteU32(v.data() + 22, uint32_t(-h));  // top-down rows
  v[26] = 1;
  v[28] = 32;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t px[4] = {0, 0, 0, 255};
      paint(x, y, px);
      v.insert(v.end(), px, px + 4);
    }
  HOSTwriteU32(v.data() + 2, uint32_t(v.size()));
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size()));
  return bool(out);
}

inline uint8_t byte(double v) { return uint8_t(std::lround(std::fmin(255.0, std::fmax(0.0, v)))); }

// The town scene's pictures: map, hit mask, icons and their mask, day boxes, digits, bars and
// the location pictures.
bool SAMPLEwriteTownPictures(const std::filesystem::path& dir);
