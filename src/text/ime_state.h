// The input method's words that the text boxes share with the input-method control: the
// scripts' requests, the captured composition and the redraw and change flags.
#pragma once
#include <cstdint>

enum : int32_t {
  IME_BUFFERS = 14,
  IME_BUFFER_BYTES = 4096,
  IME_SEGMENTS = 7,  // buffers 0-6: the composition split by clause attribute
  IME_RESULT = 7,
  IME_COMP = 8,
  IME_COMP_ATTR = 9,
  IME_COMP_CLAUSE = 10,
  IME_READ = 11,
  IME_READ_ATTR = 12,
  IME_READ_CLAUSE = 13,
};

struct ImeComposition {
  // Zero-terminated; segments hold code units of the text encoding (UTF-16 units when wide).
  uint8_t buffer[IME_BUFFERS][IME_BUFFER_BYTES] = {};
  // Bytes for buffers 7-13, code units stored for the segments 0-6.
  int32_t length[IME_BUFFERS] = {};
  int32_t cursorPos = 0;    // characters
  int32_t segmentMask = 0;  // bit s: segment s received a character; 0x80: a result was read
};

struct ImeState {
  // The text encoding of every exchange with the input method and of the text boxes:
  // UTF-16 when set, else code page 932.
  int32_t TextWide = 0;
  int32_t ImeWantEnable = -1;
  int32_t ImeWantOpen = -1;
  int32_t ImeWantCapture = -1;
  int32_t ImeWantConvMode = 0;
  int32_t ImeWantSentenceMode = 0;
  int32_t ImeMaxCompLen = 32;
  int32_t ImeRedrawRequest = 0;
  int32_t ImeCompChanged = 0;
  // The caret of the box being edited, on the screen: the candidate window goes there.
  int32_t CaretX = 0, CaretY = 0, CaretHeight = 0;
  ImeComposition Composition;
  void reset() { *this = ImeState{}; }
};
extern ImeState Ime;

// The open state as the input-method control reads it from the system; installed from above
// (closed until then).
using ImeOpenHook = int (*)();
void TXTsetImeOpenHook(ImeOpenHook hook);
int TXTimeIsOpen();
