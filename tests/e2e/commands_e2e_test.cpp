// Script commands end to end: game folders whose start-up script saves global data or plays a
// sound, run by tarvose-tool.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/script_image.h"
#include "support/wav_files.h"

namespace {

// A game folder whose start-up script a test writes.
class Game : public TestFolder {
 public:
  Game() : TestFolder("cmd") {}
  // The start-up script: the statements (from their first label on), then an idle loop.
  void startup(ImageWriter w) const {
    write("ScrBin/_system.gkx", w.label("idle").stmt("Wait", {Int(1)}).stmt("Jump", {Str("idle")}).build());
  }
};

const std::string Tool = TARVOSE_TOOL_PATH;

// A global flag set after ISaveGbl is written to the global save and read back by the next run.
TEST(CommandsE2E, AGlobalFlagSetByAScriptIsKeptForTheNextRun) {
  Game game;
  ImageWriter reader;
  reader.label("start").stmt("IGblFlgGet", {Int(500), Int(100)});
  game.startup(reader);
  const std::string check = Tool + " run " + game.str() + " --ticks 2 --registers 500-500 --global-flag 100";
  EXPECT_EQ(TESTcapture(check).out, "ticks 2 frames 1 exit 0x6820\nR500=0\nglobal flag 100 0\n");

  ImageWriter writer;
  writer.label("start").stmt("ISaveGbl").stmt("IGblFlgSet", {Int(100)}).stmt("IGblFlgSet", {Int(40), Int(0)});
  game.startup(writer);
  const ProcessResult first = TESTcapture(Tool + " run " + game.str() + " --ticks 2 --global-flag 100");
  EXPECT_EQ(first.out, "ticks 2 frames 1 exit 0x6820\nglobal flag 100 1\n");
  const std::vector<uint8_t> save = game.read("KZR_gbl.dat");
  ASSERT_EQ(save.size(), 8628u);
  // the flags block at 0x13A4: flag 100 is bit 4 of byte 12, flag 11 (a default) bit 3 of byte 1
  EXPECT_EQ(save[0x13A4 + 12], 0x10);
  EXPECT_EQ(save[0x13A4 + 1], 0x08);
  game.startup(reader);
  EXPECT_EQ(TESTcapture(check).out, "ticks 2 frames 1 exit 0x6820\nR500=1\nglobal flag 100 1\n");
}

// PcmPlay after ten ticks' wait: silence, then the sound at unit gain on both sides for its
// 8820 frames (12.5 ticks), then silence again.
TEST(CommandsE2E, PcmPlayIsHeardInTheAudioOutput) {
  Game game;
  game.write("Sound/SEbeep.wav", constantWav(10000, 8820));
  ImageWriter w;
  w.label("start").stmt("Wait", {Int(10)}).stmt("PcmPlay", {Int(0), Str("SEbeep"), Int(-1), Int(-1), Int(100), Int(100)});
  game.startup(w);
  const std::string out = game.path("out.wav").string();
  ASSERT_EQ(TESTcapture(Tool + " run " + game.str() + " --ticks 40 --audio " + out).status, 0);
  const std::vector<uint8_t> wav = game.read("out.wav");
  const size_t frames = 40 * 7056 / 10;
  ASSERT_EQ(wav.size(), 44 + frames * 4);
  auto sample = [&](size_t frame, int side) {
    return static_cast<int16_t>(TESTget16(wav.data() + 44 + frame * 4 + side * 2));
  };
  const size_t tick = 7056 / 10;
  for (size_t f = 0; f < 9 * tick; ++f) ASSERT_EQ(sample(f, 0), 0) << f;
  for (size_t f = 12 * tick; f < 20 * tick; ++f) {
    ASSERT_EQ(sample(f, 0), 10000) << f;
    ASSERT_EQ(sample(f, 1), 10000) << f;
  }
  for (size_t f = 26 * tick; f < frames; ++f) ASSERT_EQ(sample(f, 1), 0) << f;
}

}  // namespace
