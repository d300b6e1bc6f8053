// Script GUI windows: the records, their operations and the MenuCtrl command.
#include "gamestate/gui.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "host/codepage.h"
#include "script/command_api.h"
#include "script/input_state.h"
#include "script/interpreter.h"
#include "script/register_file.h"
#include "script/value_op.h"

// Holds the one block of window records, glide and input channels that scripts and the per-tick
// update share, and turns a script command into operations on it. GUIcmdMenuCtrl reads the
// arguments, keeps a copy in Gui, passes them to GUIwindowOp and puts the result in a register.
// GUIwindowOp finds the window, and for a range of codes the control, then edits, tests or clears
// words. Flags, glide and channels set here take effect when the update next reads them, and the
// waiting codes poll what the update has written back.
GuiState Gui;
void (*GUIrereadMouseHook)() = nullptr;
int (*GUIimeOpenHook)() = nullptr;

// The windows take 8 MB: zeroed in place rather than through a temporary.
void GuiState::reset() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

namespace {

// Sizes in words, so 32 and 64 bytes. The window layout rests on them: eight handler names fill
// words 93 to 156, eight labels words 157 to 284, and the controls begin at 285.
constexpr int32_t kTextWords = 8, kLabelWords = 16;

bool validWindow(int32_t w) { return w >= 0 && w < GUI_WINDOWS; }
bool validControl(int32_t c) { return c >= 0 && c < GUI_CONTROLS; }

// A text into a field of words, cut so that its terminating zero fits.
void setText(int32_t* words, int32_t wordCount, const char* text) {
  HOSTcopySjisField(reinterpret_cast<char*>(words), size_t(wordCount) * 4, std::string_view(text));
}

// A word of a record, or null past its end.
int32_t* word(int32_t* record, int32_t size, int32_t index) {
  return index >= 0 && index < size ? &record[index] : nullptr;
}

// The new value is both stored and returned. A null word, as an index past the record gives, reads
// as 0 and stores nothing.
int32_t valueOp(int32_t* w, int32_t op, int32_t operand) {
  if (!w) return 0;
  SCRvalueOp(op, *w, operand);
  return *w;
}

// A word combined with an operand but not stored, then tested.
int32_t test(const int32_t* w, int32_t op, int32_t operand, int32_t t) {
  if (!w) return 0;
  int32_t v = *w;
  SCRvalueOp(op, v, operand);
  switch (t) {
    case 0xF0: return v == 0;
    case 0xF1: return v != 0;
    case 0xF2: return v > 0;
    case 0xF3: return v >= 0;
    case 0xF4: return v < 0;
    case 0xF5: return v <= 0;
    // Without one of the six test codes the combined value itself is the answer, so a wait on it
    // ends at a value other than 0.
    default: return v;
  }
}

// Words first .. first + count - 1 from the values, as many as fit in the record.
void setWords(int32_t* record, int32_t size, int32_t first, int32_t count, const int32_t* values, int32_t maxCount) {
  // The cap keeps the reads inside the sixteen parameters. A negative count stores nothing. A
  // negative start skips words but still uses up their values: start -1 with three values puts the
  // second in word 0 and the third in word 1.
  count = std::min(count, maxCount);
  for (int32_t i = 0; i < count; ++i)
    if (int32_t* w = word(record, size, first + i)) *w = values[i];
}

bool shown(const int32_t* record, int32_t flagsWord) {
  const uint32_t f = uint32_t(record[flagsWord]);
  return (f & GUI_DEFINED) && (f & GUI_ACTIVE) && !(f & GUI_INACTIVE);
}
bool released(const int32_t* record, int32_t flagsWord, int32_t stateWord) {
  return (uint32_t(record[flagsWord]) & GUI_DEFINED) && !(uint32_t(record[stateWord]) & GUI_HELD);
}
// A negative wish accepts either state, 0 asks for false and a positive one for true.
bool passes(int32_t wanted, bool is) { return wanted < 0 || (wanted > 0) == is; }

// True means the lock may stay as it is; lockCounters raises it on false. With code 240 and
// operand 5, a word of 5 raises the lock and a word of 6 does not. An unknown code raises it too.
bool lockTest(int32_t v, int32_t operand, int32_t t) {
  switch (t) {
    case 1: return (uint32_t(v) & uint32_t(operand)) == 0;
    case 2: return (uint32_t(v) & ~uint32_t(operand)) == 0;
    case 240: return v != operand;
    case 241: return v == operand;
    case 242: return v <= operand;
    case 243: return v < operand;
    case 244: return v >= operand;
    case 245: return v > operand;
    default: return false;
  }
}

// Goes over the defined windows, whichever window the command named. A positive p[0] counts locks
// up, 0 counts down by one and a negative value clears, the last two just where the word is at
// most p[2].
void lockCounters(const int32_t* p) {
  for (auto& w : Gui.Windows) {
    uint32_t f = uint32_t(w[GW_FLAGS]);
    if (!(f & GUI_DEFINED)) continue;
    const int32_t* v = word(w, GUI_WINDOW_WORDS, p[1]);
    if (!v) continue;
    // The lock is a four-bit counter in the flags, hence the cap at 15: flags 0x301 hold 3 and
    // become 0x401 when raised. Above 0 it makes the update pass the window by.
    int32_t lock = int32_t((f & GUIW_LOCK) >> 8);
    if (p[0] > 0) {
      if (!lockTest(*v, p[2], p[3])) lock = std::min(lock + 1, 15);
    } else if (*v <= p[2]) {
      lock = p[0] == 0 ? std::max(lock - 1, 0) : 0;
    }
    w[GW_FLAGS] = int32_t((f & ~GUIW_LOCK) | (uint32_t(lock) << 8));
  }
}

void setUpChannel(const int32_t* p) {
  if (p[0] < 0 || p[0] >= GUI_CHANNELS) {
    // A number outside 0 to 15 drops the run and done bits of all channels at once; their masks
    // and records stay.
    Gui.ChannelWord = 0;
    return;
  }
  const int32_t k = p[0];
  Gui.ChannelMasks[k] = uint32_t(p[1]);
  int32_t* rec = Gui.Channels[k];
  rec[0] = rec[1] = 0;
  rec[2] = p[2];
  for (int32_t d = 0; d < 6; ++d) rec[3 + d] = p[3 + d];
  // Run bit k goes on and done bit 16 + k goes off, so a finished channel can run again from step
  // 0. For channel 2 these are bits 2 and 18.
  Gui.ChannelWord = (Gui.ChannelWord | (1u << k)) & ~(1u << (16 + k));
}

int32_t channelRead(const int32_t* p) {
  switch (p[0]) {
    case 0: return int32_t(Gui.ChannelWord);
    case 1: return p[1] >= 0 && p[1] < GUI_CHANNELS ? int32_t(Gui.ChannelMasks[p[1]]) : 0;
    case 2:
      return p[1] >= 0 && p[1] < GUI_CHANNELS && p[2] >= 0 && p[2] < GUI_CHANNEL_WORDS ? Gui.Channels[p[1]][p[2]] : 0;
    default: return 0;
  }
}

// True when nothing was started or when all that was started has finished. With channels 0 and 1
// started, 0x00010003 is still busy and 0x00030003 is done. The glide's kind word follows the same
// scheme.
bool halfDone(uint32_t w) { return (w & 0xFFFF) == 0 || (w & 0xFFFF) == (w >> 16); }

int32_t glideRead(const int32_t* p) {
  const GuiGlide& g = Gui.Glide;
  const bool y = p[1] != 0;
  switch (p[0]) {
    case 0: return int32_t(g.kind);
    case 1: return y ? g.startY : g.startX;
    case 2: return y ? g.targetY : g.targetX;
    case 3: return y ? g.steps : g.step;
    default: return 0;
  }
}

}  // namespace

