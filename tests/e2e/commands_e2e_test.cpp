// Script commands end to end: game folders whose start-up script saves global data or plays a
// sound, run by tarvose-tool.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/script_image.h"

namespace {

class Game {
 public:
  Game() {
    path_ = std::filesystem::temp_directory_path() /
            ("tarvose-cmd-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_ / "ScrBin");
  }
  ~Game() { std::filesystem::remove_all(path_); }
  std::string str() const { return path_.string(); }
  std::filesystem::path path(const std::string& relative) const { return path_ / relative; }
  void write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    std::filesystem::create_directories(path(relative).parent_path());
    std::ofstream out(path(relative), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The start-up script: the statements (from their first label on), then an idle loop.
  void startup(ImageWriter w) const {
    write("ScrBin/_system.gkx", w.label("idle").stmt("Wait", {Int(1)}).stmt("Jump", {Str("idle")}).build());
  }
  std::vector<uint8_t> read(const std::string& relative) const {
    std::ifstream in(path(relative), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private:
  std::filesystem::path path_;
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

std::vector<uint8_t> constantWav(int16_t value, uint32_t frames) {
  std::vector<uint8_t> v;
  auto put16 = [&](uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
  };
  auto put32 = [&](uint32_t x) {
    put16(x & 0xFFFF);
    put16(x >> 16);
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(t[i]));
  };
  tag("RIFF");
  put32(36 + frames * 2);
  tag("WAVE");
  tag("fmt ");
  put32(16);
  put16(1);  // PCM
  put16(1);  // mono
  put32(44100);
  put32(44100 * 2);
  put16(2);
  put16(16);
  tag("data");
  put32(frames * 2);
  for (uint32_t i = 0; i < frames; ++i) put16(static_cast<uint16_t>(value));
  return v;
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
    const uint8_t* p = wav.data() + 44 + frame * 4 + side * 2;
    return static_cast<int16_t>(p[0] | (p[1] << 8));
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
