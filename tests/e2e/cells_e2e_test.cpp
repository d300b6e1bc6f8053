// A compiled start-up script shows a loaded picture in cells of different blends, tone and
// scale and moves one each tick; the tool's last frame shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pictures.h"
#include "support/process.h"
#include "support/script_image.h"

namespace {

// A 32-bit BMP of one opaque colour.
std::vector<uint8_t> bmp32(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  std::vector<uint8_t> rows;
  for (int i = 0; i < w * h; ++i) rows.insert(rows.end(), {b, g, r, 255});
  return fixtures::bmp(w, h, 32, {}, rows);
}

std::vector<int> rgbAt(const fixtures::RgbaPicture& f, uint32_t x, uint32_t y) {
  const uint8_t* p = f.at(x, y);
  return {p[0], p[1], p[2]};
}

TEST(CellsEndToEnd, CellsOfEveryBlendShowAndOneMoves) {
  TestFolder game("cells");
  game.write("Graph/pic.bmp", bmp32(64, 64, 200, 100, 50));

  ImageWriter w;
  w.label("start")
      .stmt("SMake", {Int(2), Int(800), Int(600)})
      .stmt("SFillR", {Int(2), Int(0), Int(0), Int(-1), Int(-1), Int(int32_t(0xFF000000u))})
      .stmt("LoadPic", {Int(1), Str("pic")})
      .stmt("CMake", {Int(0), Int(2), Int(0), Int(0), Int(800), Int(600), Int(0), Int(0), Int(0), Int(-10)})
      .stmt("CShow", {Int(0), Int(1)})
      .stmt("CMake", {Int(1), Int(1), Int(0), Int(0), Int(64), Int(64), Int(100), Int(100), Int(0), Int(0)})
      .stmt("CShow", {Int(1), Int(1)})
      .stmt("CMake", {Int(2), Int(1), Int(0), Int(0), Int(64), Int(64), Int(300), Int(100), Int(0), Int(1)})
      .stmt("CAlphaM", {Int(2), Int(128), Int(1)})
      .stmt("CShow", {Int(2), Int(1)})
      .stmt("CMake", {Int(3), Int(1), Int(0), Int(0), Int(64), Int(64), Int(500), Int(100), Int(0), Int(2)})
      .stmt("CReduct", {Int(3), Int(2), Int(1)})
      .stmt("CShow", {Int(3), Int(1)})
      .stmt("CMake", {Int(4), Int(1), Int(0), Int(0), Int(64), Int(64), Int(100), Int(300), Int(0), Int(3)})
      .stmt("CTone", {Int(4), Int(128)})
      .stmt("CShow", {Int(4), Int(1)})
      .label("loop")
      .stmt("CMove", {Int(1), Int(2), Int(0)})
      .stmt("Wait", {Int(1)})
      .stmt("Jump", {Str("loop")});
  game.write("ScrBin/_system.gkx", w.build());

  const std::string png = game.path("frame.png").string();
  ASSERT_EQ(TESTrun(std::string(TARVOSE_TOOL_PATH) + " run " + game.str() + " --ticks 30 --frame " + png), 0);
  fixtures::RgbaPicture f;
  ASSERT_TRUE(fixtures::readPng(png, f));
  ASSERT_EQ(f.width, 800u);
  ASSERT_EQ(f.height, 600u);
  using P = std::vector<int>;
  EXPECT_EQ(rgbAt(f, 700, 500), (P{0, 0, 0}));       // the background cell
  EXPECT_EQ(rgbAt(f, 102, 110), (P{0, 0, 0}));       // where the moving cell started, redrawn
  EXPECT_EQ(rgbAt(f, 200, 110), (P{50, 100, 200}));  // the moving cell, some 60 pixels on
  EXPECT_EQ(rgbAt(f, 330, 130), (P{25, 50, 100}));   // alpha 128 over black
  EXPECT_EQ(rgbAt(f, 620, 220), (P{50, 100, 200}));  // scaled by 2: 128 x 128 from (500, 100)
  EXPECT_EQ(rgbAt(f, 630, 230), (P{0, 0, 0}));
  EXPECT_EQ(rgbAt(f, 130, 330), (P{25, 50, 100}));   // tone 128 toward black
}

}  // namespace
