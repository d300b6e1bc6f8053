// The main window: creation, placement, the window procedure and the message box.
#include "shell/window.h"

#include "gamestate/global_data.h"
#include "gamestate/popup.h"
#include "gamestate/system_commands.h"
#include "render/cursor_state.h"
#include "script/engine_flags.h"
#include "script/register_file.h"
#include "host/codepage.h"
#include "platform/display/display.h"
#include "platform/display/surface.h"
#include "shell/app.h"
#include "shell/cursor.h"
#include "shell/desktop.h"
#include "shell/frame.h"
#include "shell/ime.h"
#include "shell/input.h"
#include "sound/movie.h"

// The window procedure adds to WheelAccum from both kinds of wheel message and does not clear it,
// so turns that arrive between two readings add up.
WindowState Window;

namespace {

// A window at x = 0 is stored as 65536 and one at x = -8 as 65528, so both differ from the 0 that
// means none saved.
constexpr int32_t kSavedOffset = 0x10000;  // a saved coordinate of 0 means none saved

// Order matters. With ProcessingEnabled off, WM_MOVE and WM_PAINT neither save a position nor
// present while things are taken down. AppClosing has to be set before the switch to windowed,
// because modeSwitched and WM_ACTIVATEAPP test it. Clearing EngineRunning keeps a later WM_DESTROY
// or WM_CLOSE from running the sequence again.
void shutdownSequence() {
  Engine.ProcessingEnabled = 0;
  Frame.AppClosing = 1;
  if (App.FullScreen) {
    APPsetWindowed();
    // The next start is full screen again, although this one ends windowed.
    SAVsetGlobalFlag(SAV_FLAG_FULLSCREEN);
  }
  INPdropCursor();
  APPshutdown(0);
  App.EngineRunning = 0;
  HOSTpostQuitMessage(1);
}

// The close box or the system menu's close: popup menu 1 decides, with its quit command.
void closeRequest() {
  // A non-zero REG_QUIT means a quit is already under way, for instance from Alt+F4, so a second
  // request is dropped.
  if (REGget(REG_QUIT) != 0) return;
  if (MOVanyPlaying()) MOVrelease(-1);
  // A game that never wrote menu 1 has no confirmation screen to open: it quits at once.
  if (!POPrecordInUse(1)) {
    HOSTpostMessage(WM_CLOSE, 0, 0);
    return;
  }
  int32_t flagsIndex = 0;
  // The value returned here decides what follows: with bit 30 set, the 0x1F1 operation is queued
  // ahead of 0x101, which is queued in both cases.
  const int32_t menuFlags = POPqueueOp(2, 1, 0, &flagsIndex);
  if (menuFlags & (1 << 30)) {
    int32_t quit = 0x1F1;
    POPqueueOp(19, -1, -1, &quit);
  }
  int32_t open = 0x101;
  POPqueueOp(19, -1, -1, &open);
}

void altEnter() {
  Engine.ProcessingEnabled = 0;
  if (App.FullScreen) APPsetWindowed();
  else APPsetFullScreen();
  INPclearButtons(1, 1);
  Frame.InputSwallowRequest = 1;
  Engine.ProcessingEnabled = 1;
}

// Handles the message posted by a mode switch. ModeSwitching is cleared last, so it stays set
// until the window is placed, the cursor reloaded and the flag stored.
void modeSwitched(uint64_t fullScreen) {
  if (!Frame.AppClosing) HOSTshowWindow(true);
  APPplaceWindow(0);
  INPloadCursor(Cursor.SavedCursorFile);
  // While closing, the flag must stay untouched: shutdownSequence has just set it for the next
  // start, and the switch to windowed would clear it here.
  if (!Frame.AppClosing) {
    if (fullScreen) SAVsetGlobalFlag(SAV_FLAG_FULLSCREEN);
    else SAVclearGlobalFlag(SAV_FLAG_FULLSCREEN);
    REGset(REG_MODE_CHANGED, 1);
  }
  Surfaces.LoadRecordingOff = 0;
  if (App.EngineRunning) APPpresentRect(nullptr);
  Desktop.ModeSwitching = 0;
}

// The client size is taken as 800x600, not read. With the window's left edge at 100, side and
// bottom borders of 8 and a top of 31, frameLeft is 8, clientRight 908 and the window 816x639.
WindowMetrics measure() {
  WindowMetrics m;
  HostWindowFrame f;
  HOSTwindowFrame(f);
  m.frameLeft = f.borderLeft;
  m.clientRight = f.left + f.borderLeft + 800;
  m.caption = f.borderTop;
  m.windowWidth = 800 + f.borderLeft + f.borderRight;
  m.windowHeight = 600 + f.borderTop + f.borderBottom;
  HOSTworkArea(m.workLeft, m.workTop, m.workRight, m.workBottom);
  return m;
}

// Centres on the whole desktop, not the work area: an 816x639 window on 1920x1080 goes to 552,
// 220.
void centred(const WindowMetrics& m, int32_t& x, int32_t& y) {
  int w = 800, h = 600;
  HOSTdesktopSize(w, h);
  x = (w - m.windowWidth) / 2;
  y = (h - m.windowHeight) / 2;
}

}  // namespace

