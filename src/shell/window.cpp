// The main window: creation, placement, the window procedure and the message box.
#include "shell/window.h"

#include "gamestate/global_data.h"
#include "gamestate/popup.h"
#include "gamestate/registers.h"
#include "host/codepage.h"
#include "shell/app.h"
#include "shell/desktop.h"
#include "shell/frame.h"
#include "shell/input.h"
#include "sound/movie.h"

WindowState Window;

namespace {

void shutdownSequence() {
  App.ProcessingEnabled = 0;
  Frame.AppClosing = 1;
  if (App.FullScreen) {
    APPsetWindowed();
    // The next start is full screen again, although this one ends windowed.
    SAVsetGlobalFlag(SAV_FLAG_FULLSCREEN);
  }
  APPshutdown(0);
  App.EngineRunning = 0;
  HOSTpostQuitMessage(1);
}

// The close box or the system menu's close: popup menu 1 decides, with its quit command.
void closeRequest() {
  if (REGget(REG_QUIT) != 0) return;
  if (MOVanyPlaying()) MOVrelease(-1);
  int32_t flagsIndex = 0;
  const int32_t menuFlags = POPqueueOp(2, 1, 0, &flagsIndex);
  if (menuFlags & (1 << 30)) {
    int32_t quit = 0x1F1;
    POPqueueOp(19, -1, -1, &quit);
  }
  int32_t open = 0x101;
  POPqueueOp(19, -1, -1, &open);
}

void altEnter() {
  App.ProcessingEnabled = 0;
  if (App.FullScreen) APPsetWindowed();
  else APPsetFullScreen();
  INPclearButtons(1, 1);
  Frame.InputSwallowRequest = 1;
  App.ProcessingEnabled = 1;
}

}  // namespace

int APPcreateWindow(int) {
  std::string title = HOSTsjisToUtf8(GameTitle);
  if (!HOSTcreateWindow(title.c_str(), 800, 600, APPwndProc)) return 0;
  App.MainWindow = HOSTwindowHandle();
  APPplaceWindow(0);
  return 1;
}

// The host window keeps its 800x600 client area centred; saved positions come with the
// window's own placement rules.
void APPplaceWindow(int) {}

int64_t APPwndProc(uint32_t message, uint64_t wParam, int64_t) {
  switch (message) {
    case WM_DESTROY:
      if (App.EngineRunning) shutdownSequence();
      HOSTpostQuitMessage(1);
      return 0;
    case WM_CLOSE:
      if (App.EngineRunning) shutdownSequence();
      return 0;
    case WM_ACTIVATE:
      INPactivate((wParam & 0xFFFF) ? 1 : 0);
      return 0;
    case WM_ACTIVATEAPP:
      Frame.AppActive = wParam ? 1 : 0;
      return 0;
    case WM_PAINT:
      if (App.ProcessingEnabled) APPpresentRect(nullptr);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_RETURN) altEnter();
      else if (wParam == VK_F4) REGset(REG_QUIT, 1);
      return 0;
    case WM_SYSCOMMAND:
      if (wParam == SC_CLOSE) closeRequest();
      return 0;
    case WM_MOUSEWHEEL:
      Window.WheelAccum += static_cast<int16_t>((wParam >> 16) & 0xFFFF);
      return 0;
    default:
      return 0;
  }
}

int APPmessageBox(const char* text, const char* caption) {
  const std::string t = HOSTsjisToUtf8(text ? text : "");
  const std::string c = HOSTsjisToUtf8(caption ? caption : "");
  return HOSTmessageBox(t.c_str(), c.c_str());
}
