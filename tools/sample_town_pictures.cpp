// The town scene's pictures: a map of three places with its hit mask (the red byte names the
// place: 24 the park, 40 the cafe, 56 the school), two characters' icons with their mask, the
// calendar's day boxes and digits, stat bars and the places' pictures.
#include <cmath>
#include <cstdlib>

#include "tools/sample_pictures.h"

namespace {

enum Place { kNone, kPark, kCafe, kSchool };

Place placeAt(int x, int y) {
  if (std::hypot(x - 200, y - 370) < 90) return kPark;
  if (x >= 520 && x < 680 && y >= 280 && y < 390) return kCafe;
  if (x >= 300 && x < 500 && y >= 140 && y < 240) return kSchool;
  return kNone;
}

// Seven segments a to g of each digit.
const uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

bool segmentAt(int digit, int x, int y) {
  const uint8_t s = kSegments[digit];
  const bool across = x >= 3 && x < 13, left = x >= 1 && x < 4, right = x >= 12 && x < 15;
  return ((s & 0x01) && across && y >= 1 && y < 4) || ((s & 0x02) && right && y >= 2 && y < 12) ||
         ((s & 0x04) && right && y >= 12 && y < 22) || ((s & 0x08) && across && y >= 20 && y < 23) ||
         ((s & 0x10) && left && y >= 12 && y < 22) || ((s & 0x20) && left && y >= 2 && y < 12) ||
         ((s & 0x40) && across && y >= 11 && y < 13);
}

// A little figure 48 pixels high: head and body; frame 1 and 3 bob up, 2 and 3 glow.
bool figureAt(int frame, int x, int y) {
  const int lift = frame % 2 ? 3 : 0;
  const double head = std::hypot(x - 24, y - 14 + lift);
  const bool body = y >= 22 - lift && y < 46 - lift && std::abs(x - 24) <= (y - 16 + lift) / 2;
  return head < 8 || body;
}

bool glowAt(int frame, int x, int y) { return frame >= 2 && std::abs(std::hypot(x - 24, y - 26) - 21) < 2; }

}  // namespace