int APPcreateWindow(int) {
  std::string title = HOSTsjisToUtf8(GameTitle);
  if (!HOSTcreateWindow(title.c_str(), 800, 600, APPwndProc)) return 0;
  App.MainWindow = HOSTwindowHandle();
  APPplaceWindow(0);
  APPsetWindowStyle(App.FullScreen);
  return 1;
}

// The host window has no caption or popup styles to change: full screen is the display
// layer's desktop-sized window, set when the device opens.
int APPsetWindowStyle(int fullScreen) { return fullScreen; }

void APPplaceWindow(int centre) {
  if (App.FullScreen || !HOSTwindowExists()) return;
  const WindowMetrics m = measure();
  int32_t x = 0, y = 0;
  if (centre) {
    centred(m, x, y);
    APPsaveWindowPos(x, y);
  } else {
    APPcalcWindowPos(x, y);
  }
  HOSTmoveWindow(x, y);
}

// Moves the window only when about half its width, or nearly all its caption, is off the work
// area; a smaller overhang stays. With B = 8, C = 808, a width of 816 and a work area from 0 to
// 1920, x of -408 or less becomes 0, and x of 1512 or more becomes 1104.
bool APPkeepOnWorkArea(int32_t& x, int32_t& y, const WindowMetrics& m) {
  const int32_t x0 = x, y0 = y;
  const int32_t B = m.frameLeft, C = m.clientRight, K = m.caption;
  const int32_t h = (C - B) / 2;
  if (x + C - h <= m.workLeft) x = m.workLeft;
  if (x + h + B >= m.workRight) x = m.workRight - m.windowWidth;
  if (y + K + B - K / 2 <= m.workTop) y = m.workTop;
  if (y + K / 2 + B >= m.workBottom) y = m.workBottom - m.windowHeight;
  return x != x0 || y != y0;
}

void APPcalcWindowPos(int32_t& x, int32_t& y) {
  const WindowMetrics m = measure();
  // One missing coordinate discards both. The centred position is saved first because the lines
  // below read it back, so a fresh and a saved position pass through the same check.
  if (SAVgetGlobalValue(SAV_VAL_WINDOW_X) == 0 || SAVgetGlobalValue(SAV_VAL_WINDOW_Y) == 0) {
    centred(m, x, y);
    APPsaveWindowPos(x, y);
  }
  x = SAVgetGlobalValue(SAV_VAL_WINDOW_X) - kSavedOffset;
  y = SAVgetGlobalValue(SAV_VAL_WINDOW_Y) - kSavedOffset;
  if (APPkeepOnWorkArea(x, y, m)) APPsaveWindowPos(x, y);
}

void APPsaveWindowPos(int32_t x, int32_t y) {
  SAVsetGlobalValue(SAV_VAL_WINDOW_X, x + kSavedOffset);
  SAVsetGlobalValue(SAV_VAL_WINDOW_Y, y + kSavedOffset);
}

