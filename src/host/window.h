// The one game window, its message queue and the modal message box.
//
// The window procedure sees messages with the meanings and numbers the engine's window
// procedure was written for; SDL events are turned into them when the queue is pumped.
#pragma once
#include <cstdint>

struct HostMsg {
  uint32_t message = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;
};

// An opaque handle of the one window; null when there is none.
using HostWindow = const void*;

using HostWndProc = int64_t (*)(uint32_t message, uint64_t wParam, int64_t lParam);

enum : uint32_t {
  WM_DESTROY = 0x0002,
  WM_MOVE = 0x0003,
  WM_ACTIVATE = 0x0006,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,
  WM_ACTIVATEAPP = 0x001C,
  WM_SETCURSOR = 0x0020,
  WM_SYSKEYDOWN = 0x0104,
  WM_IME_STARTCOMPOSITION = 0x010D,
  WM_IME_ENDCOMPOSITION = 0x010E,
  WM_IME_COMPOSITION = 0x010F,
  WM_SYSCOMMAND = 0x0112,
  WM_INITMENU = 0x0116,
  WM_MOUSEWHEEL = 0x020A,
  WM_IME_SETCONTEXT = 0x0281,
  WM_IME_NOTIFY = 0x0282,
  WM_IME_CONTROL = 0x0283,
  WM_IME_COMPOSITIONFULL = 0x0284,
  WM_IME_SELECT = 0x0285,
  WM_IME_CHAR = 0x0286,
  WM_IME_KEYDOWN = 0x0290,
  WM_IME_KEYUP = 0x0291,
};

enum : uint32_t {
  SC_SIZE = 0xF000,
  SC_MINIMIZE = 0xF020,
  SC_MAXIMIZE = 0xF030,
  SC_CLOSE = 0xF060,
  SC_RESTORE = 0xF120,
};

enum : uint32_t {
  VK_RETURN = 0x0D,
  VK_MENU = 0x12,
  VK_F4 = 0x73,
  VK_F10 = 0x79,
};

// Brings up SDL's video and event subsystems; headless selects SDL's dummy video driver.
// Refuses a driver that shows nothing (dummy, offscreen) unless headless or SDL_VIDEODRIVER
// asked for it.
bool HOSTinitVideo(bool headless);
// The video driver in use shows nothing: there is no screen and no pointer.
bool HOSTvirtualVideoDriver();
void HOSTshutdownVideo();

// Creates the window hidden, with an 800x600-style client area of the given size.
bool HOSTcreateWindow(const char* titleUtf8, int clientWidth, int clientHeight, HostWndProc proc);
// Sends WM_DESTROY to the window procedure, then removes the window.
void HOSTdestroyWindow();
bool HOSTwindowExists();
HostWindow HOSTwindowHandle();
void HOSTshowWindow(bool show);
void HOSTwarpMouseToClient(int x, int y);
void HOSTdesktopSize(int& width, int& height);
// The window's outer frame: its top-left corner on the screen and the border widths around
// the client area (all 0 where the window manager tells nothing, as under the dummy driver).
struct HostWindowFrame {
  int32_t left = 0, top = 0;
  int32_t borderLeft = 0, borderTop = 0, borderRight = 0, borderBottom = 0;
  int32_t clientWidth = 0, clientHeight = 0;
};
bool HOSTwindowFrame(HostWindowFrame& frame);
// Moves the window so that its outer frame's top-left corner is at x, y.
void HOSTmoveWindow(int x, int y);
// The desktop's usable area (without panels), left, top, right, bottom.
void HOSTworkArea(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom);
// A desktop point in the logical screen: relative to the client area, then through the
// display's scale and letter-box.
void HOSTdesktopToLogical(int32_t desktopX, int32_t desktopY, int32_t& x, int32_t& y);

// Pumps SDL events into the queue, then looks at its front; with remove, takes it.
bool HOSTpeekMessage(HostMsg& msg, bool remove);
void HOSTpostMessage(uint32_t message, uint64_t wParam, int64_t lParam);
void HOSTpostQuitMessage(int32_t code);
int64_t HOSTdispatchMessage(const HostMsg& msg);
void HOSTclearMessages();

// A key going down or up, from SDL or injected: it reaches the key tables, and the keys the
// system menu would take (Alt+Enter, Alt+F4, F10, Alt) also arrive as WM_SYSKEYDOWN.
void HOSTkeyEvent(uint8_t dik, bool down);

// SIGINT and SIGTERM arrive as the window's close message.
void HOSTinstallSignalHandlers();

// A modal box with one OK button; returns 1 (OK). Without a display, or when boxes are
// sent to standard error, the text is printed there and the call returns at once.
int HOSTmessageBox(const char* textUtf8, const char* captionUtf8);
void HOSTmessageBoxesToStderr(bool on);

// A modal box with an icon, a button set and a default button (0 to 2, a number past the last
// button means the first). The answer is the button pressed; printed to standard error, the
// box answers at once with its default button. HOST_ANSWER_NONE when the box was closed.
enum : int32_t { HOST_ICON_NONE = 0, HOST_ICON_INFO = 1, HOST_ICON_WARNING = 2 };
enum : int32_t { HOST_BUTTONS_OK = 0, HOST_BUTTONS_OK_CANCEL = 1, HOST_BUTTONS_YES_NO = 2, HOST_BUTTONS_YES_NO_CANCEL = 3 };
enum : int32_t { HOST_ANSWER_NONE = 0, HOST_ANSWER_OK = 1, HOST_ANSWER_CANCEL = 2, HOST_ANSWER_YES = 3, HOST_ANSWER_NO = 4 };
int32_t HOSTmessageBoxStyled(const char* textUtf8, const char* captionUtf8, int32_t icon, int32_t buttons,
                             int32_t defaultButton);
// The window's caption; kept for a window made later.
void HOSTsetWindowTitle(const char* titleUtf8);
