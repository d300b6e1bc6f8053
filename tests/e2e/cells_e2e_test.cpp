// A start-up script compiled from source shows a loaded picture in cells of different blends, tone and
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

  // Compiled from source as a game ships it; CMove takes cell, dx and dy.
  game.writeText("Script/_system.gks", R"(:start
SMake 2, 800, 600
SFillR 2, 0, 0, -1, -1, 0xFF000000
LoadPic 1, "pic"
CMake 0, 2, 0, 0, 800, 600, 0, 0, 0, -10
CShow 0, 1
CMake 1, 1, 0, 0, 64, 64, 100, 100, 0, 0
CShow 1, 1
CMake 2, 1, 0, 0, 64, 64, 300, 100, 0, 1
CAlphaM 2, 128, 1
CShow 2, 1
CMake 3, 1, 0, 0, 64, 64, 500, 100, 0, 2
CReduct 3, 2, 1
CShow 3, 1
CMake 4, 1, 0, 0, 64, 64, 100, 300, 0, 3
CTone 4, 128
CShow 4, 1
:loop
CMove 1, 2, 0
Wait 1
Jump "loop"
)");
  const ProcessResult compiled =
      TESTcapture(std::string(TARVOSE_TOOL_PATH) + " compile --dir " + game.str(), TEST_BOTH);
  ASSERT_EQ(compiled.status, 0) << compiled.out;
  ASSERT_EQ(compiled.out, "");
  ASSERT_TRUE(game.exists("ScrBin/_system.gkx"));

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
