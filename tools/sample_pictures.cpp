// Writes the sample game's pictures into a Graph folder: BMP files drawn here from gradients
// and shapes, some with an alpha channel.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/bytes.h"
#include "sample_pictures.h"

namespace {

// B, G, R, A of pixel (x, y).
using Painter = std::function<void(int x, int y, uint8_t (&px)[4])>;

bool writeBmp32(const std::filesystem::path& path, int w, int h, const Painter& paint) {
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

uint8_t byte(double v) { return uint8_t(std::lround(std::fmin(255.0, std::fmax(0.0, v)))); }

}  // namespace

uint8_t SAMPLEbyte(double v) { return byte(v); }

bool SAMPLEwriteBmp32(const std::filesystem::path& path, int w, int h, const SamplePainter& paint) {
  return writeBmp32(path, w, h, paint);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sample-pictures GRAPH_DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  bool ok = true;
  // Background: a dusk sky, blue at the top to orange at the horizon, a dark ground below.
  ok &= writeBmp32(dir / "bg_dusk.bmp", 800, 600, [](int x, int y, uint8_t (&p)[4]) {
    const double t = y / 420.0;
    if (y < 420) {
      p[0] = byte(160 - 120 * t), p[1] = byte(60 + 70 * t), p[2] = byte(40 + 200 * t);
    } else {
      p[0] = byte(30 + 10 * std::sin(x / 40.0)), p[1] = byte(40), p[2] = byte(25);
    }
  });
  // A soft disc: white core fading out through its alpha channel.
  ok &= writeBmp32(dir / "disc.bmp", 128, 128, [](int x, int y, uint8_t (&p)[4]) {
    const double d = std::hypot(x - 63.5, y - 63.5) / 64.0;
    p[0] = byte(255 - 60 * d), p[1] = byte(240 - 40 * d), p[2] = 255;
    p[3] = byte(255 * (1.0 - d * d));
  });
  // A spark for the falling particles, drawn added: a pale glow fading to black.
  ok &= writeBmp32(dir / "spark.bmp", 32, 32, [](int x, int y, uint8_t (&p)[4]) {
    const double d = std::fmin(1.0, std::hypot(x - 15.5, y - 15.5) / 16.0), k = (1 - d) * (1 - d);
    p[0] = byte(255 * k), p[1] = byte(235 * k), p[2] = byte(200 * k);
  });
  // Sprite sheet: four 64 x 64 shapes (square, diamond, ring, cross) on the key colour
  // 0xFF00FF00 (pure green, alpha 255).
  ok &= writeBmp32(dir / "shapes.bmp", 256, 64, [](int x, int y, uint8_t (&p)[4]) {
    const int k = x / 64, u = x % 64 - 32, v = y - 32;
    bool in = false;
    if (k == 0) in = std::abs(u) < 24 && std::abs(v) < 24;
    if (k == 1) in = std::abs(u) + std::abs(v) < 28;
    if (k == 2) in = std::abs(std::hypot(u, v) - 20) < 6;
    if (k == 3) in = (std::abs(u) < 7 && std::abs(v) < 28) || (std::abs(v) < 7 && std::abs(u) < 28);
    const uint8_t colours[4][3] = {{40, 40, 220}, {220, 160, 40}, {200, 60, 200}, {60, 200, 240}};
    if (in) p[0] = colours[k][0], p[1] = colours[k][1], p[2] = colours[k][2];
    else p[0] = 0, p[1] = 255, p[2] = 0;
  });
  // A colour bar strip for tone and additive tests: eight bars of 32 pixels.
  ok &= writeBmp32(dir / "bars.bmp", 256, 48, [](int x, int, uint8_t (&p)[4]) {
    const int k = x / 32;
    p[0] = (k & 1) ? 255 : 0, p[1] = (k & 2) ? 255 : 0, p[2] = (k & 4) ? 255 : 0;
  });
  // Pictures for the effects. Vertical stripes, for the wave to bend.
  ok &= writeBmp32(dir / "flag.bmp", 128, 96, [](int x, int, uint8_t (&p)[4]) {
    if ((x / 16) & 1) p[0] = 210, p[1] = 240, p[2] = 250;
    else p[0] = 60, p[1] = 60, p[2] = 220;
  });
  // A tile of four coloured quarters (red, yellow, blue, green) in a white frame, to turn.
  ok &= writeBmp32(dir / "tile.bmp", 96, 96, [](int x, int y, uint8_t (&p)[4]) {
    const uint8_t quarters[4][3] = {{40, 40, 230}, {40, 220, 240}, {230, 90, 30}, {60, 200, 60}};
    const int q = (x >= 48) + 2 * (y >= 48);
    const bool frame = x < 4 || y < 4 || x >= 92 || y >= 92;
    if (frame) p[0] = p[1] = p[2] = 255;
    else p[0] = quarters[q][0], p[1] = quarters[q][1], p[2] = quarters[q][2];
  });
  // A night sky with a moon, revealed through the wipe mask: white on the left, black on the
  // right, so a rising bias uncovers it from the left.
  ok &= writeBmp32(dir / "night.bmp", 128, 96, [](int x, int y, uint8_t (&p)[4]) {
    p[0] = byte(90 - 0.5 * y), p[1] = byte(30 - 0.2 * y), p[2] = byte(20);
    if (std::hypot(x - 88, y - 34) < 18) p[0] = 170, p[1] = 235, p[2] = 245;
    if ((x * 37 + y * 91) % 97 == 0) p[0] = p[1] = p[2] = 255;
  });
  ok &= writeBmp32(dir / "wipe.bmp", 128, 96, [](int x, int, uint8_t (&p)[4]) {
    p[0] = p[1] = p[2] = uint8_t(255 - 2 * x);
  });
  // Concentric rings whose blue byte's top four bits number them 0 to 15: palette indices.
  ok &= writeBmp32(dir / "rings.bmp", 80, 80, [](int x, int y, uint8_t (&p)[4]) {
    const int ring = int(std::hypot(x - 39.5, y - 39.5) / 4) % 16;
    p[0] = uint8_t(ring << 4), p[1] = p[2] = 0;
  });
  // The engine cursor's sheet, on the cursor key colour 0xFF00FF00: a white arrow with a black
  // edge, and beside it a yellow ring with a dot, each 32 x 32 with its hot spot at the top left
  // and at the centre.
  ok &= writeBmp32(dir / "cursor.bmp", 64, 32, [](int x, int y, uint8_t (&p)[4]) {
    p[0] = 0, p[1] = 255, p[2] = 0;
    if (x < 32) {
      const bool inside = y < 24 && x <= y / 2 + 1 && x * 3 <= y * 2 + 3;
      const bool edge = y < 26 && x <= y / 2 + 3 && x * 3 <= y * 2 + 6;
      if (inside) p[0] = p[1] = p[2] = 255;
      else if (edge) p[0] = p[1] = p[2] = 0;
      return;
    }
    const double d = std::hypot(x - 48 + 0.5, y - 16 + 0.5);
    if (std::abs(d - 11) < 2.5 || d < 3) p[0] = 40, p[1] = 220, p[2] = 250;
  });
  ok &= SAMPLEdrawCellPictures(dir);
  ok &= SAMPLEwriteTownPictures(dir);
  ok &= SAMPLEwriteMenuPictures(dir);
  if (!ok) {
    std::fprintf(stderr, "sample-pictures: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
