// Input-method control on the host's text input.
#include "shell/ime.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "host/codepage.h"
#include "host/ime.h"

// Keeps the host's text input in step with the states requested in Ime, and sorts each composition
// into segment buffers. IMEsync compares the requests with what the host reports and changes what
// differs; the frame step calls it, and IMEfilterMessage runs it before looking at a message.
// Composition messages lead to IMEonComposition, which rebuilds Ime.Composition from empty: read,
// cut, split. ImeControl holds the attached window and the states last read, and the setters do
// nothing until IMEattach has been given a window.
ImeControlState ImeControl;

namespace {

ImeControlState& C = ImeControl;

// Highest priority first: the first request bit set decides.
constexpr std::pair<int, int32_t> kConversionBits[] = {{0, 0},  {1, 3},  {5, 19},  {8, 8},
                                                       {9, 11}, {10, 9}, {13, 27}, {14, 25}};
constexpr std::pair<int, int32_t> kSentenceBits[] = {{0, 0}, {1, 4}, {2, 16}, {3, 1}, {4, 8}};

// Request 0x22 has bits 1 and 5 set; the conversion table lists bit 1 first, so the result is 3. A
// request with none of the listed bits, 0 included, returns current and so changes nothing.
template <size_t N>
int32_t wanted(const std::pair<int, int32_t> (&bits)[N], int32_t request, int32_t current) {
  for (auto [bit, mode] : bits)
    if (request & (1 << bit)) return mode;
  return current;
}

// A request word of 1 or 0 forbids the other state; any other value leaves it free.
bool forbidden(int32_t request, int on) { return (on && request == 0) || (!on && request == 1); }

// Segment and next state by state and attribute; -1: the state stays.
struct Step {
  int8_t segment, next;
};
// Rows are states, columns attributes. From state 0, the attributes 1, 1, 0 give segment 2 (state
// 3), segment 2 again, then segment 3 (state 4).
constexpr Step kSegments[6][6] = {
    {{3, 4}, {2, 3}, {0, 1}, {1, 2}, {5, -1}, {6, -1}},
    {{3, 4}, {2, 3}, {0, -1}, {1, 2}, {5, -1}, {6, -1}},
    {{3, 4}, {5, -1}, {4, 5}, {1, -1}, {5, -1}, {6, -1}},
    {{3, 4}, {2, -1}, {4, 5}, {5, -1}, {5, -1}, {6, -1}},
    {{3, -1}, {5, -1}, {5, -1}, {5, -1}, {5, -1}, {6, -1}},
    {{5, -1}, {5, -1}, {4, -1}, {5, -1}, {5, -1}, {6, -1}},
};

// The component in the text encoding: UTF-16 from the host, code page 932 otherwise (one
// attribute per byte there).
int32_t component(uint32_t index, uint8_t* buffer, int32_t size) {
  // Cursor position and clause data are not text, so they pass through unconverted in either
  // encoding.
  if (Ime.TextWide || index == GCS_CURSORPOS || index == GCS_COMPCLAUSE || index == GCS_COMPREADCLAUSE)
    return HOSTimeComponent(index, buffer, size);
  std::u16string text(IME_BUFFER_BYTES / 2, u'\0');
  // An attribute request reads its string first, because the byte width of each character decides
  // how often its attribute is repeated.
  const uint32_t stringOf = index == GCS_COMPATTR ? GCS_COMPSTR : index == GCS_COMPREADATTR ? GCS_COMPREADSTR : index;
  const int32_t bytes = HOSTimeComponent(stringOf, reinterpret_cast<uint8_t*>(text.data()), IME_BUFFER_BYTES);
  if (bytes < 0) return bytes;
  text.resize(size_t(bytes) / 2);
  std::string out;
  if (stringOf == index) {
    out = HOSTutf16ToSjis(text);
  } else {
    std::string attrs(text.size(), '\0');
    HOSTimeComponent(index, reinterpret_cast<uint8_t*>(attrs.data()), int32_t(attrs.size()));
    // A character that becomes two bytes in code page 932 gets its attribute twice, which keeps
    // attribute and byte indexes equal.
    for (size_t i = 0; i < text.size(); ++i)
      out.append(HOSTutf16ToSjis(text.substr(i, 1)).size(), attrs[i]);
  }
  const int32_t n = std::min<int32_t>(int32_t(out.size()), size);
  std::memcpy(buffer, out.data(), size_t(std::max(n, 0)));
  return n;
}

// The largest character boundary not above limit bytes.
int32_t boundaryAtMost(const uint8_t* text, int32_t length, int32_t limit) {
  // Three two-byte characters with a limit of 5: at goes 0, 2, 4, and the next step would reach 6,
  // so the result is 4.
  int32_t at = 0;
  while (at < length) {
    int32_t n = 1;
    if (Ime.TextWide) {
      const uint16_t unit = uint16_t(text[at] | (text[at + 1] << 8));
      // A high surrogate moves together with the unit after it, so that a cut does not part the
      // pair.
      n = (unit >= 0xD800 && unit < 0xDC00 && at + 4 <= length) ? 4 : 2;
    } else if (HOSTisLeadByte(text[at]) && at + 1 < length) {
      n = 2;
    }
    if (at + n > limit) break;
    at += n;
  }
  return at;
}

void readComponents(ImeComposition& comp) {
  // The order must match the buffer indexes that follow IME_COMP. A failed read gives a negative
  // count, stored as length 0.
  static constexpr uint32_t kFlags[] = {GCS_COMPSTR,     GCS_COMPATTR,     GCS_COMPCLAUSE,
                                        GCS_COMPREADSTR, GCS_COMPREADATTR, GCS_COMPREADCLAUSE};
  for (int i = 0; i < 6; ++i)
    comp.length[IME_COMP + i] = std::max(0, IMEgetCompString(kFlags[i], comp.buffer[IME_COMP + i], IME_BUFFER_BYTES));
}

// An over-long composition is cut on a character boundary; the input method itself keeps
// its own text, as SDL has no way to set it.
void cut(ImeComposition& comp) {
  if (comp.length[IME_COMP] <= Ime.ImeMaxCompLen) return;
  // The limit is in bytes, and a negative one counts as 0.
  const int32_t m = boundaryAtMost(comp.buffer[IME_COMP], comp.length[IME_COMP], std::max(Ime.ImeMaxCompLen, 0));
  std::memset(comp.buffer[IME_COMP] + m, 0, size_t(IME_BUFFER_BYTES - m));
  comp.length[IME_COMP] = m;
  // Attributes go one per UTF-16 unit or one per byte: a cut at 8 bytes keeps 4 of them in wide
  // text, 8 otherwise.
  const int32_t attrs = Ime.TextWide ? m / 2 : m;
  std::memset(comp.buffer[IME_COMP_ATTR] + attrs, 0, size_t(IME_BUFFER_BYTES - attrs));
  comp.length[IME_COMP_ATTR] = std::min(comp.length[IME_COMP_ATTR], attrs);
}

// Appends each character to the buffer its attribute selects. Segment lengths count units, while
// the length of IME_COMP counts bytes: a wide character of one unit adds 1 to the length and 2
// bytes to the buffer.
void splitSegments(ImeComposition& comp) {
  const int32_t unit = Ime.TextWide ? 2 : 1;
  const uint8_t* text = comp.buffer[IME_COMP];
  const uint8_t* attrs = comp.buffer[IME_COMP_ATTR];
  int state = 0, segment = 5;
  for (int32_t at = 0; at + unit <= comp.length[IME_COMP];) {
    const int32_t n = (!Ime.TextWide && HOSTisLeadByte(text[at]) && at + 1 < comp.length[IME_COMP]) ? 2 : unit;
    const int32_t attrIndex = at / unit;
    const uint8_t attr = attrIndex < comp.length[IME_COMP_ATTR] ? attrs[attrIndex] : 0;
    // An attribute above 5 has no column, so the character joins the segment of the one before it,
    // or segment 5 at the start.
    if (attr <= 5) {
      const Step s = kSegments[state][attr];
      segment = s.segment;
      if (s.next >= 0) state = s.next;
    }
    int32_t& length = comp.length[segment];
    const int32_t bytes = length * unit;
    // Leaves one unit free for a terminator; a character that does not fit is dropped.
    if (bytes + n + unit <= IME_BUFFER_BYTES) {
      std::memcpy(comp.buffer[segment] + bytes, text + at, size_t(n));
      length += n / unit;
      comp.segmentMask |= 1 << segment;
    }
    at += n;
  }
}

}  // namespace

