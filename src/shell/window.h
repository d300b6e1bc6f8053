// The main window: creation, placement, the window procedure and the message box.
#pragma once
#include <cstdint>

#include "host/window.h"

struct WindowState {
  int32_t WheelAccum = 0;
  void reset() { *this = WindowState{}; }
};
extern WindowState Window;

// 1 when the window was created, 0 otherwise.
int APPcreateWindow(int classRegistered);
void APPplaceWindow(int centre);
int64_t APPwndProc(uint32_t message, uint64_t wParam, int64_t lParam);
// A message box owned by the main window; text and caption are Shift-JIS.
int APPmessageBox(const char* text, const char* caption);
