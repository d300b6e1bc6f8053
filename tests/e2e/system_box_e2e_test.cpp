// The system boxes in a headless run: printed with the caption of application key 0, each
// answering at once with its default button; GameEnd's box answers OK and the game quits.
#include <gtest/gtest.h>

#include <string>

#include "support/process.h"
#include "support/test_folder.h"

namespace {

const char* const kScript = R"(:start
RegSetStr 300, 4, "Box"
SetAppInfo 0, 300
RegSetStr 200, 8, "Pick one"
MsgBox 0x10403, 200, 100
MsgBox 0x20202, 200, 101
MsgBox 4, 200, 102
GameEnd 1
@103 = 1
:idle
Wait 1
Jump "idle"
)";

TEST(SystemBoxes, PrintedBoxesAnswerWithTheirDefaultButton) {
  TestFolder game("boxes");
  game.writeText("Script/_system.gks", kScript);
  const ProcessResult r = TESTcapture(std::string(TARVOSE_TOOL_PATH) + " run " + game.str() +
                                          " --ticks 200 --registers 100-103",
                                      TEST_BOTH);
  EXPECT_EQ(r.status, 0) << r.out;
  // Yes, No and Cancel with the second as default: No. OK and Cancel with a default past the
  // buttons: the first, OK. OK alone: OK.
  EXPECT_NE(r.out.find("\nR100=67108864\nR101=16777216\nR102=16777216\nR103=0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[Box] Pick one\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[Box] \xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\xE3\x82\x92\xE7\xB5\x82\xE4\xBA\x86\xE3\x81\x97"
                       "\xE3\x81\xBE\xE3\x81\x99\n\xE3\x82\x88\xE3\x82\x8D\xE3\x81\x97\xE3\x81\x84\xE3\x81\xA7\xE3"
                       "\x81\x99\xE3\x81\x8B\xEF\xBC\x9F\n"),
            std::string::npos)
      << r.out;
  // The quit takes effect before the run's ticks are used up.
  EXPECT_EQ(r.out.find("ticks 200 "), std::string::npos) << r.out;
}

}  // namespace