int32_t IMEwantedConversion(int32_t request, int32_t current) { return wanted(kConversionBits, request, current); }
int32_t IMEwantedSentence(int32_t request, int32_t current) { return wanted(kSentenceBits, request, current); }

int IMEattach(HostWindow window) {
  // Turns text input off for the window attached before, if there was one. A null window then
  // simply leaves everything detached.
  IMEdetach();
  C.ImeWindow = window;
  C.ImeContext = window ? 1 : 0;
  return 1;
}

int IMEdetach() {
  if (C.ImeWindow) {
    HOSTimeSetOpen(false);
    HOSTimeSetEnabled(false);
  }
  C.ImeWindow = nullptr;
  C.ImeContext = 0;
  return 1;
}

int IMEisEnabled() {
  if (!C.ImeWindow) return 0;
  C.ImeEnabled = HOSTimeEnabled() ? 1 : 0;
  // A disabled input method can be neither open nor capturing, so the states below it are cleared
  // here.
  if (!C.ImeEnabled) C.ImeOpen = C.ImeCapturing = 0;
  return C.ImeEnabled;
}

// Returns the state before the change, not success: 0 means that it was disabled or that the call
// was refused.
int IMEsetEnabled(int on) {
  if (!C.ImeWindow || forbidden(Ime.ImeWantEnable, on)) return 0;
  const int before = HOSTimeEnabled() ? 1 : 0;
  HOSTimeSetEnabled(on != 0);
  C.ImeEnabled = IMEisEnabled();
  return before;
}

