// The system menu's pictures: the popup frame with its four items (save, load, backlog,
// settings) in their normal and lit looks, the backlog's panel, bar indicators and button
// states, and the settings window's panel, buttons and value bar.
#include <cstdlib>

#include "tools/sample_pictures.h"

namespace {

void set(uint8_t (&p)[4], int r, int g, int b) {
  p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r), p[3] = 255;
}

// An item's mark: save an arrow down, load an arrow up, backlog three lines, settings a ring.
bool mark(int item, int x, int y) {
  const int cx = x - 20, cy = y - 15;
  if (item == 3) return cx * cx + cy * cy <= 64 && cx * cx + cy * cy >= 25;
  if (item == 2) return x >= 12 && x < 30 && (cy == -6 || cy == 0 || cy == 6);
  const int dy = item == 0 ? cy : -cy;
  return (std::abs(cx) <= 1 && dy >= -8 && dy <= 2) || (dy >= 2 && dy <= 8 && std::abs(cx) <= 8 - dy);
}

}  // namespace

bool SAMPLEwriteMenuPictures(const std::filesystem::path& dir) {
  bool ok = SAMPLEwriteBmp32(dir / "sysmenu.bmp", 440, 140, [](int x, int y, uint8_t (&p)[4]) {
    if (x < 160) {
      const bool edge = x < 2 || x >= 158 || y < 2 || y >= 138;
      if (edge) set(p, 200, 210, 230);
      else set(p, 20, 28, 60);
      return;
    }
    const bool lit = x >= 300;
    const int item = y / 30, ix = (x - 160) % 140, iy = y % 30;
    if (item > 3) return set(p, 20, 28, 60);
    static const int kColours[4][3] = {{60, 110, 200}, {60, 170, 90}, {210, 130, 50}, {150, 80, 190}};
    const int* c = kColours[item];
    const int boost = lit ? 60 : 0;
    if (iy < 2 || iy >= 28) return set(p, 20, 28, 60);
    if (mark(item, ix, iy)) return set(p, 255, 255, 255);
    set(p, SAMPLEbyte(c[0] + boost), SAMPLEbyte(c[1] + boost), SAMPLEbyte(c[2] + boost));
  });
  ok &= SAMPLEwriteBmp32(dir / "backlog.bmp", 800, 580, [](int x, int y, uint8_t (&p)[4]) {
    if (y < 420 && x < 560) {
      const bool edge = x < 3 || x >= 557 || y < 3 || y >= 417;
      return edge ? set(p, 160, 170, 200) : set(p, 16, 20, 40);
    }
    if (y < 400 && x >= 700 && x < 716) return set(p, 230, 230, 250);
    if (y < 400 && x >= 720 && x < 736) return set(p, 240, 180, 60);
    if (y >= 420 && x < 200) {
      // Buttons: rows close, voice, previous, next; columns the states 0 to 4.
      const int row = (y - 420) / 40, state = x / 40, bx = x % 40, by = (y - 420) % 40;
      static const int kShade[5] = {70, 140, 220, 180, 250};
      const int v = kShade[state];
      const bool active = state >= 3;
      if (bx < 2 || bx >= 38 || by < 2 || by >= 38) return set(p, 16, 20, 40);
      const int cx = bx - 20, cy = by - 20;
      bool glyph = false;
      if (row == 0) glyph = std::abs(std::abs(cx) - std::abs(cy)) <= 1 && std::abs(cx) < 10;
      if (row == 1) glyph = cx * cx + cy * cy < 64;
      if (row == 2) glyph = cy >= -8 && cy <= 4 && std::abs(cx) <= cy + 8 - 4;
      if (row == 3) glyph = cy <= 8 && cy >= -4 && std::abs(cx) <= 8 - cy - 4;
      if (glyph) return set(p, 255, 255, 255);
      return active ? set(p, v, v / 2, 40) : set(p, v / 3, v / 2, v);
    }
    p[0] = p[1] = p[2] = p[3] = 0;
  });
  // The settings window: its panel, then at y 120 the down, up and OK buttons (normal, lit)
  // and the value bar.
  ok &= SAMPLEwriteBmp32(dir / "settings.bmp", 440, 160, [](int x, int y, uint8_t (&p)[4]) {
    if (y < 120) {
      if (x >= 300) return set(p, 0, 0, 0);
      const bool edge = x < 3 || x >= 297 || y < 3 || y >= 117;
      return edge ? set(p, 160, 170, 200) : set(p, 24, 30, 56);
    }
    if (x >= 240) return y < 140 ? set(p, 90, 200, 120) : set(p, 0, 0, 0);
    const int button = x / 80, lit = (x / 40) % 2, bx = x % 40 - 20, by = y - 140;
    const int v = lit ? 230 : 150;
    if (std::abs(bx) >= 18 || std::abs(by) >= 18) return set(p, 24, 30, 56);
    bool glyph = false;
    if (button == 0) glyph = std::abs(bx) <= 8 && std::abs(by) <= 1;
    if (button == 1) glyph = (std::abs(bx) <= 8 && std::abs(by) <= 1) || (std::abs(by) <= 8 && std::abs(bx) <= 1);
    if (button == 2)
      glyph = (bx >= -8 && bx <= -3 && std::abs(by - bx - 8) <= 1) || (bx >= -3 && bx <= 8 && std::abs(by + bx - 2) <= 1);
    if (glyph) return set(p, 255, 255, 255);
    set(p, v / 3, v / 2, v);
  });
  return ok;
}
