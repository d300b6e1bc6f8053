// The sample's town: A opens it, pointing at the park grows its picture, two clicks spend two
// days on two places' actions, each raising its stat; tea costs money.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/pictures.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

const char* kInput =
    "70 key A down\n72 key A up\n"
    "100 mouse 200 370\n140 button left down\n141 button left up\n"
    "220 mouse 600 330\n260 button left down\n261 button left up\n";

std::map<int, int> registersAfter(const fs::path& dir, int ticks, const std::string& range, const fs::path& png) {
  const ProcessResult r = TESTcapture(std::string(TARVOSE_TOOL_PATH) + " run " + TARVOSE_SAMPLE_DIR + " --ticks " +
                                      std::to_string(ticks) + " --input " + (dir / "in.txt").string() +
                                      " --registers " + range + " --frame " + png.string());
  std::map<int, int> regs;
  std::istringstream words(r.out);
  for (std::string w; words >> w;)
    if (w.size() > 1 && w[0] == 'R' && w.find('=') != std::string::npos)
      regs[std::stoi(w.substr(1))] = std::stoi(w.substr(w.find('=') + 1));
  return regs;
}

TEST(SampleTown, AWeekOfDaysAMapToClickAndActionsThatRaiseStats) {
  TestFolder folder("town");
  std::ofstream(folder.path() / "in.txt") << kInput;
  // Pointing at the park: its picture has grown to rest at the middle, framed in gold.
  std::map<int, int> regs = registersAfter(folder.path(), 130, "1120-1224", folder.path() / "t130.png");
  EXPECT_EQ(regs[1120], 0);
  EXPECT_EQ(regs[1220], 1000);  // the stats' data table is loaded
  EXPECT_EQ(regs[1224], 1000);
  fixtures::RgbaPicture frame;
  ASSERT_TRUE(fixtures::readPng((folder.path() / "t130.png").string(), frame));
  const uint8_t* edge = frame.at(400, 252);
  EXPECT_EQ(edge[0], 240);
  EXPECT_EQ(edge[1], 200);
  EXPECT_EQ(edge[2], 40);
  // The market day (Saturday 19th) is green, the equinox and its substitute holiday red.
  EXPECT_EQ(frame.at(15 + 4 * 110 + 50, 20)[1], 240);
  EXPECT_EQ(frame.at(15 + 5 * 110 + 50, 20)[0], 250);
  EXPECT_EQ(frame.at(15 + 6 * 110 + 50, 20)[0], 250);
  EXPECT_EQ(frame.at(15 + 3 * 110 + 50, 20)[2], 220);
  // Two days later: the park's stat and the cafe's stat rose, tea took 50.
  regs = registersAfter(folder.path(), 300, "1120-1224", folder.path() / "t300.png");
  EXPECT_EQ(regs[1120], 2);
  EXPECT_GT(regs[1220], 1000);
  EXPECT_GT(regs[1222], 1000);
  EXPECT_EQ(regs[1224], 1000);
  EXPECT_EQ(regs[1199], 450);
}

}  // namespace
