// The sound, music and master-volume commands run from compiled scripts: operands in the order
// the statements give them, their effect on the channels and the mixer, the replay guard.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "script/register_file.h"
#include "script/engine_flags.h"
#include "script/interpreter.h"
#include "shell/app.h"
#include "sound/dsl.h"
#include "sound/ogg_decoder.h"
#include "sound/ogg_stream.h"
#include "sound/sound.h"
#include "support/script_image.h"
#include "tests/sound/sound_fixture.h"

namespace {

using Pair = std::pair<int16_t, int16_t>;
using Script = std::function<void(ImageWriter&)>;

// Tests add in-memory files, compile statements into a script image, run it for one frame as the
// main thread, and then compare the global channel, music, level and register state, and the
// samples mixed on a virtual device, with worked values. That state outlives a run, so a later
// script in the same test goes on from what the earlier one loaded or played. Files must be added
// before the script that names them.
class SoundCommands : public ::testing::Test {
 public:
  MemoryFiles files;
  VirtualSound sound;
  void SetUp() override { TESTstartScripts(); }
  // Runs the statements as the main script for one frame; with replay the main thread is the
  // thread that replays a history page.
  void run(const Script& script, bool replay = false) {
    // The writer is new for each call, so a script holds only its own statements. Registers and
    // sound state are not cleared here, and tests rely on that to seed values beforehand.
    ImageWriter w;
    script(w);
    TESTrunMain(w, replay);
  }
  // Mixes exactly one stereo frame, left then right, and so moves whatever is playing on by a
  // frame. The WAV files hold a constant value, which keeps the expected pair independent of the
  // position.
  Pair sample() {
    int16_t out[2];
    DSLmixVirtual(1, out);
    return {out[0], out[1]};
  }
};

// One row of the command table. The check gets the fixture itself, so it can mix a frame or run a
// follow-up script against the state its own script left.
struct Case {
  const char* what;
  Script script;
  std::function<void(SoundCommands&)> check;
};

TEST_F(SoundCommands, PcmCommands) {
  files.add("SEa.WAV", constantWav(8000, 44100));
  files.add("v01.WAV", constantWav(8000, 44100));
  const Case cases[] = {
      {"PcmPlay: channel, name, loop points, volumes",
       [](ImageWriter& w) { w.stmt("PcmPlay", {Int(3), Str("SEa"), Int(0), Int(-1), Int(100), Int(100)}); },
       [](SoundCommands& t) {
         EXPECT_EQ(Sound.pcm[3].pcmKind, SND_KIND_WAV);
         // The script gives the bare name and the record holds it with .WAV appended, so files
         // must be registered under the full name.
         EXPECT_STREQ(Sound.pcm[3].pcmName, "SEa.WAV");
         // The index into pcmParams is not the channel: channels 2, 3 and 4 are all checked
         // through slot 3.
         EXPECT_EQ(Sound.pcm[3].pcmParams[3].loopStart, 0);
         EXPECT_EQ(t.sample(), (Pair{8000, 8000}));
       }},
      {"PcmPlay with a voice name at half volume on the left: volume 100, pan 50",
       [](ImageWriter& w) { w.stmt("PcmPlay", {Int(4), Str("v01"), Int(-1), Int(-1), Int(50), Int(100)}); },
       [](SoundCommands& t) {
         EXPECT_EQ(Sound.pcm[4].pcmParams[3].left, 50);
         EXPECT_EQ(t.sample(), (Pair{25, 8000}));  // 8000 x 10^(-5000/2000)
       }},
      {"PcmLoad loads without playing; PcmLPlay plays the loaded buffer",
       [](ImageWriter& w) { w.stmt("PcmLoad", {Int(31), Str("SEa")}); },
       [](SoundCommands& t) {
         EXPECT_EQ(Sound.pcm[31].pcmKind, SND_KIND_WAV);
         // A loaded buffer that is not playing reports -1, the same answer as an empty channel, so
         // pcmKind is what tells the two apart.
         EXPECT_EQ(DSLgetPosition(31), -1);
         EXPECT_EQ(t.sample(), (Pair{0, 0}));
         t.run([](ImageWriter& w) { w.stmt("PcmLPlay", {Int(31), Str("SEa"), Int(-1), Int(-1), Int(100), Int(100)}); });
         EXPECT_EQ(t.sample(), (Pair{8000, 8000}));
       }},
      {"PcmStop -3 stops every channel but 1",
       [](ImageWriter& w) {
         for (int ch = 0; ch < 3; ++ch) w.stmt("PcmPlay", {Int(ch), Str("SEa"), Int(0), Int(-1), Int(100), Int(100)});
         w.stmt("PcmStop", {Int(-3)});
       },
       [](SoundCommands& t) {
         EXPECT_EQ(Sound.pcm[0].pcmKind, 0);
         EXPECT_EQ(Sound.pcm[1].pcmKind, SND_KIND_WAV);
         EXPECT_EQ(Sound.pcm[2].pcmKind, 0);
         // Three voices at full volume would add up to 24000; 8000 means that channel 1 alone is
         // left.
         EXPECT_EQ(t.sample(), (Pair{8000, 8000}));
         t.run([](ImageWriter& w) { w.stmt("PcmStop", {Int(1)}); });
         EXPECT_EQ(t.sample(), (Pair{0, 0}));
       }},
      {"PcmVol: channel, left, right, mode; bit 31 keeps the pair",
       [](ImageWriter& w) {
         w.stmt("PcmPlay", {Int(3), Str("SEa"), Int(0), Int(-1), Int(100), Int(100)});
         // 0x80000001 is beyond the positive range of int32_t, so the cast passes its bits on as a
         // negative operand: bit 31 together with 1 in the low bits.
         w.stmt("PcmVol", {Int(3), Int(100), Int(50), Int(static_cast<int32_t>(0x80000001u))});
       },
       [](SoundCommands& t) {
         EXPECT_EQ(Sound.pcm[3].pcmParams[3].right, 50);
         EXPECT_EQ(Sound.pcm[3].pcmParams[3].left, 100);
         EXPECT_EQ(t.sample(), (Pair{8000, 25}));
       }},
      {"PcmGetPos: channel, register; -1 for an empty channel",
       [](ImageWriter& w) {
         w.stmt("PcmPlay", {Int(2), Str("SEa"), Int(0), Int(-1), Int(100), Int(100)});
         w.stmt("PcmGetPos", {Int(2), Int(100)}).stmt("PcmGetPos", {Int(5), Int(101)}).stmt("PcmGetPos", {Int(40), Int(102)});
       },
       [](SoundCommands&) {
         // The query comes right after the play in the same script, before the check mixes
         // anything, so the position is still 0.
         EXPECT_EQ(REGget(100), 0);
         EXPECT_EQ(REGget(101), -1);
         EXPECT_EQ(REGget(102), 77);  // a channel out of range writes nothing
       }},
      {"Config: mode, unused, then the voice, SE and music level registers",
       [](ImageWriter& w) {
         // RegSet writes its values to consecutive registers from 200 on: 200 = 2, 201 = 3, 202 =
         // 1. Config in mode 1 copies them into the levels, and mode 0 then copies the levels out
         // to 210-212, so one script covers both directions.
         w.stmt("RegSet", {Int(200), Int(2), Int(3), Int(1)});
         w.stmt("Config", {Int(1), Int(0), Int(200), Int(201), Int(202)});
         w.stmt("Config", {Int(0), Int(0), Int(210), Int(211), Int(212)});
       },
       [](SoundCommands&) {
         EXPECT_EQ(Sound.levels.voiceLevel, 2);
         EXPECT_EQ(Sound.levels.seLevel, 3);
         EXPECT_EQ(Sound.levels.musicLevel, 1);
         EXPECT_EQ(REGget(210), 2);
         EXPECT_EQ(REGget(211), 3);
         EXPECT_EQ(REGget(212), 1);
       }},
      {"SeMVol and VoiceMVol set the group masters and apply them at once",
       [](ImageWriter& w) {
         w.stmt("PcmPlay", {Int(3), Str("SEa"), Int(0), Int(-1), Int(100), Int(100)});
         // The channel is already playing when the masters change, so the next mixed frame shows
         // whether they reach running sounds.
         w.stmt("SeMVol", {Int(100), Int(50)}).stmt("VoiceMVol", {Int(20), Int(30)});
       },
       [](SoundCommands& t) {
         EXPECT_EQ(Sound.levels.seMaster[1], 50);
         EXPECT_EQ(Sound.levels.voiceMaster[0], 20);
         EXPECT_EQ(Sound.levels.voiceMaster[1], 30);
         // SEa follows the SE masters: 100 stays on the left and 50 on the right, which is 8000 x
         // 10^(-2.5) = 25. Had the voice masters 20 and 30 applied to it, the left side would have
         // dropped too.
         EXPECT_EQ(t.sample(), (Pair{8000, 25}));
       }},
  };
  // The sound state is global, so each case first silences the previous one, while the records
  // still describe what is playing, and only then clears them. Register 102 is seeded after the
  // register reset, which would otherwise wipe the 77.
  for (const Case& c : cases) {
    SNDstopCommand(-1);
    Sound.reset();
    Registers.reset();
    REGset(102, 77);
    run(c.script);
    SCOPED_TRACE(c.what);
    c.check(*this);
  }
}

// One continuous sequence: each run starts from the music the one before it left, so the steps
// cannot be reordered.
TEST_F(SoundCommands, MusicCommands) {
  files.add("m5.ogg", makeOgg(20000));
  files.add("bgm1.WAV", constantWav(8000, 44100));
  // MLoad with channel and name only: no loop start, the loop end at the stream's end
  run([](ImageWriter& w) { w.stmt("MLoad", {Int(7), Str("m5")}); });
  EXPECT_EQ(Sound.music.musicKind, SND_KIND_OGG);
  // Fatal on failure, because the lines below dereference the decoder.
  ASSERT_NE(StreamChannels.StreamDecoders[7], nullptr);
  EXPECT_EQ(StreamChannels.StreamDecoders[7]->loopStart.load(), -1);
  EXPECT_EQ(StreamChannels.StreamDecoders[7]->loopEnd.load(), 20000);
  // Loading again on the occupied channel 7 must replace the loop points, not keep those of the
  // first load.
  run([](ImageWriter& w) { w.stmt("MLoad", {Int(7), Str("m5"), Int(100), Int(5000)}); });
  EXPECT_EQ(StreamChannels.StreamDecoders[7]->loopStart.load(), 100);
  EXPECT_EQ(StreamChannels.StreamDecoders[7]->loopEnd.load(), 5000);
  run([](ImageWriter& w) {
    w.stmt("MLPlay", {Int(7), Str("m5"), Int(-1), Int(-1), Int(100), Int(100)}).stmt("MGetPos", {Int(7), Int(50)});
  });
  EXPECT_GE(OGSgetPosition(7), 0);
  EXPECT_EQ(REGget(50), 0);
  // The operand 0 is not the channel in use, 7, and the music stops all the same.
  run([](ImageWriter& w) { w.stmt("MStop", {Int(0)}); });
  EXPECT_EQ(Sound.music.musicKind, 0);
  EXPECT_EQ(OGSgetPosition(7), -1);

  // MPlay of a WAV piece, MVol relative and kept, BgmMVol on top
  run([](ImageWriter& w) { w.stmt("MPlay", {Int(1), Str("bgm1"), Int(0), Int(-1), Int(100), Int(100)}); });
  EXPECT_EQ(Sound.music.musicKind, SND_KIND_WAV);
  EXPECT_EQ(sample(), (Pair{8000, 8000}));
  run([](ImageWriter& w) { w.stmt("MVol", {Int(1), Int(50), Int(100), Int(static_cast<int32_t>(0x80000001u))}); });
  EXPECT_EQ(Sound.music.musicParams[SND_KIND_WAV].left, 50);
  EXPECT_EQ(sample(), (Pair{25, 8000}));
  run([](ImageWriter& w) { w.stmt("BgmMVol", {Int(50), Int(50)}).stmt("MGetPos", {Int(1), Int(51)}); });
  EXPECT_EQ(Sound.levels.bgmMaster[0], 50);
  // kept pair (50, 100) at master 50: (25, 50), so volume 50 (-5000) and pan 25 (-2500 on the left)
  EXPECT_EQ(sample(), (Pair{1, 25}));
  // The two frames mixed by the earlier samples have moved the cursor past 0 before MGetPos reads
  // it.
  EXPECT_GT(REGget(51), 0);
  // PcmStop -1 stops the music through the music layer
  run([](ImageWriter& w) { w.stmt("PcmStop", {Int(-1)}); });
  EXPECT_EQ(Sound.music.musicKind, 0);
  EXPECT_EQ(sample(), (Pair{0, 0}));
}

// SndInit makes the device and the stream player anew: what played is gone, and the result
// goes to SoundAvailable.
TEST_F(SoundCommands, SndInitRestartsTheDevice) {
  // Only the address matters: it stands in as a window handle that is not null.
  static int window = 0;
  App.MainWindow = &window;
  // Starts at 0 so that the 1 expected below can only come from SndInit.
  App.SoundAvailable = 0;
  files.add("SEa.WAV", constantWav(8000, 44100));
  run([](ImageWriter& w) {
    w.stmt("PcmPlay", {Int(3), Str("SEa"), Int(0), Int(-1), Int(100), Int(100)}).stmt("SndInit");
  });
  EXPECT_EQ(App.SoundAvailable, 1);
  EXPECT_EQ(Dsl.SoundAvailable, 1);
  EXPECT_EQ(DSLgetPosition(3), -1);
  EXPECT_EQ(StreamChannels.factory, 1);
  // Without a window the device is refused, and that 0 must overwrite the 1 from the first run.
  App.MainWindow = nullptr;
  run([](ImageWriter& w) { w.stmt("SndInit"); });
  EXPECT_EQ(App.SoundAvailable, 0);
}

TEST_F(SoundCommands, TheReplayGuardHoldsBackEveryCommand) {
  files.add("SEa.WAV", constantWav(8000, 44100));
  files.add("bgm1.WAV", constantWav(8000, 44100));
  // Both sounds are started by direct calls, not by script statements, so they form the baseline
  // that the replayed script must leave alone.
  SNDplayFile("SEa", 2, 0, -1, 100, 100);
  SNDplayMusic("bgm1", 1, 0, -1, 100, 100);
  // The levels stand at 4, so a Config that got through would show up as 1.
  REGset(200, 1);
  REGset(201, 1);
  REGset(202, 1);
  REGset(100, 9);
  REGset(101, 9);
  // SndInit stores 0 or 1 in the test above, so a 5 that survives shows it did not run.
  App.SoundAvailable = 5;
  run(
      [](ImageWriter& w) {
        w.stmt("PcmPlay", {Int(3), Str("SEa"), Int(0), Int(-1), Int(100), Int(100)});
        w.stmt("PcmLoad", {Int(4), Str("SEa")});
        w.stmt("PcmLPlay", {Int(4), Str("SEa"), Int(0), Int(-1), Int(100), Int(100)});
        w.stmt("PcmVol", {Int(2), Int(0), Int(0), Int(static_cast<int32_t>(0x80000000u))});
        w.stmt("PcmGetPos", {Int(2), Int(100)}).stmt("MGetPos", {Int(1), Int(101)});
        w.stmt("Config", {Int(1), Int(0), Int(200), Int(201), Int(202)});
        w.stmt("MVol", {Int(1), Int(0), Int(0), Int(static_cast<int32_t>(0x80000000u))});
        w.stmt("SeMVol", {Int(0), Int(0)}).stmt("VoiceMVol", {Int(0), Int(0)}).stmt("BgmMVol", {Int(0), Int(0)});
        w.stmt("MLoad", {Int(5), Str("bgm1")});
        w.stmt("MLPlay", {Int(5), Str("bgm1"), Int(0), Int(-1), Int(100), Int(100)});
        w.stmt("MPlay", {Int(6), Str("bgm1"), Int(0), Int(-1), Int(100), Int(100)});
        w.stmt("PcmStop", {Int(-1)}).stmt("MStop", {Int(1)}).stmt("SndInit");
      },
      true);
  EXPECT_EQ(Sound.pcm[2].pcmKind, SND_KIND_WAV);
  EXPECT_EQ(Sound.pcm[2].pcmParams[3].left, 100);
  EXPECT_EQ(Sound.pcm[3].pcmKind, 0);
  EXPECT_EQ(Sound.pcm[4].pcmKind, 0);
  EXPECT_EQ(REGget(100), 9);
  EXPECT_EQ(REGget(101), 9);
  EXPECT_EQ(Sound.levels.seLevel, 4);
  EXPECT_EQ(Sound.levels.seMaster[0], 100);
  EXPECT_EQ(Sound.levels.bgmMaster[0], 100);
  EXPECT_EQ(Sound.music.musicParams[SND_KIND_WAV].channel, 1);
  EXPECT_EQ(Sound.music.musicParams[SND_KIND_WAV].left, 100);
  EXPECT_EQ(App.SoundAvailable, 5);
  // The effect and the music both still sound at full volume, 8000 + 8000; a stop, a lowered
  // master or a new device would change the sum.
  EXPECT_EQ(sample(), (Pair{16000, 16000}));
}

}  // namespace