int IMEisOpen() {
  if (!C.ImeContext) return 0;
  C.ImeOpen = HOSTimeOpen() ? 1 : 0;
  // Closing ends capture as well, so even this query can change ImeCapturing.
  if (!C.ImeOpen) C.ImeCapturing = 0;
  return C.ImeOpen;
}

int IMEsetOpen(int on) {
  if (!C.ImeContext || forbidden(Ime.ImeWantOpen, on)) return 0;
  HOSTimeSetOpen(on != 0);
  C.ImeOpen = IMEisOpen();
  return 1;
}

int IMEsetCapture(int on) {
  if (!C.ImeWindow) return 0;
  // The same rule as forbidden(). Capture is the engine's own flag; the host is not told of it.
  if (on ? Ime.ImeWantCapture == 0 : Ime.ImeWantCapture == 1) return 0;
  C.ImeCapturing = on ? 1 : 0;
  return 1;
}

int IMEisCapturing() { return C.ImeWindow ? C.ImeCapturing : 0; }

void IMEgetConversion(int32_t& conversion, int32_t& sentence) {
  // Without a context both arguments stay as they were, so callers must initialise them.
  if (C.ImeContext) HOSTimeModes(conversion, sentence);
}

int IMEsetConversion(int32_t conversion, int32_t sentence) {
  if (!C.ImeContext) return 0;
  int32_t c = 0, s = 0;
  // The host takes both modes at once, so the current ones are read to fill in for an argument of
  // -1.
  HOSTimeModes(c, s);
  HOSTimeSetModes(conversion == -1 ? c : conversion, sentence == -1 ? s : sentence);
  return 1;
}

int32_t IMEgetCompString(uint32_t index, uint8_t* buffer, int32_t size) {
  if (!C.ImeContext) return -1;
  const int32_t terminator = Ime.TextWide ? 2 : 1;
  // The position is the return value itself; IMEonComposition passes a null buffer, so no
  // terminator may be written.
  if (index == GCS_CURSORPOS) return component(index, buffer, size);
  // Room for the terminator is held back from size, and the returned byte count leaves it out.
  const int32_t n = component(index, buffer, std::max(size - terminator, 0));
  if (n > 0) std::memset(buffer + n, 0, size_t(terminator));
  return n;
}