bool SAMPLEwriteTownPictures(const std::filesystem::path& dir) {
  bool ok = true;
  ok &= SAMPLEwriteBmp32(dir / "town_map.bmp", 800, 600, [](int x, int y, uint8_t (&p)[4]) {
    if (y < 90) {
      p[0] = 70, p[1] = 40, p[2] = 30;
      return;
    }
    const bool street = std::abs(y - 270) < 12 || std::abs(x - 400) < 12;
    p[0] = SAMPLEbyte(60 + 20 * std::sin(x / 23.0)), p[1] = SAMPLEbyte(120 + 10 * std::cos(y / 17.0)), p[2] = 90;
    if (street) p[0] = p[1] = p[2] = 150;
    switch (placeAt(x, y)) {
      case kPark: p[0] = 40, p[1] = SAMPLEbyte(170 + 30 * std::sin(x / 7.0) * std::sin(y / 7.0)), p[2] = 50; break;
      case kCafe: p[0] = 60, p[1] = 100, p[2] = 170; break;
      case kSchool: p[0] = 190, p[1] = 170, p[2] = 160; break;
      default: break;
    }
  });
  ok &= SAMPLEwriteBmp32(dir / "town_mask.bmp", 800, 600, [](int x, int y, uint8_t (&p)[4]) {
    static const uint8_t kRed[4] = {0, 24, 40, 56};
    p[0] = p[1] = 0;
    p[2] = kRed[placeAt(x, y)];
  });
  // Aya in frames 0 to 3, Ken in 4 to 7.
  ok &= SAMPLEwriteBmp32(dir / "town_icons.bmp", 384, 48, [](int x, int y, uint8_t (&p)[4]) {
    const int frame = x / 48, fx = x % 48;
    const bool aya = frame < 4;
    if (glowAt(frame % 4, fx, y)) {
      p[0] = 60, p[1] = 230, p[2] = 255;
    } else if (figureAt(frame % 4, fx, y)) {
      p[0] = aya ? 200 : 230, p[1] = aya ? 120 : 150, p[2] = aya ? 250 : 60;
    }
  });
  ok &= SAMPLEwriteBmp32(dir / "town_iconmask.bmp", 384, 48, [](int x, int y, uint8_t (&p)[4]) {
    const int frame = x / 48 % 4, fx = x % 48;
    p[0] = p[1] = p[2] = figureAt(frame, fx, y) || glowAt(frame, fx, y) ? 255 : 0;
  });
  // Day boxes: plain, holiday, market, and the frame of today on the key colour.
  ok &= SAMPLEwriteBmp32(dir / "town_days.bmp", 400, 70, [](int x, int y, uint8_t (&p)[4]) {
    const int box = x / 100, bx = x % 100;
    const bool edge = bx < 4 || bx >= 96 || y < 4 || y >= 66;
    static const uint8_t kFill[3][3] = {{220, 220, 220}, {170, 170, 250}, {170, 240, 170}};
    if (box == 3) {
      if (edge) p[0] = 0, p[1] = 220, p[2] = 255;
      else p[0] = 0, p[1] = 255, p[2] = 0;
      return;
    }
    for (int k = 0; k < 3; ++k) p[k] = edge ? 90 : kFill[box][k];
  });
  ok &= SAMPLEwriteBmp32(dir / "town_digits.bmp", 160, 24, [](int x, int y, uint8_t (&p)[4]) {
    if (segmentAt(x / 16, x % 16, y)) p[0] = p[1] = p[2] = 30;
    else p[0] = 0, p[1] = 255, p[2] = 0;
  });
  ok &= SAMPLEwriteBmp32(dir / "town_bar.bmp", 500, 48, [](int x, int y, uint8_t (&p)[4]) {
    static const uint8_t kColour[3][3] = {{60, 60, 230}, {230, 120, 60}, {40, 200, 240}};
    const double shade = 0.6 + 0.4 * x / 500.0;
    for (int k = 0; k < 3; ++k) p[k] = SAMPLEbyte(kColour[y / 16][k] * shade);
  });
  // The places' pictures, and the small one that stands for none.
  for (int place = 10; place <= 12; ++place) {
    const std::string name = "mppos0" + std::to_string(place) + ".bmp";
    ok &= SAMPLEwriteBmp32(dir / name, 240, 160, [place](int x, int y, uint8_t (&p)[4]) {
      const bool frame = x < 6 || x >= 234 || y < 6 || y >= 154;
      if (frame) {
        p[0] = 40, p[1] = 200, p[2] = 240;
        return;
      }
      if (place == 10) {  // trees on grass
        const bool tree = std::hypot(std::fmod(x, 60.0) - 30, y - 70) < 24 || (std::abs(std::fmod(x, 60.0) - 30) < 4 && y > 70);
        p[0] = tree ? 30 : 80, p[1] = tree ? 140 : 200, p[2] = tree ? 30 : 110;
      } else if (place == 11) {  // a cup
        const bool cup = x > 80 && x < 160 && y > 60 && y < 130;
        const bool steam = std::abs(x - 120 + 8 * std::sin(y / 6.0)) < 3 && y > 20 && y < 55;
        p[0] = cup ? 240 : steam ? 230 : 60, p[1] = cup ? 240 : steam ? 230 : 90, p[2] = cup ? 250 : steam ? 230 : 150;
      } else {  // a building with windows
        const bool window = y > 50 && (x / 20) % 2 && (y / 20) % 2;
        p[0] = window ? 240 : 170, p[1] = window ? 200 : 160, p[2] = window ? 120 : 150;
      }
    });
  }
  ok &= SAMPLEwriteBmp32(dir / "mppos999.bmp", 8, 8, [](int, int, uint8_t (&p)[4]) { p[0] = p[1] = p[2] = 0; });
  return ok;
}
