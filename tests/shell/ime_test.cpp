#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/codepage.h"
#include "host/ime.h"
#include "host/window.h"
#include "shell/ime.h"

namespace {

// The window procedure's part: every queued input-method message through the filter.
int dispatchAll() {
  int handled = 0;
  HostMsg m;
  while (HOSTpeekMessage(m, true)) {
    uint32_t message = m.message;
    uint64_t wParam = m.wParam;
    int64_t lParam = m.lParam, result = 0;
    if (IMEfilterMessage(&message, &wParam, &lParam, &result)) ++handled;
  }
  return handled;
}

// A segment's UTF-16 units as UTF-8.
std::string utf8Segment(int s) {
  const ImeComposition& c = Ime.Composition;
  return HOSTutf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(c.buffer[s]), size_t(c.length[s])));
}

class ImeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Ime.TextWide = 1;
    Ime.ImeMaxCompLen = 200;
    IMEattach(reinterpret_cast<HostWindow>(this));
  }
  void TearDown() override { IMEdetach(); }
};

struct SegmentCase {
  const char* text;
  int32_t cursor, selection;
  const char* segments[5];
};

// SDL's one composition with its selection, split as the clause attributes would split it.
TEST_F(ImeTest, CompositionSplitsAroundTheSelection) {
  const SegmentCase cases[] = {
      {"かんじ", 3, 0, {"", "", "", "かんじ", ""}},
      {"漢字変換", 2, 2, {"漢字", "", "変換", "", ""}},
      {"漢字変換", 0, 2, {"", "", "漢字", "", "変換"}},
      {"あいう", 1, 1, {"あ", "", "い", "", "う"}},
  };
  for (const SegmentCase& c : cases) {
    HOSTimeEditing(c.text, c.cursor, c.selection);
    dispatchAll();
    for (int s = 0; s < 5; ++s) EXPECT_EQ(utf8Segment(s), c.segments[s]) << c.text << " segment " << s;
    EXPECT_EQ(Ime.Composition.cursorPos, c.cursor);
    EXPECT_EQ(Ime.Composition.length[IME_COMP], int32_t(HOSTutf8ToUtf16(c.text).size() * 2));
    EXPECT_EQ(Ime.ImeCompChanged, 1);
  }
  // An emptied composition empties every segment and still asks for a redraw.
  Ime.ImeCompChanged = Ime.ImeRedrawRequest = 0;
  HOSTimeEditing("", 0, 0);
  dispatchAll();
  for (int s = 0; s < 5; ++s) EXPECT_EQ(Ime.Composition.length[s], 0);
  EXPECT_EQ(Ime.ImeCompChanged, 1);
  EXPECT_EQ(Ime.ImeRedrawRequest, 1);
}

TEST_F(ImeTest, OverLongCompositionIsCutOnACharacter) {
  std::string exact, over;
  for (int i = 0; i < 100; ++i) exact += "あ";
  over = exact + "い";
  HOSTimeEditing(exact, 100, 0);
  dispatchAll();
  EXPECT_EQ(Ime.Composition.length[IME_COMP], 200);
  EXPECT_EQ(Ime.Composition.length[3], 100);
  HOSTimeEditing(over, 101, 0);
  dispatchAll();
  EXPECT_EQ(Ime.Composition.length[IME_COMP], 200);
  EXPECT_EQ(Ime.Composition.length[IME_COMP_ATTR], 100);
  EXPECT_EQ(utf8Segment(3), exact);
  // An odd byte limit never leaves half a unit.
  Ime.ImeMaxCompLen = 5;
  HOSTimeEditing("あいう", 3, 0);
  dispatchAll();
  EXPECT_EQ(Ime.Composition.length[IME_COMP], 4);
}

