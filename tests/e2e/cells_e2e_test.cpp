// A start-up script compiled from source shows a loaded picture in cells of different blends, tone and
// scale and moves one each tick; the tool's last frame shows them.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>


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

  // Compiled from source as a game ships it; CMove takes cell, dx and dy.
  std::filesystem::create_directories(game / "Script");
  std::ofstream(game / "Script" / "_system.gks") << R"(:start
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
)";
  const std::string compile = std::string(TARVOSE_TOOL_PATH) + " compile --dir " + game.string() + " 2>&1";
  std::string compiled;
  if (FILE* p = popen(compile.c_str(), "r")) {
    char buf[512];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) compiled.append(buf, n);
    ASSERT_EQ(pclose(p), 0) << compiled;
  }
  ASSERT_EQ(compiled, "");
  ASSERT_TRUE(std::filesystem::exists(game / "ScrBin" / "_system.gkx"));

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
