// Input-method control.
#pragma once
#include <cstdint>

#include "host/window.h"

struct ImeState {
  int32_t ImeWantEnable = 0;
  int32_t ImeWantOpen = 0;
  int32_t ImeWantCapture = 0;
  int32_t ImeWantConvMode = 0;
  int32_t ImeWantSentenceMode = 0;
  int32_t ImeMaxCompLen = 200;
  int32_t ImeCompChanged = 0;
  void reset() { *this = ImeState{}; }
};
extern ImeState Ime;

int IMEattach(HostWindow window);
int IMEdetach();
// The per-frame alignment of the input method with the requests.
int IMEsync();
// Looks at an input-method message first: nonzero when it was handled, with result set.
int IMEfilterMessage(uint32_t* message, uint64_t* wParam, int64_t* lParam, int64_t* result);
