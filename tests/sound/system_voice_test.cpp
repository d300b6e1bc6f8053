// System voice sets and the voice commands: the weighted choice, the remembered choices, the
// channel asked, and the character tables filled from the statements.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "script/register_file.h"
#include "sound/dsl.h"
#include "sound/system_voice.h"
#include "support/script_image.h"
#include "tests/sound/sound_fixture.h"
#include "text/characters.h"

namespace {

using Script = std::function<void(ImageWriter&)>;

class SystemVoice : public ::testing::Test {
 protected:
  // Declared before sound because members are destroyed in reverse order: the device and its
  // threads must end while these files are still installed.
  MemoryFiles files;
  VirtualSound sound;
  void SetUp() override {
    TESTstartScripts();
    // A second of audio each. Only mixing moves the virtual device on, and the tests here never
    // mix, so a voice that has started still counts as playing when it is asked about.
    for (const char* n : {"v1.WAV", "v2.WAV", "v3.WAV", "v4.WAV"}) files.add(n, constantWav(1, 44100));
  }
  void run(const Script& script, bool replay = false) {
    ImageWriter w;
    script(w);
    TESTrunMain(w, replay);
  }
};

TEST_F(SystemVoice, WeightedChoiceWalksTheEnabledEntries) {
  // The arguments are set, entry, weight, flags and file name.
  SNDdefineSystemVoice(5, 1, 1, 1, "v1");
  SNDdefineSystemVoice(5, 2, 3, 0, "v2");  // flag bit 0 clear: no candidate
  SNDdefineSystemVoice(5, 3, 2, 1, "v3");
  EXPECT_EQ(SNDsystemVoiceWeight(5), 3u);
  // Entry 2 is skipped, so the enabled weights are 1 + 2 = 3 and r runs from 0 to 2: r = 0 falls
  // within the weight of entry 1, r = 1 and r = 2 within that of entry 3.
  const struct {
    uint32_t r;
    int32_t entry;
  } cases[] = {{0, 1}, {1, 3}, {2, 3}};
  for (const auto& c : cases) EXPECT_EQ(SNDsystemVoiceCandidate(5, c.r), c.entry) << c.r;
}

TEST_F(SystemVoice, NoCandidatePlaysNothing) {
  SNDdefineSystemVoice(6, 1, 4, 0, "v1");
  SNDdefineSystemVoice(6, 2, 4, 0, "v2");
  // With both entries disabled the total weight is 0, so the random choice has nothing to pick
  // from and returns 0.
  EXPECT_EQ(SNDplaySystemVoice(7, 6, SYSVOICE_RANDOM), 0);
  EXPECT_EQ(SNDisSystemVoicePlaying(7), 0);
  SNDdefineSystemVoice(0, 1, 1, 1, "v1");    // set 0 is bookkeeping only
  SNDdefineSystemVoice(6, 16, 1, 1, "v1");   // entry outside 1..15
  EXPECT_EQ(SNDsystemVoiceWeight(6), 0u);
  EXPECT_EQ(SNDplaySystemVoice(7, 256, 1), 0);
}

TEST_F(SystemVoice, LastChoicesOfTheSetAndOfAllSets) {
  SNDdefineSystemVoice(2, 4, 1, 1, "v4");
  SNDdefineSystemVoice(3, 4, 1, 1, "v2");
  SNDdefineSystemVoice(3, 1, 1, 1, "v1");
  EXPECT_EQ(SNDplaySystemVoice(7, 2, 4), 4);
  EXPECT_EQ(SNDplaySystemVoice(7, 2, SYSVOICE_SET_LAST), 4);
  EXPECT_EQ(SNDplaySystemVoice(7, 3, SYSVOICE_SET_LAST), 0);  // nothing played from set 3 yet
  // What is remembered is the entry number, not the file: 4 came from set 2 with "v4", but here it
  // picks "v2".
  EXPECT_EQ(SNDplaySystemVoice(7, 3, SYSVOICE_ANY_LAST), 4);  // entry 4 of this set
  // A choice taken from the all-sets memory is also stored as this set's own last choice.
  EXPECT_EQ(SystemVoices.SystemVoiceTable[3][0].lastChoice, 4);
  // A file that cannot be played leaves the remembered choices alone.
  SNDdefineSystemVoice(3, 5, 1, 1, "missing");
  EXPECT_EQ(SNDplaySystemVoice(7, 3, 5), 0);
  // Element [0][0] holds the last choice over all sets; it stays 4, not the failed 5.
  EXPECT_EQ(SystemVoices.SystemVoiceTable[0][0].lastChoice, 4);
}

TEST_F(SystemVoice, SysVoiceCommandsAskTheGivenChannel) {
  run([](ImageWriter& w) {
    // The first number selects the operation: 1 defines an entry, 16 plays, 17 asks whether a
    // channel is playing, 0 clears the sets.
    w.stmt("SysVoice", {Int(1), Int(9), Int(2), Int(1), Int(1), Str("v1")});
    // Channel 12, set 9, entry left open by -1, result to register 300, which receives 2, the only
    // entry defined.
    w.stmt("SysVoice", {Int(16), Int(12), Int(9), Int(-1), Int(300)});
    w.stmt("SysVoice", {Int(17), Int(301), Int(12)});
    w.stmt("SysVoice", {Int(17), Int(302), Int(7)});
    w.stmt("SysVoice", {Int(17), Int(303), Int(-1)});
  });
  EXPECT_EQ(REGget(300), 2);
  EXPECT_EQ(REGget(301), 1);
  EXPECT_EQ(REGget(302), 0);
  // Channel -1 does not mean any channel: the answer is 0 although channel 12 is playing.
  EXPECT_EQ(REGget(303), 0);
  run([](ImageWriter& w) { w.stmt("SysVoice", {Int(0)}); });
  EXPECT_EQ(SNDsystemVoiceWeight(9), 0u);
}

TEST_F(SystemVoice, VoiceChrSetFillsTheCharacterTables) {
  run([](ImageWriter& w) {
    w.stmt("VoiceChrSet", {Int(3), Int(120), Int(0x81), Int(4), Int(5), Int(-1), Int(7), Str("Aya"), Str("aya"),
                           Str("Second"), Str("second"), Str("a name far longer than thirty-one bytes"), Str(""),
                           Str(""), Str("")});
    w.stmt("VoiceChrSet", {Int(128), Int(1), Int(1), Int(1), Int(1), Int(1), Int(1), Str("x"), Str(""), Str(""),
                           Str(""), Str(""), Str(""), Str(""), Str("")});
    // The arguments are first register, character and field. Field 0 is the flags, 1 the plate
    // word, 2 to 5 the colours, and strings start at 16, so 17 is the string at index 1.
    w.stmt("VoiceChrGet", {Int(400), Int(3), Int(17)});
    w.stmt("VoiceChrGet", {Int(410), Int(3), Int(0)});
    w.stmt("VoiceChrGet", {Int(411), Int(3), Int(1)});
    w.stmt("VoiceChrGet", {Int(412), Int(3), Int(5)});
    w.stmt("VoiceChrGet", {Int(4995), Int(3), Int(16)});  // 8 registers would pass the end
  });
  EXPECT_EQ(Characters.CharacterVoiceFlags[3], 120);
  EXPECT_EQ(Characters.CharacterPlateWords[3], 0x81u);
  EXPECT_EQ(Characters.CharacterTextColours[3][0], 4);
  EXPECT_EQ(Characters.CharacterTextColours[3][2], -1);
  EXPECT_STREQ(TXTcharacterString(3, 2), "Second");
  // 31 characters and the terminator make 32 bytes, exactly the 8 registers a string takes.
  EXPECT_EQ(std::strlen(TXTcharacterString(3, 4)), 31u);
  char name[33] = {};
  std::memcpy(name, &Registers.RegisterFile[400], 32);
  EXPECT_STREQ(name, "aya");
  EXPECT_EQ(REGget(410), 120);
  EXPECT_EQ(REGget(411), 0x81);
  EXPECT_EQ(REGget(412), 7);
  // The copy is refused whole, not cut short at the end of the registers.
  EXPECT_EQ(REGget(4995), 0);
}

TEST_F(SystemVoice, VoiceCommandsKeepTheReplayGuard) {
  run([](ImageWriter& w) {
    w.stmt("VoiceInit", {Str("a"), Str("b"), Int(10), Int(11), Int(12), Int(13)});
    w.stmt("SysVoice", {Int(1), Int(9), Int(2), Int(1), Int(1), Str("v1")});
  }, true);
  EXPECT_EQ(Characters.VoiceSlotCells[0], -1);
  EXPECT_EQ(SNDsystemVoiceWeight(9), 0u);
  // The same statement outside replay takes effect, which shows that the replay flag held it back
  // above.
  run([](ImageWriter& w) { w.stmt("VoiceInit", {Str("a"), Str("b"), Int(10), Int(11), Int(12), Int(13)}); });
  EXPECT_EQ(Characters.VoiceSlotCells[3], 13);
  EXPECT_STREQ(Characters.VoiceInitNames[1], "b");
}

}  // namespace
