// Display-mode switches and desktop preservation.
#include "shell/desktop.h"

#include <cstring>

#include "host/window.h"
#include "platform/display/display.h"
#include "platform/display/surface.h"
#include "render/cursor_state.h"
#include "shell/app.h"
#include "shell/cursor.h"
#include "shell/frame.h"
#include "shell/input.h"
#include "shell/window.h"
#include "sound/movie.h"
#include "sound/ogg_stream.h"

DesktopState Desktop;

namespace {

// Everything the device reset takes away is set aside first: the movies, every surface's
// pixels and the cursor file (kept in cursorFile).
void setAside(char (&cursorFile)[CURSOR_FILE_BYTES]) {
  Desktop.ModeSwitching = 1;
  Surfaces.LoadRecordingOff = 1;
  MOVpushState();
  DXGLsaveSurfs();
  std::memcpy(cursorFile, Cursor.CursorFile, sizeof cursorFile);
  INPloadCursor(nullptr);
}

void reopen(bool fullScreen) {
  HOSTshowWindow(false);
  const uint32_t flags = fullScreen ? (Display.DisplayFlags | DISPLAY_EXCLUSIVE) : (Display.DisplayFlags & ~DISPLAY_EXCLUSIVE);
  DXGLreset(App.MainWindow, Display.Width, Display.Height, Display.RequestedBits, flags);
  App.FullScreen = fullScreen ? 1 : 0;
  APPsetWindowStyle(App.FullScreen);
}

// The switch ends in the window procedure's MSG_MODE_SWITCHED, which shows and places the
// window and reloads the cursor file.
void reattach(bool fullScreen) {
  INPrecreate(App.MainWindow);
  OGSsetHost(App.MainWindow);
  HOSTpostMessage(MSG_MODE_SWITCHED, fullScreen ? 1 : 0, 0);
}

}  // namespace

void APPdesktopInit() { APPdesktopShutdown(); }

int APPsaveDesktop() { return HOSTsaveDesktop(); }
int APPrestoreDesktop() { return HOSTrestoreDesktop(); }

void APPdesktopShutdown() {}

void APPsetWindowed() {
  if (!App.FullScreen || Desktop.ModeSwitching) return;
  setAside(Cursor.SavedCursorFile);
  reopen(false);
  MOVpopState();
  APPrestoreDesktop();
  reattach(false);
}

void APPsetFullScreen() {
  if (App.FullScreen || Desktop.ModeSwitching) return;
  HostWindowFrame frame;
  if (HOSTwindowFrame(frame)) APPsaveWindowPos(frame.left, frame.top);
  Desktop.ModeSwitching = 1;
  Surfaces.LoadRecordingOff = 1;
  APPsaveDesktop();
  setAside(Cursor.SavedCursorFile);
  reopen(true);
  MOVpopState();
  reattach(true);
}

// The same rebuild in the mode in force, after the screen surfaces were lost (a script may
// free the primary); it completes at once.
void APPrestoreDisplay() {
  char kept[CURSOR_FILE_BYTES];
  setAside(kept);
  DXGLreset(App.MainWindow, Display.Width, Display.Height, Display.RequestedBits, Display.DisplayFlags);
  APPplaceWindow(0);
  MOVpopState();
  INPloadCursor(kept);
  Surfaces.LoadRecordingOff = 0;
  APPpresentRect(nullptr);
  Desktop.ModeSwitching = 0;
}
