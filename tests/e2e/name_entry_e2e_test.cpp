// The sample's name entry played headless: S opens the text box, timed text and compositions
// stand in for the input method, Return takes the name into the registers and Escape drops it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/process.h"
#include "support/test_folder.h"

namespace {

std::string run(const TestFolder& folder, const std::string& input) {
  const std::string path = folder.str() + "/in.txt";
  std::ofstream(path) << "70 key S down\n72 key S up\n" << input;
  const ProcessResult r = TESTcapture(std::string(TARVOSE_TOOL_PATH) + " run " + TARVOSE_SAMPLE_DIR +
                                      " --ticks 140 --registers 141-145 --input " + path);
  EXPECT_EQ(r.status, 0);
  return r.out;
}

struct NameCase {
  const char* input;
  const char* registers;  // 141: the end key's status; 142 on: the name, Shift-JIS
};

TEST(SampleNameEntry, TheBoxTakesTypedTextAndFinishedCompositions) {
  const NameCase cases[] = {
      // Text, a composition shown and ended, then its finished text: "Taro" and 0x91BE (太).
      {"80 text Taro\n84 compose 1 0 か\n90 compose 0 0\n92 text 太\n100 key Return down\n102 key Return up\n",
       "R141=16\nR142=1869766996\nR143=48785\nR144=0\n"},
      // BackSpace takes the last letter back; the caret moves left and text goes in there.
      {"80 text Tar\n84 key BackSpace down\n86 key BackSpace up\n88 key Left down\n90 key Left up\n"
       "92 text o\n100 key Return down\n102 key Return up\n",
       "R141=16\nR142=6385492\nR143=0\n"},  // "Toa"
      // Twelve characters fill the 24 bytes: the rest is dropped.
      {"80 text ABCDEFGHIJKLMNOP\n100 key Return down\n102 key Return up\n",
       "R141=16\nR142=1145258561\nR143=1212630597\nR144=1280002633\nR145=0\n"},
      // Escape drops the name.
      {"80 text Jiro\n100 key Escape down\n102 key Escape up\n", "R141=268435456\nR142=0\n"},
  };
  for (const NameCase& c : cases) {
    TestFolder folder("name");
    const std::string out = run(folder, c.input);
    EXPECT_NE(out.find(c.registers), std::string::npos) << c.input << "\n" << out;
  }
}

}  // namespace
