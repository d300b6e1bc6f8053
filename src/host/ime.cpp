// The input method on SDL's text input.
#include "host/ime.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "host/codepage.h"
#include "host/display.h"
#include "host/window.h"

namespace {

// What one message announces: messages wait in the queue while later events arrive, so each
// refers to its own copy.
struct ImeSnapshot {
  std::u16string composition;
  std::u16string result;
  int32_t cursor = 0;           // characters
  int32_t selectionStart = 0;   // characters
  int32_t selectionLength = 0;  // characters
};

constexpr uint64_t kSnapshots = 64;

struct HostIme {
  bool enabled = false, open = false;
  int32_t conversion = 0, sentence = 0;
  bool composing = false;
  SDL_Rect caret{-1, -1, 0, 0};  // the rectangle last given to SDL
  uint64_t next = 0;   // sequence number of the next snapshot
  uint64_t used = 0;   // the snapshot the queries answer from
  ImeSnapshot ring[kSnapshots];
};
HostIme I;

void applyTextInput() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  if (I.enabled && I.open) SDL_StartTextInput();
  else SDL_StopTextInput();
}

ImeSnapshot& post(uint32_t flags) {
  const uint64_t seq = I.next++;
  ImeSnapshot& s = I.ring[seq % kSnapshots];
  s = ImeSnapshot{};
  HOSTpostMessage(WM_IME_COMPOSITION, seq, flags);
  return s;
}

// UTF-16 units of the first n characters (a surrogate pair is one character).
size_t unitsOf(const std::u16string& text, int32_t n) {
  size_t i = 0;
  for (int32_t c = 0; c < n && i < text.size(); ++c) i += (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) ? 2 : 1;
  return i;
}

int32_t put(uint8_t* buffer, int32_t size, const void* data, size_t bytes) {
  const int32_t n = int32_t(std::min<size_t>(bytes, size_t(std::max(size, 0))));
  if (buffer && n > 0) std::memcpy(buffer, data, size_t(n));
  return n;
}

}  // namespace

void HOSTimeSetEnabled(bool on) {
  I.enabled = on;
  applyTextInput();
}
bool HOSTimeEnabled() { return I.enabled; }
void HOSTimeSetOpen(bool on) {
  I.open = on;
  applyTextInput();
}
bool HOSTimeOpen() { return I.open; }

void HOSTimeSetModes(int32_t conversion, int32_t sentence) {
  I.conversion = conversion;
  I.sentence = sentence;
}
void HOSTimeModes(int32_t& conversion, int32_t& sentence) {
  conversion = I.conversion;
  sentence = I.sentence;
}

void HOSTimeSetCaret(int32_t x, int32_t y, int32_t height) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  int32_t wx = x, wy = y, wx2 = x, wy2 = y + height;
  HOSTlogicalToWindow(x, y, wx, wy);
  HOSTlogicalToWindow(x, y + height, wx2, wy2);
  SDL_Rect r{wx, wy, 1, std::max(1, wy2 - wy)};
  // Asked every frame while the input method is open; the system hears only of a move.
  if (r.x == I.caret.x && r.y == I.caret.y && r.h == I.caret.h) return;
  I.caret = r;
  SDL_SetTextInputRect(&r);
}

void HOSTimeEditing(std::string_view utf8, int32_t cursor, int32_t selectionLength) {
  if (utf8.empty()) {
    if (!I.composing) return;
    I.composing = false;
    post(0);
    HOSTpostMessage(WM_IME_ENDCOMPOSITION, 0, 0);
    return;
  }
  if (!I.composing) {
    I.composing = true;
    HOSTpostMessage(WM_IME_STARTCOMPOSITION, 0, 0);
  }
  ImeSnapshot& s = post(GCS_COMPSTR | GCS_COMPATTR | GCS_COMPCLAUSE | GCS_CURSORPOS);
  s.composition = HOSTutf8ToUtf16(utf8);
  s.cursor = std::max(cursor, 0);
  s.selectionStart = s.cursor;
  s.selectionLength = std::max(selectionLength, 0);
}

void HOSTimeText(std::string_view utf8) {
  if (utf8.empty()) return;
  const bool wasComposing = I.composing;
  I.composing = false;
  ImeSnapshot& s = post(GCS_RESULTSTR | GCS_CURSORPOS);
  s.result = HOSTutf8ToUtf16(utf8);
  if (wasComposing) HOSTpostMessage(WM_IME_ENDCOMPOSITION, 0, 0);
}

void HOSTimeUseState(uint64_t wParam) { I.used = wParam; }

int32_t HOSTimeComponent(uint32_t component, uint8_t* buffer, int32_t size) {
  // A snapshot overwritten since its message was posted answers as empty.
  static const ImeSnapshot kEmpty;
  const ImeSnapshot& s = (I.next - I.used <= kSnapshots && I.used < I.next) ? I.ring[I.used % kSnapshots] : kEmpty;
  const std::u16string& comp = s.composition;
  switch (component) {
    case GCS_COMPSTR:
      return put(buffer, size, comp.data(), comp.size() * 2);
    case GCS_RESULTSTR:
      return put(buffer, size, s.result.data(), s.result.size() * 2);
    case GCS_COMPATTR: {
      // No selection: all of it is input not yet converted. A selection is the target
      // clause; the text around it counts as converted clauses.
      const size_t from = unitsOf(comp, s.selectionStart);
      const size_t to = unitsOf(comp, s.selectionStart + s.selectionLength);
      std::string attrs(comp.size(), char(ATTR_INPUT));
      if (s.selectionLength > 0)
        for (size_t i = 0; i < comp.size(); ++i)
          attrs[i] = char(i >= from && i < to ? ATTR_TARGET_CONVERTED : ATTR_CONVERTED);
      return put(buffer, size, attrs.data(), attrs.size());
    }
    case GCS_COMPCLAUSE: {
      if (comp.empty()) return 0;
      uint32_t clauses[4] = {0};
      int n = 1;
      const uint32_t from = uint32_t(unitsOf(comp, s.selectionStart));
      const uint32_t to = uint32_t(unitsOf(comp, s.selectionStart + s.selectionLength));
      if (s.selectionLength > 0) {
        if (from > 0) clauses[n++] = from;
        if (to < comp.size()) clauses[n++] = to;
      }
      clauses[n++] = uint32_t(comp.size());
      return put(buffer, size, clauses, size_t(n) * 4);
    }
    case GCS_CURSORPOS:
      return s.cursor;
    case GCS_COMPREADSTR:
    case GCS_COMPREADATTR:
    case GCS_COMPREADCLAUSE:
      return 0;  // SDL gives no reading
    default:
      return -1;
  }
}

void HOSTimeReset() { I = HostIme{}; }