int IMEsync() {
  // Enable, open and capture are settled in this order because the first two queries clear the
  // states that depend on them. A request other than 0 or 1 leaves its state alone.
  const int e = IMEisEnabled();
  if (Ime.ImeWantEnable == 1 && !e) IMEsetEnabled(1);
  else if (Ime.ImeWantEnable == 0 && e) IMEsetEnabled(0);
  const int o = IMEisOpen();
  if (Ime.ImeWantOpen == 1 && !o) IMEsetOpen(1);
  else if (Ime.ImeWantOpen == 0 && o) IMEsetOpen(0);
  const int c = IMEisCapturing();
  if (Ime.ImeWantCapture == 1 && !c) {
    IMEsetCapture(1);
    if (!IMEisOpen()) IMEsetOpen(1);
  } else if (Ime.ImeWantCapture == 0 && c) {
    IMEsetCapture(0);
  }
  int32_t conversion = 0, sentence = 0;
  IMEgetConversion(conversion, sentence);
  const int32_t wantConversion = IMEwantedConversion(Ime.ImeWantConvMode, conversion);
  const int32_t wantSentence = IMEwantedSentence(Ime.ImeWantSentenceMode, sentence);
  if (wantConversion != conversion || wantSentence != sentence) IMEsetConversion(wantConversion, wantSentence);
  if (C.ImeOpen) HOSTimeSetCaret(Ime.CaretX, Ime.CaretY, Ime.CaretHeight);
  // The request stays set until capture is on, and is cleared once a repaint has been posted.
  if (Ime.ImeRedrawRequest && IMEisCapturing()) {
    HOSTpostMessage(WM_PAINT, 0, 0);
    Ime.ImeRedrawRequest = 0;
  }
  return 1;
}

int IMEfilterMessage(uint32_t* message, uint64_t* wParam, int64_t* lParam, int64_t* result) {
  if (!C.ImeWindow || !C.ImeContext) return 0;
  // A message that arrives while IMEsync is running must not start it again.
  if (!C.SyncGuard) {
    C.SyncGuard = 1;
    IMEsync();
    C.SyncGuard = 0;
  }
  *result = 0;
  // Read after the sync, which may change ImeCapturing. While capturing, most of these messages
  // are reported as not consumed.
  const int consumed = C.ImeCapturing ? 0 : 1;
  switch (*message) {
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_CONTROL:
    case WM_IME_SELECT:
    case WM_IME_CHAR:
    case WM_IME_KEYDOWN:
    case WM_IME_KEYUP:
      return consumed;
    case WM_IME_COMPOSITION:
    case WM_IME_COMPOSITIONFULL:
      HOSTimeUseState(*wParam);
      IMEonComposition(*lParam);
      return consumed;
    case WM_IME_SETCONTEXT:
      // The input method's own windows stay hidden while the engine draws the composition.
      if (!C.ImeCapturing) *lParam &= 0x3FFFFFF0;
      // The message goes on with its changed lParam: the mask clears bits 30 and 31 and the low
      // four, so 0xC000000F becomes 0.
      return 0;
    case WM_IME_NOTIFY:
      return IMEonNotify(*wParam) ? 1 : consumed;
    default:
      return 0;
  }
}

int IMEonNotify(uint64_t code) {
  switch (code) {
    case IMN_CLOSESTATUSWINDOW:
    case IMN_OPENSTATUSWINDOW:
    case IMN_CHANGECANDIDATE:
    case IMN_CLOSECANDIDATE:
    case IMN_OPENCANDIDATE:
    case IMN_GUIDELINE:
      Ime.ImeRedrawRequest = 1;
      // The frame step clears the buttons when it finds this set.
      Ime.ImeCompChanged = 1;
      return 1;
    default:
      return 0;
  }
}

int IMEonComposition(int64_t flags) {
  ImeComposition& comp = Ime.Composition;
  // splitSegments appends to the lengths and buffers, so they must start out empty.
  comp = ImeComposition{};
  if (flags & (GCS_COMPSTR | GCS_COMPATTR)) {
    readComponents(comp);
    // Cutting comes before splitting, so that the segments hold only the text that was kept.
    cut(comp);
    splitSegments(comp);
  }
  if (flags & GCS_RESULTSTR) {
    comp.length[IME_RESULT] = std::max(0, IMEgetCompString(GCS_RESULTSTR, comp.buffer[IME_RESULT], IME_BUFFER_BYTES));
    // Marks a result even when its string is empty. The table's segments run from 0 to 6, so bit 7
    // clashes with none of them.
    comp.segmentMask |= 0x80;
  }
  comp.cursorPos = IMEgetCompString(GCS_CURSORPOS, nullptr, 0);
  // Flags of 0 bring no text, but the composition has just been emptied, so that too must be
  // redrawn.
  if (comp.segmentMask || flags == 0) {
    Ime.ImeRedrawRequest = 1;
    Ime.ImeCompChanged = 1;
  }
  return 0;
}
