// tarvose-tool picture and run --frame as processes: the PNG files they write.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/pictures.h"
#include "support/process.h"
#include "support/script_image.h"

namespace {

using fixtures::RgbaPicture;
using fixtures::readPng;

// Runs the tool as a process and hands back only its exit status, since the results under test are
// the PNG files it leaves. The tests build small inputs in their own folder, run a command, then
// read the PNG back and compare its size and its bytes in red, green, blue, alpha order. Failure
// cases check instead that no PNG appears.
int runTool(const std::string& args) { return TESTrun(std::string(TARVOSE_TOOL_PATH) + " " + args); }

class PictureTool : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return dir_.path(name).string(); }
  void write(const char* name, const std::vector<uint8_t>& bytes) const { dir_.write(name, bytes); }
  TestFolder dir_{"picture"};
};

TEST_F(PictureTool, DecodesABmpToRgbaWithItsAlphaByte) {
  // A 32-bit BMP of 2 x 1: B, G, R, A = (1, 2, 3, 4) and (5, 6, 7, 8).
  write("in.bmp", fixtures::bmp(2, 1, 32, {}, {1, 2, 3, 4, 5, 6, 7, 8}));
  ASSERT_EQ(runTool("picture " + path("in.bmp") + " " + path("out.png")), 0);
  RgbaPicture img;
  ASSERT_TRUE(readPng(path("out.png"), img));
  EXPECT_EQ(img.width, 2u);
  // Blue and red change places, so 1, 2, 3, 4 becomes 3, 2, 1, 4; the alpha byte is kept, not
  // forced to 255.
  EXPECT_EQ(img.bytes, (std::vector<uint8_t>{3, 2, 1, 4, 7, 6, 5, 8}));
}

TEST_F(PictureTool, UnpacksAnFbxPictureFirst) {
  write("in.bmp", fixtures::bmp(1, 1, 32, {}, {9, 8, 7, 6}));
  ASSERT_EQ(runTool("fbx pack " + path("in.bmp") + " " + path("in.fbx")), 0);
  ASSERT_EQ(runTool("picture " + path("in.fbx") + " " + path("out.png")), 0);
  RgbaPicture img;
  ASSERT_TRUE(readPng(path("out.png"), img));
  EXPECT_EQ(img.bytes, (std::vector<uint8_t>{7, 8, 9, 6}));
}

// The inputs are a BMP cut off after four bytes, a missing file and an FBX of zeros. All three
// share one output path, so a single check at the end covers them.
TEST_F(PictureTool, FailuresExitOne) {
  write("junk.bmp", {'B', 'M', 1, 2});
  write("pic.fbx", {0, 0, 0, 0});
  EXPECT_EQ(runTool("picture " + path("junk.bmp") + " " + path("out.png")), 1);
  EXPECT_EQ(runTool("picture " + path("missing.bmp") + " " + path("out.png")), 1);
  EXPECT_EQ(runTool("picture " + path("pic.fbx") + " " + path("out.png")), 1);
  EXPECT_FALSE(std::filesystem::exists(path("out.png")));
}

// Samples every 997th of the 480,000 pixels; as 997 is no multiple of the width, the samples fall
// in changing columns.
TEST_F(PictureTool, RunFrameWritesTheOpaqueScreen) {
  std::filesystem::create_directories(path("game"));
  TESTwriteIdleStartup(path("game"));
  ASSERT_EQ(runTool("run " + path("game") + " --ticks 70 --frame " + path("frame.png")), 0);
  RgbaPicture img;
  ASSERT_TRUE(readPng(path("frame.png"), img));
  EXPECT_EQ(img.width, 800u);
  EXPECT_EQ(img.height, 600u);
  // Nothing draws into the back buffer yet: the black screen, alpha 255.
  for (size_t i = 0; i < img.bytes.size(); i += 4 * 997)
    ASSERT_EQ((std::vector<uint8_t>(img.bytes.begin() + long(i), img.bytes.begin() + long(i) + 4)),
              (std::vector<uint8_t>{0, 0, 0, 255}));
}

}  // namespace
