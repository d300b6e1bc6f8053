// tarvose-tool picture and run --frame as processes: the PNG files they write.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/script_image.h"

namespace {

int runTool(const std::string& args) {
  const int st = std::system((std::string(TARVOSE_TOOL_PATH) + " " + args + " 2>/dev/null >/dev/null").c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

struct Rgba {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> bytes;
};

bool readPng(const std::string& path, Rgba& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  out.width = image.width;
  out.height = image.height;
  out.bytes.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out.bytes.data(), 0, nullptr) != 0;
}

class PictureTool : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("tarvose-picture-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  void write(const char* name, const std::vector<uint8_t>& bytes) const {
    std::ofstream(path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      std::streamsize(bytes.size()));
  }
  std::filesystem::path dir_;
};

TEST_F(PictureTool, DecodesABmpToRgbaWithItsAlphaByte) {
  // A 32-bit BMP of 2 x 1: B, G, R, A = (1, 2, 3, 4) and (5, 6, 7, 8).
  std::vector<uint8_t> bmp(54, 0);
  bmp[0] = 'B', bmp[1] = 'M', bmp[10] = 54, bmp[14] = 40, bmp[18] = 2, bmp[22] = 1, bmp[26] = 1, bmp[28] = 32;
  bmp.insert(bmp.end(), {1, 2, 3, 4, 5, 6, 7, 8});
  write("in.bmp", bmp);
  ASSERT_EQ(runTool("picture " + path("in.bmp") + " " + path("out.png")), 0);
  Rgba img;
  ASSERT_TRUE(readPng(path("out.png"), img));
  EXPECT_EQ(img.width, 2u);
  EXPECT_EQ(img.bytes, (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));
}

TEST_F(PictureTool, UnpacksAnFbxPictureFirst) {
  std::vector<uint8_t> bmp(54, 0);
  bmp[0] = 'B', bmp[1] = 'M', bmp[10] = 54, bmp[14] = 40, bmp[18] = 1, bmp[22] = 1, bmp[26] = 1, bmp[28] = 32;
  bmp.insert(bmp.end(), {9, 8, 7, 6});
  write("in.bmp", bmp);
  ASSERT_EQ(runTool("fbx pack " + path("in.bmp") + " " + path("in.fbx")), 0);
  ASSERT_EQ(runTool("picture " + path("in.fbx") + " " + path("out.png")), 0);
  Rgba img;
  ASSERT_TRUE(readPng(path("out.png"), img));
  EXPECT_EQ(img.bytes, (std::vector<uint8_t>{7, 8, 9, 6}));
}

TEST_F(PictureTool, FailuresExitOne) {
  write("junk.bmp", {'B', 'M', 1, 2});
  write("pic.fbx", {0, 0, 0, 0});
  EXPECT_EQ(runTool("picture " + path("junk.bmp") + " " + path("out.png")), 1);
  EXPECT_EQ(runTool("picture " + path("missing.bmp") + " " + path("out.png")), 1);
  EXPECT_EQ(runTool("picture " + path("pic.fbx") + " " + path("out.png")), 1);
  EXPECT_FALSE(std::filesystem::exists(path("out.png")));
}

TEST_F(PictureTool, RunFrameWritesTheOpaqueScreen) {
  std::filesystem::create_directories(path("game"));
  TESTwriteIdleStartup(path("game"));
  ASSERT_EQ(runTool("run " + path("game") + " --ticks 70 --frame " + path("frame.png")), 0);
  Rgba img;
  ASSERT_TRUE(readPng(path("frame.png"), img));
  EXPECT_EQ(img.width, 800u);
  EXPECT_EQ(img.height, 600u);
  // Nothing draws into the back buffer yet: the black screen, alpha 255.
  for (size_t i = 0; i < img.bytes.size(); i += 4 * 997)
    ASSERT_EQ((std::vector<uint8_t>(img.bytes.begin() + long(i), img.bytes.begin() + long(i) + 4)),
              (std::vector<uint8_t>{0, 0, 0, 255}));
}

}  // namespace
