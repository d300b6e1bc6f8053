// Display-mode switches and desktop preservation.
#include "shell/desktop.h"

#include "host/window.h"
#include "platform/display/display.h"
#include "platform/display/surface.h"
#include "shell/app.h"
#include "shell/window.h"

DesktopState Desktop;

namespace {

// Rebuilds the device in the other mode; every surface keeps its pixels. The switch ends
// in the window procedure's MSG_MODE_SWITCHED, which shows and places the window.
void switchMode(bool fullScreen) {
  Desktop.ModeSwitching = 1;
  Surfaces.LoadRecordingOff = 1;
  DXGLsaveSurfs();
  HOSTshowWindow(false);
  const uint32_t flags = fullScreen ? (Display.DisplayFlags | DISPLAY_EXCLUSIVE) : (Display.DisplayFlags & ~DISPLAY_EXCLUSIVE);
  DXGLreset(App.MainWindow, Display.Width, Display.Height, Display.RequestedBits, flags);
  App.FullScreen = fullScreen ? 1 : 0;
  APPsetWindowStyle(App.FullScreen);
  HOSTpostMessage(MSG_MODE_SWITCHED, fullScreen ? 1 : 0, 0);
}

}  // namespace

// Stand-ins until desktop preservation lands: the desktop has no icon list to keep here.
void APPdesktopInit() {}
int APPsaveDesktop() { return 0; }
void APPrestoreDesktop() {}
void APPdesktopShutdown() {}

// The least form of the switches: the movies, the cursor file, the input devices and the
// desktop's icons are not handed over yet.
void APPsetWindowed() {
  if (!App.FullScreen || Desktop.ModeSwitching) return;
  switchMode(false);
}

void APPsetFullScreen() {
  if (App.FullScreen || Desktop.ModeSwitching) return;
  HostWindowFrame frame;
  if (HOSTwindowFrame(frame)) APPsaveWindowPos(frame.left, frame.top);
  switchMode(true);
}

// Stand-in until the lost-surface rebuild lands: surfaces are never lost on this platform.
void APPrestoreDisplay() {}
