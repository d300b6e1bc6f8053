// PCM channels, the format ladder, sound groups and levels, music and master volumes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gamestate/file_registry.h"
#include "script/register_file.h"
#include "text/voice_settings.h"
#include "sound/dsl.h"
#include "sound/mixer.h"
#include "sound/ogg_decoder.h"
#include "sound/ogg_stream.h"
#include "sound/sound.h"
#include "tests/sound/sound_fixture.h"

namespace {

using Pair = std::pair<int16_t, int16_t>;

class Pcm : public ::testing::Test {
 protected:
  MemoryFiles files;
  VirtualSound sound;
  int16_t left(int frames = 1) {
    std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
    DSLmixVirtual(frames, out.data());
    return out[2 * (frames - 1)];
  }
  std::pair<int16_t, int16_t> sample() {
    int16_t out[2];
    DSLmixVirtual(1, out);
    return {out[0], out[1]};
  }
};

struct LadderCase {
  std::vector<std::string> present;
  const char* name;
  int32_t level;
  int32_t kind;
  const char* found;
};

// The current folder before "Sound\", and in each folder ogg, then WAV, then MID.
TEST_F(Pcm, LadderSearchOrder) {
  const LadderCase cases[] = {
      {{"SEa.WAV", "Sound\\SEa.ogg"}, "SEa", 4, SND_KIND_WAV, "SEa.WAV"},
      {{"SEa.ogg", "SEa.WAV"}, "SEa", 4, SND_KIND_OGG, "SEa.ogg"},
      {{"SEa.ogg", "SEa.WAV"}, "SEa", 3, SND_KIND_WAV, "SEa.WAV"},
      {{"SEa.MID", "Sound\\SEa.ogg"}, "SEa", 4, SND_KIND_MID, "SEa.MID"},
      {{"Sound\\SEa.ogg"}, "SEa", 4, SND_KIND_OGG, "Sound\\SEa.ogg"},
      {{"sound\\sea.OGG"}, "SEa.wav", 4, SND_KIND_OGG, "Sound\\SEa.ogg"},
      {{"SEa.ogg"}, "SEa", 0, SND_KIND_OGG, "SEa.ogg"},
      {{"SEa.ogg"}, "SEa", 3, SND_KIND_NONE, "SEa."},
      {{"x.DA"}, "x.DA", 4, SND_KIND_DA, "x.DA"},
      {{"x.Ogg"}, "x.Ogg", 4, SND_KIND_OGG, "x.Ogg"},
      {{"x.txt"}, "x.txt", 4, SND_KIND_NONE, "x.txt"},
  };
  for (const LadderCase& c : cases) {
    files.files.clear();
    files.lines.clear();
    for (const std::string& p : c.present) files.add(p, {1});
    char work[260];
    EXPECT_EQ(SNDresolve(c.name, c.level, work, sizeof work), c.kind) << c.name << " level " << c.level;
    EXPECT_STREQ(work, c.found) << c.name << " level " << c.level;
  }
  files.lines.clear();
  char work[260];
  EXPECT_EQ(SNDresolve("nothing", 4, work, sizeof work), 0);
  ASSERT_EQ(files.lines.size(), 1u);
  EXPECT_EQ(files.lines[0], "tarvose: sound: sound \"nothing\" not found");
  EXPECT_EQ(SNDresolve("", 4, work, sizeof work), 0);
  EXPECT_EQ(files.lines.size(), 1u);  // none for an empty name
}

TEST_F(Pcm, GroupsByTheFileName) {
  EXPECT_TRUE(SNDisSeName("SEok"));
  EXPECT_TRUE(SNDisSeName("Sound\\se_move.wav"));
  EXPECT_FALSE(SNDisSeName("SE\\voice01"));
  EXPECT_FALSE(SNDisSeName("01_00001"));
}

// An SE name found only as an Ogg file in "Sound": decoded into a static buffer, played once.
TEST_F(Pcm, OggEffectDecodesIntoAStaticBuffer) {
  files.add("Sound\\SEx.ogg", makeOgg(8000, 1, 44100));
  EXPECT_EQ(SNDplayFile("SEx", 3, -1, -1, 100, 100), SND_KIND_WAV);
  EXPECT_EQ(Sound.pcm[3].pcmKind, SND_KIND_WAV);
  EXPECT_STREQ(Sound.pcm[3].pcmName, "Sound\\SEx.ogg");
  EXPECT_EQ(Sound.pcm[3].pcmParams[3].left, 100);
  EXPECT_EQ(DSLgetPosition(3), 0);
  EXPECT_EQ(StreamChannels.StreamDecoders[3], nullptr);  // closed after decoding
  DSLmixVirtual(9000, nullptr);
  EXPECT_EQ(DSLgetPosition(3), -1);  // played once

  Sound.levels.seLevel = 3;
  files.lines.clear();
  EXPECT_EQ(SNDplayFile("SEx", 3, -1, -1, 100, 100), 0);
  EXPECT_EQ(files.lines.size(), 1u);
}

// Level 0 records what it finds and plays nothing; raising the level does not replay it.
TEST_F(Pcm, LevelZeroRecordsOnly) {
  files.add("SEy.WAV", constantWav(1000, 1000));
  Sound.levels.seLevel = 0;
  EXPECT_EQ(SNDplayFile("SEy", 4, -1, -1, 100, 100), SND_KIND_WAV);
  EXPECT_EQ(Sound.pcm[4].pcmKind, SND_KIND_WAV);
  EXPECT_EQ(DSLgetPosition(4), -1);
  int32_t v = 4, s = 4, m = 4;
  SNDconfigure(1, 0, &v, &s, &m);
  EXPECT_EQ(Sound.levels.seLevel, 4);
  EXPECT_EQ(DSLgetPosition(4), -1);
  files.add("SEz.ogg", makeOgg(1000, 1, 44100));
  Sound.levels.seLevel = 0;
  EXPECT_EQ(SNDplayFile("SEz", 5, -1, -1, 100, 100), SND_KIND_OGG);
  EXPECT_EQ(Sound.pcm[5].pcmKind, SND_KIND_OGG);
}

// Relative mode halves the stored left side for this call only; with bit 31 it is kept.
// Volume 100 and pan 50 (5000): 16000 x 10^-2.5 = 50.6 on the left.
TEST_F(Pcm, ChannelVolumeModes) {
  files.add("SEv.WAV", constantWav(16000, 44100));
  ASSERT_EQ(SNDplayFile("SEv", 3, 0, -1, 100, 100), SND_KIND_WAV);
  EXPECT_EQ(sample(), (Pair{16000, 16000}));
  SNDsetChannelVolume(3, 50, 100, 1);
  EXPECT_EQ(sample(), (Pair{51, 16000}));
  EXPECT_EQ(Sound.pcm[3].pcmParams[3].left, 100);
  SNDsetChannelVolume(3, 50, 100, 0x80000001u);
  EXPECT_EQ(Sound.pcm[3].pcmParams[3].left, 50);
  SNDsetChannelVolume(3, 100, 100, 1);  // 50 x 100 / 100 again
  EXPECT_EQ(sample().first, 51);
}

// seMaster (50, 100) and a sound at (100, 100): volume 100, pan 50.
TEST_F(Pcm, MasterScalesTheGroup) {
  files.add("SEm.WAV", constantWav(16000, 44100));
  files.add("v01.WAV", constantWav(16000, 44100));
  SNDsetSeVolume(50, 100);
  ASSERT_EQ(SNDplayFile("SEm", 3, 0, -1, 100, 100), SND_KIND_WAV);
  ASSERT_EQ(SNDplayFile("v01", 4, 0, -1, 100, 100), SND_KIND_WAV);
  EXPECT_EQ(sample(), (Pair{51 + 16000, 32000}));
  SNDsetSeVolume(100, 100);  // re-applied to the playing effect at once
  EXPECT_EQ(sample(), (Pair{32000, 32000}));
  SNDsetVoiceVolume(0, 0);
  EXPECT_EQ(sample(), (Pair{16000, 16000}));
}

TEST_F(Pcm, StopCommandForms) {
  files.add("SEs.WAV", constantWav(1, 44100));
  for (int ch = 0; ch < 32; ++ch) ASSERT_EQ(SNDplayFile("SEs", ch, 0, -1, 100, 100), SND_KIND_WAV);
  SNDstopCommand(-3);  // all but channel 1
  for (int ch = 0; ch < 32; ++ch) EXPECT_EQ(Sound.pcm[ch].pcmKind, ch == 1 ? SND_KIND_WAV : 0) << ch;
  EXPECT_GE(DSLgetPosition(1), 0);
  EXPECT_EQ(DSLgetPosition(0), -1);
  SNDstopCommand(-1);
  EXPECT_EQ(Sound.pcm[1].pcmKind, 0);
  SNDstopCommand(99);  // out of range: nothing
  SNDstopCommand(-40);
}

TEST_F(Pcm, PositionCommandByKind) {
  files.add("SEp.WAV", constantWav(1, 44100));
  Registers.RegisterFile[100] = 7;
  SNDgetPcmPosition(2, 100);
  EXPECT_EQ(Registers.RegisterFile[100], -1);
  SNDplayFile("SEp", 2, 0, -1, 100, 100);
  DSLmixVirtual(1000, nullptr);
  SNDgetPcmPosition(2, 100);
  EXPECT_EQ(Registers.RegisterFile[100], 1000);
  SNDgetPcmPosition(2, -1);
  SNDgetPcmPosition(32, 100);
  EXPECT_EQ(Registers.RegisterFile[100], 1000);
}

TEST_F(Pcm, LoadThenPlayLoaded) {
  files.add("SEcmove.WAV", constantWav(3000, 500));
  EXPECT_EQ(SNDloadFile("SEcmove", 31), SND_KIND_WAV);
  EXPECT_EQ(DSLgetPosition(31), -1);
  EXPECT_EQ(SNDplayLoaded("SEcmove", 31, -1, -1, 100, 100), SND_KIND_WAV);
  EXPECT_EQ(sample().first, 3000);
  EXPECT_EQ(SNDstopChannel(31), SND_KIND_WAV);
  EXPECT_EQ(Sound.pcm[31].pcmName[0], 0);
  EXPECT_EQ(SNDplayLoaded("SEcmove", 31, -1, -1, 100, 100), SND_KIND_WAV);  // the buffer stayed
}

TEST_F(Pcm, ConfigReadsAndReplaysTheLoopSound) {
  files.add("SEloop.WAV", constantWav(2000, 44100));
  const char name[] = "SEloop.WAV";
  std::memcpy(&Registers.RegisterFile[REG_LOOP_SOUND], name, sizeof name);
  Registers.RegisterFile[45] = 6;
  Registers.RegisterFile[46] = 0;
  Registers.RegisterFile[47] = -1;
  Registers.RegisterFile[48] = 100;
  Registers.RegisterFile[49] = 100;
  Registers.RegisterFile[200] = 4;
  Registers.RegisterFile[201] = 2;
  Registers.RegisterFile[202] = 4;
  SNDconfigureRegisters(1, 0, 200, 201, 202);
  EXPECT_EQ(Sound.levels.seLevel, 2);
  EXPECT_EQ(DSLgetPosition(6), -1);  // level 2 admits no WAV
  Registers.RegisterFile[201] = 3;
  SNDconfigureRegisters(1, 0, 200, 201, 202);
  EXPECT_EQ(DSLgetPosition(6), 0);
  SNDconfigureRegisters(0, 0, 300, 301, 302);
  EXPECT_EQ(Registers.RegisterFile[301], 3);
  SNDconfigureRegisters(0, 0, 300, 5000, 302);  // outside the register file: nothing
}

TEST_F(Pcm, VoiceWaitFollowsTheOptionBits) {
  files.add("v.WAV", constantWav(1, 44100));
  VoiceSettings.VoiceChannels[2] = 12;
  SNDplayFile("v", 12, -1, -1, 100, 100);
  EXPECT_EQ(SNDisVoicePlaying(-1), 0);
  VoiceSettings.VoiceWaitWord = 1;
  EXPECT_EQ(SNDisVoicePlaying(-1), 1);
  EXPECT_EQ(SNDisVoicePlaying(2), 1);
  EXPECT_EQ(SNDisVoicePlaying(1), 0);
  EXPECT_EQ(SNDisVoicePlaying(9), 0);
}

class Music : public Pcm {};

TEST_F(Music, SamePieceTwiceGoesOnUndisturbed) {
  files.add("BGM\\m1.ogg", {});
  files.add("Sound\\m1.WAV", constantWav(16000, 44100));
  EXPECT_EQ(SNDplayMusic("m1", 0, 0, -1, 100, 100), SND_KIND_WAV);
  DSLmixVirtual(1000, nullptr);
  EXPECT_EQ(SNDplayMusic("m1", 0, 10, 20, 50, 60), SND_KIND_WAV);
  EXPECT_EQ(DSLgetPosition(0), 1000);
  EXPECT_EQ(Sound.music.musicParams[3].loopStart, 10);
  EXPECT_EQ(Sound.music.musicParams[3].left, 50);
  EXPECT_EQ(sample().first, 16000);  // the first call's volume
  EXPECT_STREQ(Sound.music.musicName, "Sound\\m1.WAV");
  EXPECT_EQ(SNDmusicChannel(), 0);
  EXPECT_EQ(SNDplayMusic(nullptr, 0, 0, 0, 0, 0), 0);
}

// BgmMVol 50, 50: volume 50 is -5000, 16000 x 10^-2.5 = 50.6.
TEST_F(Music, BgmMasterAppliesAtOnce) {
  files.add("m2.WAV", constantWav(16000, 44100));
  ASSERT_EQ(SNDplayMusic("m2", 1, 0, -1, 100, 100), SND_KIND_WAV);
  SNDsetBgmVolume(50, 50);
  EXPECT_EQ(sample(), (Pair{51, 51}));
  SNDsetMusicVolume(1, 50, 100, 0x80000000u);
  EXPECT_EQ(Sound.music.musicParams[3].left, 50);
}

TEST_F(Music, RegistryLink) {
  files.add("m3.WAV", constantWav(1, 4410));
  FileRegistry.Entries[5].Key = 77;
  std::strcpy(FileRegistry.Entries[5].Name, "M3.WAV");
  ASSERT_EQ(SNDplayMusic("m3", 2, 5, 6, 70, 80), SND_KIND_WAV);
  EXPECT_EQ(Sound.pageMusic.registryKey, 77);
  EXPECT_EQ(Sound.pageMusic.kind, 3);
  EXPECT_EQ(Sound.pageMusic.channel, 2);
  EXPECT_EQ(Sound.pageMusic.loopEnd, 6);
  EXPECT_EQ(Sound.pageMusic.right, 80);
  FileRegistry.Entries[5].Key = 0;
  SNDstopMusic(0);
  ASSERT_EQ(SNDplayMusic("m3", 2, 5, 6, 70, 80), SND_KIND_WAV);
  EXPECT_EQ(Sound.pageMusic.registryKey, 0);
  EXPECT_EQ(Sound.pageMusic.kind, 0);
}

// From level 4 to 3 while an Ogg piece plays: the stream stops and the same piece starts from
// its WAV file on its own channel with its loop points and volumes, recorded as a WAV music.
TEST_F(Music, LevelChangeRestartsThePiece) {
  files.add("Sound\\m4.ogg", makeOgg(30000));
  files.add("Sound\\m4.WAV", constantWav(16000, 44100));
  ASSERT_EQ(SNDplayMusic("m4", 5, 0, -1, 100, 100), SND_KIND_OGG);
  DSLmixVirtual(1000, nullptr);
  EXPECT_GE(OGSgetPosition(5), 0);
  int32_t v = 4, s = 4, m = 3;
  SNDconfigure(1, 0, &v, &s, &m);
  EXPECT_EQ(OGSgetPosition(5), -1);
  EXPECT_EQ(Sound.music.musicKind, SND_KIND_WAV);
  EXPECT_STREQ(Sound.music.musicName, "Sound\\m4.WAV");
  EXPECT_EQ(Sound.music.musicParams[3].channel, 5);
  EXPECT_EQ(DSLgetPosition(5), 0);
  EXPECT_EQ(sample().first, 16000);
  // Back to 4: the Ogg file again.
  m = 4;
  SNDconfigure(1, 0, &v, &s, &m);
  EXPECT_EQ(Sound.music.musicKind, SND_KIND_OGG);
  EXPECT_GE(OGSgetPosition(5), 0);
  // Level 0: silent, and the name loses its extension; one error line.
  files.lines.clear();
  m = 0;
  SNDconfigure(1, 0, &v, &s, &m);
  EXPECT_EQ(OGSgetPosition(5), -1);
  EXPECT_EQ(files.lines.size(), 0u);
  EXPECT_STREQ(Sound.music.musicName, "Sound\\m4.");
}

// MLoad with only the channel and name: no loop start, loop end the stream's end; MLPlay
// plays it once; a second MLPlay without a load fails on the Ogg step and falls to the WAV
// step, which plays what the channel's buffer holds.
TEST_F(Music, LoadThenPlayLoadedStream) {
  files.add("m5.ogg", makeOgg(20000));
  EXPECT_EQ(SNDloadMusicCommand(7, "m5", -2, -2), SND_KIND_OGG);
  EXPECT_EQ(StreamChannels.StreamDecoders[7]->loopEnd.load(), 20000);
  EXPECT_EQ(SNDplayLoadedMusic("m5", 7, -1, -1, 100, 100), SND_KIND_OGG);
  EXPECT_GE(OGSgetPosition(7), 0);
  Registers.RegisterFile[50] = 9;
  SNDgetMusicPosition(7, 50);
  EXPECT_EQ(Registers.RegisterFile[50], 0);
  EXPECT_EQ(SNDplayLoadedMusic("m5", 7, -1, -1, 100, 100), SND_KIND_WAV);
  EXPECT_STREQ(Sound.music.musicName, "m5.WAV");
  EXPECT_EQ(SNDstopMusic(0), SND_KIND_WAV);
}

// Streamed through the ring or decoded whole, a piece sounds the same for every channel
// count: a sink block holds whole frames, so no frame is cut at a block's edge and the
// channels keep their places after the ring's first turn (87376 frames for 3 channels). The
// stream's last frames are left out.
TEST_F(Music, StreamSoundsAsTheWholeDecodeForEveryChannelCount) {
  const uint32_t frames = 100000;
  const int compared = static_cast<int>(frames) - 64;
  // The largest multiple of the frame (2 x channels bytes) not above 65536.
  const uint32_t kBlock[8] = {65536, 65536, 65532, 65536, 65530, 65532, 65534, 65536};
  for (int channels = 1; channels <= 8; ++channels) {
    files.add("piece.ogg", makeOgg(frames, channels));
    std::vector<int16_t> streamed(2 * frames), whole(2 * frames);
    ASSERT_EQ(SNDplayMusic("piece", 0, -1, -1, 100, 100), SND_KIND_OGG) << channels;
    DSLmixVirtual(static_cast<int>(frames), streamed.data());
    EXPECT_EQ(Dsl.channels[0].pcmBytes, 8 * kBlock[channels - 1]) << channels;
    SNDstopMusic(0);
    ASSERT_EQ(SNDplayFile("piece", 1, -1, -1, 100, 100), SND_KIND_WAV) << channels;
    DSLmixVirtual(static_cast<int>(frames), whole.data());
    SNDstopChannel(1);
    int firstWrong = -1;
    for (int k = 0; k < compared && firstWrong < 0; ++k)
      if (streamed[2 * k] != whole[2 * k] || streamed[2 * k + 1] != whole[2 * k + 1]) firstWrong = k;
    EXPECT_EQ(firstWrong, -1) << channels << " channels: first wrong frame";
  }
}

}  // namespace
