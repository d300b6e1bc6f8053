// The sample's story played headless through timed input: each ending is reached, the forest
// branch by auto mode alone, and a second playthrough skips the pages read in the first and
// stops at the choice.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/process.h"
#include "support/test_folder.h"

namespace {

// F1 starts the story; two clicks turn the opening's pages; the pointer rests on a line of
// the choice and a click takes it.
const char kOpening[] =
    "80 key F1 down\n82 key F1 up\n"
    "100 button left down\n102 button left up\n"
    "120 button left down\n122 button left up\n";

std::string run(const TestFolder& folder, const std::string& input, int ticks) {
  const std::string path = folder.str() + "/in.txt";
  std::ofstream(path) << input;
  const ProcessResult r = TESTcapture(std::string(TARVOSE_TOOL_PATH) + " run " + TARVOSE_SAMPLE_DIR + " --ticks " +
                                      std::to_string(ticks) + " --registers 120-123 --input " + path);
  EXPECT_EQ(r.status, 0);
  return r.out;
}

TEST(SampleStory, TheForestEndsInAutoMode) {
  TestFolder folder("story");
  const std::string out = run(folder, std::string(kOpening) + "130 mouse 150 510\n140 button left down\n142 button left up\n", 300);
  EXPECT_NE(out.find("\nR120=1\nR121=2\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\nR123=0\n"), std::string::npos) << out;
}

TEST(SampleStory, TheRiverWaitsForThePlayer) {
  TestFolder folder("story");
  const std::string choice = "130 mouse 150 538\n140 button left down\n142 button left up\n";
  // Without a click on the river's page the story waits there.
  EXPECT_NE(run(folder, std::string(kOpening) + choice, 300).find("\nR120=0\nR121=0\n"), std::string::npos);
  const std::string out = run(folder, std::string(kOpening) + choice + "160 button left down\n162 button left up\n", 300);
  EXPECT_NE(out.find("\nR120=2\nR121=4\n"), std::string::npos) << out;
}

TEST(SampleStory, ASecondPlaythroughSkipsTheOpeningToTheChoice) {
  TestFolder folder("story");
  const std::string out = run(folder,
                              std::string(kOpening) +
                                  "130 mouse 150 510\n140 button left down\n142 button left up\n"
                                  // No clicks for the opening now: skip passes it, the choice stops it.
                                  "300 key F1 down\n302 key F1 up\n"
                                  "310 mouse 150 538\n320 button left down\n322 button left up\n"
                                  "340 button left down\n342 button left up\n",
                              400);
  EXPECT_NE(out.find("\nR120=2\nR121=6\nR122=1\nR123=1\n"), std::string::npos) << out;
}

}  // namespace
