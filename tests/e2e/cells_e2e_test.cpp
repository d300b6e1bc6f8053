// A compiled start-up script shows a loaded picture in cells of different blends, tone and
// scale and moves one each tick; the tool's last frame shows them.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/script_image.h"

namespace {

std::vector<uint8_t> bmp32(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  std::vector<uint8_t> v(54, 0);
  auto put32 = [&](size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + size_t(i)] = uint8_t(x >> (8 * i));
  };
  v[0] = 'B';
  v[1] = 'M';
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(w));
  put32(22, uint32_t(h));
  v[26] = 1;
  v[28] = 32;
  for (int i = 0; i < w * h; ++i) v.insert(v.end(), {b, g, r, 255});
  put32(2, uint32_t(v.size()));
  return v;
}

struct Frame {
  std::vector<uint8_t> rgba;
  bool read(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    if (image.width != 800 || image.height != 600) return false;
    rgba.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
  }
  std::vector<int> at(int x, int y) const {
    const size_t i = (size_t(y) * 800 + size_t(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

TEST(CellsEndToEnd, CellsOfEveryBlendShowAndOneMoves) {
  const std::filesystem::path game =
      std::filesystem::temp_directory_path() / ("tarvose-cells-" + std::to_string(getpid()));
  std::filesystem::remove_all(game);
  std::filesystem::create_directories(game / "Graph");
  std::filesystem::create_directories(game / "ScrBin");
  const std::vector<uint8_t> pic = bmp32(64, 64, 200, 100, 50);
  std::ofstream(game / "Graph" / "pic.bmp", std::ios::binary)
      .write(reinterpret_cast<const char*>(pic.data()), std::streamsize(pic.size()));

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
  const std::vector<uint8_t> image = w.build();
  std::ofstream(game / "ScrBin" / "_system.gkx", std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));

  const std::string png = (game / "frame.png").string();
  const int st = std::system((std::string(TARVOSE_TOOL_PATH) + " run " + game.string() + " --ticks 30 --frame " +
                              png + " >/dev/null 2>&1")
                                 .c_str());
  ASSERT_TRUE(WIFEXITED(st));
  ASSERT_EQ(WEXITSTATUS(st), 0);
  Frame f;
  ASSERT_TRUE(f.read(png));
  using P = std::vector<int>;
  EXPECT_EQ(f.at(700, 500), (P{0, 0, 0}));       // the background cell
  EXPECT_EQ(f.at(102, 110), (P{0, 0, 0}));       // where the moving cell started, redrawn
  EXPECT_EQ(f.at(200, 110), (P{50, 100, 200}));  // the moving cell, some 60 pixels on
  EXPECT_EQ(f.at(330, 130), (P{25, 50, 100}));   // alpha 128 over black
  EXPECT_EQ(f.at(620, 220), (P{50, 100, 200}));  // scaled by 2: 128 x 128 from (500, 100)
  EXPECT_EQ(f.at(630, 230), (P{0, 0, 0}));
  EXPECT_EQ(f.at(130, 330), (P{25, 50, 100}));   // tone 128 toward black
  std::filesystem::remove_all(game);
}

}  // namespace
