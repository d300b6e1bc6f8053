// The main window: creation, placement, the window procedure and the message box.
#pragma once
#include <cstdint>

#include "host/window.h"

enum : uint32_t {
  // Posted by the display-mode switches with wParam = the new full-screen state.
  MSG_MODE_SWITCHED = 0x500,
};

struct WindowState {
  int32_t WheelAccum = 0;
  // The registered wheel message's number; 0 while the platform has none.
  uint32_t WheelRollMessage = 0;
  void reset() { *this = WindowState{}; }
};
extern WindowState Window;

// What placement measures of the window where it stands (screen coordinates).
struct WindowMetrics {
  int32_t frameLeft = 0;     // B: client-area left minus window left
  int32_t clientRight = 0;   // C: screen x of the client point (800, 600)
  int32_t caption = 0;       // K: caption height
  int32_t workLeft = 0, workTop = 0, workRight = 0, workBottom = 0;
  int32_t windowWidth = 800, windowHeight = 600;  // W x H of an 800x600 client area
};

// 1 when the window was created, 0 otherwise.
int APPcreateWindow(int classRegistered);
int APPsetWindowStyle(int fullScreen);
void APPplaceWindow(int centre);
// The windowed position: saved or centred, then kept on the work area.
void APPcalcWindowPos(int32_t& x, int32_t& y);
// Keeps a saved position x, y on the work area; true when it moved it.
bool APPkeepOnWorkArea(int32_t& x, int32_t& y, const WindowMetrics& m);
void APPsaveWindowPos(int32_t x, int32_t y);
int64_t APPwndProc(uint32_t message, uint64_t wParam, int64_t lParam);
// A message box owned by the main window; text and caption are Shift-JIS.
int APPmessageBox(const char* text, const char* caption);
// The same with the icon, buttons and default button of a MsgBox style word; the answer as
// MsgBox stores it (OK 0x1000000, Cancel 0x2000000, Yes 0x3000000, No 0x4000000, else 0).
int32_t APPmessageBoxStyled(const char* text, const char* caption, uint32_t style);