int32_t* GUIwindow(int32_t window) { return validWindow(window) ? Gui.Windows[window] : nullptr; }

int32_t* GUIcontrol(int32_t window, int32_t control) {
  if (!validWindow(window) || !validControl(control)) return nullptr;
  // Controls lie inside the window record, behind its own 285 words: control 2 starts at 285 + 2 *
  // 499 = 1283.
  return &Gui.Windows[window][GUI_CONTROL_BASE + control * GUI_CONTROL_WORDS];
}

int32_t GUIwindowOp(int32_t window, int32_t op, const int32_t* p, char (*texts)[GUI_TEXT_BYTES]) {
  int32_t* w = GUIwindow(window);
  // Tested before the code, so the glide and channel operations also need a valid window number
  // although they do not use the window.
  if (!w) return 0;
  int32_t* c = (op >= 4096 && op < 4400) ? GUIcontrol(window, p[0]) : nullptr;
  switch (op) {
    case 0:
      w[GW_NUMBER] = window;
      w[GW_KIND] = p[0];
      // The defined bit is set whatever flags the script gave. The texts, handlers and controls
      // already in the record are left alone.
      w[GW_FLAGS] = int32_t(uint32_t(p[1]) | GUI_DEFINED);
      w[GW_STATE] = 0;
      w[GW_CELL] = p[2];
      std::copy(p + 3, p + 7, w + GW_DEFINE);
      return 0;
    case 1:
    case 2:
      setText(w + (op == 1 ? GW_TEXT_A : GW_TEXT_B), kTextWords, texts[0]);
      return 0;
    case 3:
      if (p[0] >= 0 && p[0] < GUI_HANDLERS) {
        // The script's name is kept beside the label because windowRequests starts the handler
        // later, from these two texts.
        setText(w + GW_HANDLER_NAMES + kTextWords * p[0], kTextWords, Interp.CurScriptName);
        setText(w + GW_HANDLER_LABELS + kLabelWords * p[0], kLabelWords, texts[0]);
      }
      return 0;
    case 16: return valueOp(word(w, GUI_WINDOW_WORDS, p[0]), p[2], p[1]);
    case 17: setWords(w, GUI_WINDOW_WORDS, p[0], p[1], p + 2, 14); return 0;
    case 18: return test(word(w, GUI_WINDOW_WORDS, p[0]), p[2], p[1], p[3]);
    case 19: return passes(p[0], shown(w, GW_FLAGS)) && passes(p[1], released(w, GW_FLAGS, GW_STATE));
    case 24: lockCounters(p); return 0;
    case 4096:
      if (!c) return 0;
      c[GC_NUMBER] = p[0];
      c[GC_TYPE] = p[1];
      c[GC_FLAGS] = int32_t(uint32_t(p[2]) | GUI_DEFINED);
      c[GC_STATE] = 0;
      c[GC_CELL] = p[3];
      std::copy(p + 4, p + 8, c + GC_VALUES);
      return 0;
    case 4097:
    case 4098:
      if (c) setText(c + (op == 4097 ? GC_TEXT_A : GC_TEXT_B), kTextWords, texts[0]);
      return 0;
    case 4112: return c ? valueOp(word(c, GUI_CONTROL_WORDS, p[1]), p[3], p[2]) : 0;
    case 4113:
      if (c) setWords(c, GUI_CONTROL_WORDS, p[1], p[2], p + 3, 13);
      return 0;
    case 4114: return c ? test(word(c, GUI_CONTROL_WORDS, p[1]), p[3], p[2], p[4]) : 0;
    case 4115:
      if (!c) return 0;
      // A control counts as shown only while its window is shown too, so a wish of 0 is met as
      // soon as one of them is not.
      return passes(p[1], shown(w, GW_FLAGS) && shown(c, GC_FLAGS)) &&
             passes(p[2], released(w, GW_FLAGS, GW_STATE) && released(c, GC_FLAGS, GC_STATE));
    case 4352: return GUIcontrolAction(window, p[0], p[1], p + 2, nullptr);
    case 8192:
      // When the mode goes on, the held position begins at the present pointer; without this the
      // next tick would move it to where the last glide ended.
      if (!Gui.GuiMode && p[0]) {
        Gui.Glide.x = Input.MousePos[0];
        Gui.Glide.y = Input.MousePos[1];
      }
      Gui.GuiMode = p[0];
      GuiInput.GuiVirtualInput = p[1];
      return 0;
    case 8208:
      // Cutting off the high half removes the finished mark, so the same kind can run again. The
      // glide advances only while the GUI mode is on.
      Gui.Glide.kind = uint32_t(p[0]) & 0xFFFF;
      Gui.Glide.startX = Input.MousePos[0];
      Gui.Glide.startY = Input.MousePos[1];
      Gui.Glide.targetX = p[1];
      Gui.Glide.targetY = p[2];
      Gui.Glide.step = 0;
      Gui.Glide.steps = p[3];
      return 0;
    case 8209: return glideRead(p);
    case 8210: return halfDone(Gui.Glide.kind);
    case 8211:
      if (GUIrereadMouseHook) GUIrereadMouseHook();
      return 0;
    case 8224: setUpChannel(p); return 0;
    case 8225: return channelRead(p);
    case 8226: return halfDone(Gui.ChannelWord);
    case 8240: case 8241: case 8242: case 8243: case 8244: case 8245: case 8255:
      return 0;
    case 65535:
      // Clears the window records alone; the glide, the channels and the mode keep their values.
      for (auto& record : Gui.Windows) std::memset(record, 0, sizeof record);
      return window;
    default:
      return window;
  }
}

