// Input-method control: the input method follows the scripts' requests once per frame, and
// every composition it reports is captured for the text boxes.
#pragma once
#include <cstdint>

#include "host/window.h"
#include "text/ime_state.h"

struct ImeControlState {
  HostWindow ImeWindow = nullptr;
  int32_t ImeContext = 0;  // the window's input context: SDL has one text input per window
  int32_t ImeEnabled = 0;
  int32_t ImeOpen = 0;
  int32_t ImeCapturing = 0;
  int32_t SyncGuard = 0;  // a sync running from the message filter
  void reset() { *this = ImeControlState{}; }
};
extern ImeControlState ImeControl;

enum : uint32_t {
  IMN_CLOSESTATUSWINDOW = 1,
  IMN_OPENSTATUSWINDOW = 2,
  IMN_CHANGECANDIDATE = 3,
  IMN_CLOSECANDIDATE = 4,
  IMN_OPENCANDIDATE = 5,
  IMN_GUIDELINE = 13,
};

int IMEattach(HostWindow window);
int IMEdetach();
int IMEisEnabled();
int IMEsetEnabled(int on);
int IMEisOpen();
int IMEsetOpen(int on);
int IMEsetCapture(int on);
int IMEisCapturing();
void IMEgetConversion(int32_t& conversion, int32_t& sentence);
int IMEsetConversion(int32_t conversion, int32_t sentence);
// One composition component into buffer, terminated; -1 without a context.
int32_t IMEgetCompString(uint32_t index, uint8_t* buffer, int32_t size);
// The per-frame alignment of the input method with the requests.
int IMEsync();
// Looks at an input-method message first: nonzero when it was handled, with result set.
int IMEfilterMessage(uint32_t* message, uint64_t* wParam, int64_t* lParam, int64_t* result);
int IMEonComposition(int64_t flags);
int IMEonNotify(uint64_t code);
// The conversion and sentence modes a request word asks for, or current when it asks none.
int32_t IMEwantedConversion(int32_t request, int32_t current);
int32_t IMEwantedSentence(int32_t request, int32_t current);
