// The cells scene's pictures, on the key colour 0xFF00FF00: eight frames of a star turning a
// quarter round, and twelve 10 x 10 parts of a box with rounded corners.
#include <algorithm>
#include <cmath>

#include "sample_pictures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void key(uint8_t (&p)[4]) { p[0] = 0, p[1] = 255, p[2] = 0, p[3] = 255; }
void rgb(uint8_t (&p)[4], uint8_t r, uint8_t g, uint8_t b) { p[0] = b, p[1] = g, p[2] = r, p[3] = 255; }

// A four-pointed star in a 32 x 32 frame, turned by turn radians.
void star(int x, int y, double turn, uint8_t (&p)[4]) {
  const double dx = x - 15.5, dy = y - 15.5, d = std::hypot(dx, dy);
  const double reach = 7.0 + 8.5 * std::pow(std::fabs(std::cos(2 * (std::atan2(dy, dx) - turn))), 3);
  if (d > reach) return key(p);
  if (d > reach - 1.6) return rgb(p, 120, 60, 10);
  const double glow = 1.0 - d / 16;
  rgb(p, 255, uint8_t(170 + 80 * glow), uint8_t(40 + 150 * glow * glow));
}

// Part k of the box: the top row 0-3, the middle rows 4-7, the bottom row 8-11; in each row
// the left edge, the second column, the middle and the right edge.
void part(int k, int x, int y, uint8_t (&p)[4]) {
  const int row = k / 4, col = k % 4;
  const bool top = row == 0, bottom = row == 2, left = col == 0, right = col == 3;
  // Distance inward from the box's outer edge, rounded at the corners (radius 7).
  const int ix = left ? x : right ? 9 - x : 10, iy = top ? y : bottom ? 9 - y : 10;
  double inward = std::min(ix, iy);
  if (ix < 7 && iy < 7) inward = 7 - std::hypot(7 - ix - 0.5, 7 - iy - 0.5);
  if (inward < 0) return key(p);
  if (inward < 2.5) return rgb(p, 200, 220, 255);
  if (inward < 3.5) return rgb(p, 90, 110, 170);
  // A small diamond marks the second column of the top row.
  if (top && col == 1 && std::abs(x - 5) + std::abs(y - 5) < 2) return rgb(p, 200, 220, 255);
  rgb(p, 24, 32, 72);
}

}  // namespace

bool SAMPLEdrawCellPictures(const std::filesystem::path& dir) {
  bool ok = SAMPLEwriteBmp32(dir / "star.bmp", 256, 32, [](int x, int y, uint8_t (&p)[4]) {
    star(x % 32, y, (x / 32) * kPi / 16, p);
  });
  ok &= SAMPLEwriteBmp32(dir / "frame_parts.bmp", 120, 10,
                         [](int x, int y, uint8_t (&p)[4]) { part(x / 10, x % 10, y, p); });
  return ok;
}