void GUIcmdMenuCtrl(ArgCursor* cursor) {
  int32_t reg = -1, window = -1, op = -1;
  SCRreadArgs(cursor, reg, window, op);
  int32_t p[GUI_PARAMS + 2] = {};
  static char texts[2][GUI_TEXT_BYTES];
  texts[0][0] = texts[1][0] = 0;
  const bool textOp = op == 1 || op == 2 || op == 4097 || op == 4098 || op == 3;
  if (textOp) {
    // Codes 1 and 2 bring just a text; the others have a handler slot or control number before it.
    if (op != 1 && op != 2) SCRreadArg(cursor, p[0]);
    SCRreadArg(cursor, SCRtext(texts[0]));
  } else {
    for (int32_t i = 0; i < GUI_PARAMS && SCRargsLeft(cursor) > 0; ++i) SCRreadArg(cursor, p[i]);
  }
  SCRskipRest(cursor);
  // Comes after the arguments are read, so the cursor has moved past them even when the command
  // has no effect.
  if (SCRreplayGuard()) return;
  std::copy(p, p + GUI_PARAMS, Gui.Params);
  std::memcpy(Gui.Texts, texts, sizeof texts);
  const int32_t result = GUIwindowOp(window, op, p, texts);
  if (reg >= 0 && reg < REG_COUNT) REGset(reg, result);
  const bool waits = op == 18 || op == 19 || op == 4114 || op == 4115 || op == 8210 || op == 8226;
  // The register already holds the result when the wait is asked for. Code 8255 yields 0 each
  // time, so it looks at the released buttons instead.
  if ((waits && result == 0) || (op == 8255 && validWindow(window) && Input.BtnReleased == 0)) SCRstepWait();
}
