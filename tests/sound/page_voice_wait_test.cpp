// The page end in auto mode waits for the voice of the voice-wait channels once its own wait
// has run out, as the voice-wait option asks.
#include <gtest/gtest.h>

#include "gamestate/page_end.h"
#include "gamestate/history.h"
#include "gamestate/page_state.h"
#include "script/cells.h"
#include "script/engine_flags.h"
#include "script/interpreter.h"
#include "sound/dsl.h"
#include "sound/sound.h"
#include "support/script_image.h"
#include "tests/sound/sound_fixture.h"
#include "text/msg_window.h"
#include "text/voice_settings.h"

namespace {

// Opens a page as the page start does: the current entry, appended to the history.
void openPage(int32_t page) {
  PageWords.CurPageEntry = page;
  HSTappendPage(uint32_t(page), 0);
}

TEST(PageVoiceWait, AutoWaitsForThePlayingVoice) {
  MemoryFiles files;
  VirtualSound sound;
  TESTstartScripts();
  files.add("v.WAV", constantWav(1, 4410));  // a tenth of a second
  ::Text.MsgWindowTable[0].id = 20;
  ASSERT_NE(SCRallocCell(20), nullptr);
  ::Text.AutoWaits[0] = 16;
  VoiceSettings.VoiceChannels[0] = 12;
  const struct {
    uint32_t waitWord;
    uint32_t flags;
  } cases[] = {{0, STEP_YIELD}, {1, STEP_WAIT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.waitWord);
    VoiceSettings.VoiceWaitWord = c.waitWord;
    openPage(5);
    PageWords.AutoWaitElapsed = 0;
    Engine.EngineFlags = ENG_AUTO_MODE | ENG_AUTO_ACTIVE;
    ASSERT_NE(SNDplayFile("v", 12, -1, -1, 100, 100), 0);
    Interp.StepFlags = 0;
    PGEpageEnd(20, 1);
    EXPECT_EQ(Interp.StepFlags, c.flags);
  }
  // Once the voice has played out the page ends.
  DSLmixVirtual(44100 / 5, nullptr);
  Interp.StepFlags = 0;
  PGEpageEnd(20, 1);
  EXPECT_EQ(Interp.StepFlags, uint32_t(STEP_YIELD));
}

}  // namespace