int64_t APPwndProc(uint32_t message, uint64_t wParam, int64_t lParam) {
  // Without the test for 0, message number 0 would match while no wheel message is registered.
  // This message carries its amount in the whole of wParam, unlike WM_MOUSEWHEEL.
  if (Window.WheelRollMessage != 0 && message == Window.WheelRollMessage) {
    Window.WheelAccum += static_cast<int32_t>(wParam);
    return 0;
  }
  switch (message) {
    case WM_DESTROY:
      if (App.EngineRunning) shutdownSequence();
      HOSTpostQuitMessage(1);
      return 0;
    case WM_MOVE: {
      HostWindowFrame f;
      // Moves made during a mode switch, in full screen or at any client size other than 800x600
      // are not saved, so they cannot replace the player's windowed position.
      if (Engine.ProcessingEnabled && !App.FullScreen && HOSTwindowFrame(f) && f.clientWidth == 800 &&
          f.clientHeight == 600)
        APPsaveWindowPos(f.left, f.top);
      return 0;
    }
    case WM_CLOSE:
      if (App.EngineRunning) shutdownSequence();
      return 0;
    case WM_ACTIVATE:
      INPactivate((wParam & 0xFFFF) ? 1 : 0);
      return 0;
    case WM_ACTIVATEAPP:
      Frame.AppActive = wParam ? 1 : 0;
      // Losing the focus in full screen falls back to a window, except while the display reopens,
      // the program closes or a movie is released.
      if (!wParam && App.FullScreen && !Display.DisplayReopening && !Frame.AppClosing && !MovieReleasing)
        APPsetWindowed();
      return 0;
    case WM_PAINT:
      if (Engine.ProcessingEnabled) APPpresentRect(nullptr);
      return 0;
    case WM_SETCURSOR:
      INPupdateCursor(1);
      return 1;
    case WM_SYSKEYDOWN:
      if (wParam == VK_RETURN) altEnter();
      else if (wParam == VK_F4) REGset(REG_QUIT, 1);
      // Alt and F10 alone do not open the system menu from the keyboard.
      return 0;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_SETCONTEXT:
    case WM_IME_NOTIFY:
    case WM_IME_CONTROL:
    case WM_IME_COMPOSITIONFULL:
    case WM_IME_SELECT:
    case WM_IME_CHAR:
    case WM_IME_KEYDOWN:
    case WM_IME_KEYUP: {
      int64_t result = 0;
      uint32_t m = message;
      // The filter gets pointers, so it may rewrite the message and its parameters; its result
      // counts only when it claims the message.
      if (IMEfilterMessage(&m, &wParam, &lParam, &result)) return result;
      return 0;
    }
    case WM_SYSCOMMAND:
      // Sizing and maximising are refused; minimise and restore are the host's own.
      if (wParam == SC_CLOSE) closeRequest();
      return 0;
    case WM_INITMENU:
      // The host's system menu has no Size or Maximize items to grey.
      return 0;
    case WM_MOUSEWHEEL:
      // The high word is signed: 0xFF88 must add -120, and without the 16-bit cast it would add
      // 65416.
      Window.WheelAccum += static_cast<int16_t>((wParam >> 16) & 0xFFFF);
      return 0;
    case MSG_MODE_SWITCHED:
      modeSwitched(wParam);
      return 0;
    default:
      return 0;
  }
}

int32_t APPmessageBoxStyled(const char* text, const char* caption, uint32_t style) {
  int32_t icon, buttons, defaultButton;
  SYSboxStyle(style, icon, buttons, defaultButton);
  const std::string t = HOSTsjisToUtf8(text ? text : "");
  const std::string c = HOSTsjisToUtf8(caption ? caption : "");
  return HOSTmessageBoxStyled(t.c_str(), c.c_str(), icon, buttons, defaultButton) << 24;
}

int APPmessageBox(const char* text, const char* caption) {
  const std::string t = HOSTsjisToUtf8(text ? text : "");
  const std::string c = HOSTsjisToUtf8(caption ? caption : "");
  return HOSTmessageBox(t.c_str(), c.c_str());
}