TEST_F(ImeTest, FinishedTextArrivesOncePerEventAndTheNextMessageClearsIt) {
  // Two results queued before the filter runs each keep their own text.
  HOSTimeText("名");
  HOSTimeText("前");
  HostMsg m;
  std::string seen;
  while (HOSTpeekMessage(m, true)) {
    uint32_t message = m.message;
    uint64_t wParam = m.wParam;
    int64_t lParam = m.lParam, result = 0;
    IMEfilterMessage(&message, &wParam, &lParam, &result);
    if (message == WM_IME_COMPOSITION) {
      EXPECT_EQ(Ime.Composition.segmentMask & 0x80, 0x80);
      seen += HOSTutf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(Ime.Composition.buffer[IME_RESULT]),
                                             size_t(Ime.Composition.length[IME_RESULT] / 2)));
    }
  }
  EXPECT_EQ(seen, "名前");
  EXPECT_EQ(Ime.Composition.length[IME_RESULT], 2);
  // A composition message without a result drops a result nobody took.
  HOSTimeEditing("か", 1, 0);
  dispatchAll();
  EXPECT_EQ(Ime.Composition.length[IME_RESULT], 0);
}

TEST_F(ImeTest, SyncFollowsTheRequests) {
  EXPECT_EQ(IMEisEnabled(), 0);
  Ime.ImeWantEnable = -1;
  IMEsync();
  EXPECT_EQ(IMEisEnabled(), 0);  // -1 leaves the state alone
  Ime.ImeWantEnable = 1;
  Ime.ImeWantCapture = 1;
  IMEsync();
  EXPECT_EQ(IMEisEnabled(), 1);
  // Asking for capture while closed opens the input method in the same sync; finding it
  // closed there drops the capture, which the next sync takes up again.
  EXPECT_EQ(IMEisOpen(), 1);
  EXPECT_EQ(IMEisCapturing(), 0);
  IMEsync();
  EXPECT_EQ(IMEisCapturing(), 1);
  // A request word forbids the other state.
  EXPECT_EQ(IMEsetEnabled(0), 0);
  EXPECT_EQ(IMEisEnabled(), 1);
  Ime.ImeWantEnable = 0;
  IMEsync();
  EXPECT_EQ(IMEisEnabled(), 0);
  EXPECT_EQ(ImeControl.ImeOpen, 0);
  EXPECT_EQ(ImeControl.ImeCapturing, 0);
  // Modes: the highest-priority request bit decides.
  Ime.ImeWantConvMode = (1 << 0) | (1 << 14);
  Ime.ImeWantSentenceMode = 1 << 1;
  IMEsync();
  int32_t conversion = -5, sentence = -5;
  IMEgetConversion(conversion, sentence);
  EXPECT_EQ(conversion, 0);
  EXPECT_EQ(sentence, 4);
  EXPECT_EQ(IMEwantedConversion(1 << 14, 7), 25);
  EXPECT_EQ(IMEwantedConversion(1 << 13 | 1 << 5, 7), 19);
  EXPECT_EQ(IMEwantedConversion(0, 7), 7);
  EXPECT_EQ(IMEwantedSentence(1 << 4, 2), 8);
}

TEST_F(ImeTest, WithoutAWindowNothingIsHandled) {
  IMEdetach();
  HOSTimeText("x");
  EXPECT_EQ(dispatchAll(), 0);
  EXPECT_EQ(Ime.Composition.length[IME_RESULT], 0);
  EXPECT_EQ(IMEsetOpen(1), 0);
  EXPECT_EQ(IMEgetCompString(GCS_COMPSTR, nullptr, 0), -1);
}

TEST_F(ImeTest, WhileNotCapturingTheMessagesAreTheEngines) {
  HOSTimeEditing("か", 1, 0);
  EXPECT_EQ(dispatchAll(), 2);  // start and composition
  Ime.ImeWantCapture = 1;
  IMEsync();
  HOSTimeText("か");
  EXPECT_EQ(dispatchAll(), 0);  // passed on to the default handling
  EXPECT_EQ(Ime.Composition.length[IME_RESULT], 2);
}

}  // namespace
