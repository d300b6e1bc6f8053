// The snapshot ring outlives a run: written at shutdown under the extra-save kind's name, read
// (and deleted) by the next run's IQSaveCtrl 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/process.h"
#include "support/script_image.h"

namespace {

std::vector<uint8_t> ringScript() {
  ImageWriter w;
  // The run starts at the first label.
  w.label("start");
  w.stmt("IFNameSet", {Int(2), Str("Save"), Str("ring"), Str("dat"), Str("KZR1Q100")});
  w.stmt("IQSaveCtrl", {Int(1)}).stmt("IQSaveCtrl", {Int(16), Int(200)});
  w.stmt("IPageStart", {Int(0)}).stmt("ISave", {Int(0x800000)}).stmt("IQSaveCtrl", {Int(16), Int(201)});
  w.label("idle").stmt("Wait", {Int(1)}).stmt("Jump", {Str("idle")});
  return w.build();
}

TEST(RingFileE2E, TheRingIsWrittenAtShutdownAndReadOnceByTheNextRun) {
  TestFolder game;
  TESTwriteFile(game.path("ScrBin/_system.gkx"), ringScript());
  const std::string run = std::string(TARVOSE_TOOL_PATH) + " run " + game.str() + " --ticks 3 --registers 200-201";
  const ProcessResult first = TESTcapture(run);
  EXPECT_NE(first.out.find("R200=0\nR201=1\n"), std::string::npos) << first.out;
  ASSERT_TRUE(std::filesystem::exists(game.path("Save/ring00.dat")));
  EXPECT_EQ(std::filesystem::file_size(game.path("Save/ring00.dat")), 13639136u);
  const ProcessResult second = TESTcapture(run);
  EXPECT_NE(second.out.find("R200=1\nR201=2\n"), std::string::npos) << second.out;
  // Without a name for the extra kind nothing is written, not even "00." in the game folder.
  TestFolder plain;
  ImageWriter w;
  w.label("start").stmt("IPageStart", {Int(0)}).stmt("ISave", {Int(0x800000)});
  w.label("idle").stmt("Wait", {Int(1)}).stmt("Jump", {Str("idle")});
  TESTwriteFile(plain.path("ScrBin/_system.gkx"), w.build());
  EXPECT_EQ(TESTcapture(std::string(TARVOSE_TOOL_PATH) + " run " + plain.str() + " --ticks 3").status, 0);
  EXPECT_FALSE(std::filesystem::exists(plain.path("00.")));
}

}  // namespace
