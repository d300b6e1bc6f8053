// The one game window, its message queue and the modal message box.
#include "host/window.h"

#include "host/sdl_input.h"
#include "host/sdl_window.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>

#include "host/diag.h"
#include "host/display.h"
#include "host/input.h"

namespace {

// Keeps the single SDL window and the one message queue that everything here shares. Window events
// from SDL, signals and posted messages all join that queue in order of arrival, while input
// events go to the input layer. Peeking pumps SDL first and then reads the front; dispatching
// hands one message to the window procedure. Video has to be up before a window can be created,
// and shutting video down drops the window, the procedure and the queue. Message boxes go round
// the queue and fall back to standard error when SDL cannot show them.
struct WindowState {
  SDL_Window* window = nullptr;
  HostWndProc proc = nullptr;
  std::deque<HostMsg> queue;
  bool videoUp = false;
  bool boxesToStderr = false;
};

WindowState W;
// Set from a signal handler, where touching the queue could corrupt it, since a push may allocate.
// pump() turns the flag into WM_CLOSE, so several signals between two pumps give one message.
std::atomic<bool> signalClose{false};

void onSignal(int) { signalClose = true; }

void push(uint32_t m, uint64_t w = 0, int64_t l = 0) { W.queue.push_back(HostMsg{m, w, l}); }

void translate(const SDL_Event& e) {
  // The input layer sees each event first; the wheel and key cases below run only for events it
  // did not take.
  if (HOSTinputFromSdl(e)) return;
  switch (e.type) {
    case SDL_QUIT:
      push(WM_CLOSE);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          // The close box, the window manager's close and Alt+F4 turned into a close by it.
          push(WM_SYSCOMMAND, SC_CLOSE);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          // Gaining focus activates the application before the window; losing it reports the same
          // pair in reverse.
          push(WM_ACTIVATEAPP, 1);
          push(WM_ACTIVATE, 1);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          push(WM_ACTIVATE, 0);
          push(WM_ACTIVATEAPP, 0);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          push(WM_PAINT);
          break;
        case SDL_WINDOWEVENT_LEAVE:
          HOSTinputMouseLeave();
          break;
        case SDL_WINDOWEVENT_MOVED:
          // y goes in the high 16 bits and x in the low 16, each cut to 16 bits so that a negative
          // x cannot spill into y: x = -8, y = 30 gives 0x001EFFF8.
          push(WM_MOVE, 0, (int64_t(e.window.data2 & 0xFFFF) << 16) | (e.window.data1 & 0xFFFF));
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEWHEEL:
      // The delta sits in bits 16 to 31 as a 16-bit two's complement number: one notch towards the
      // user, -120, gives 0xFF880000.
      push(WM_MOUSEWHEEL, uint64_t(uint32_t(HOSTwheelDelta(e.wheel)) & 0xFFFF) << 16);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // Auto-repeat is dropped, so a held key counts as one press until its release.
      if (!e.key.repeat) HOSTkeyEvent(HOSTdikFromScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
      break;
    default:
      break;
  }
}

}  // namespace

void HOSTkeyEvent(uint8_t dik, bool down) {
  HOSTinputKey(dik, down);
  if (!down) return;
  // The keys the system menu would take, as window messages.
  uint8_t held[256];
  HOSTkeyState(held);
  // 0x38 and 0xB8 are the left and right Alt keys.
  const bool alt = held[0x38] || held[0xB8];
  // The first match wins, so one press posts at most one message. Enter (main or keypad) and F4
  // count only with Alt held; F10 and Alt itself need no other key.
  if (alt && (dik == 0x1C || dik == 0x9C)) push(WM_SYSKEYDOWN, VK_RETURN);
  else if (alt && dik == 0x3E) push(WM_SYSKEYDOWN, VK_F4);
  else if (dik == 0x44) push(WM_SYSKEYDOWN, VK_F10);
  else if (dik == 0x38 || dik == 0xB8) push(WM_SYSKEYDOWN, VK_MENU);
}

namespace {

// Drivers through which SDL reads the desktop pointer; elsewhere (Wayland, the dummy driver)
// a pointer outside the window is lost until it comes back.
bool desktopPointer() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  for (const char* d : {"x11", "windows", "cocoa"})
    if (std::strcmp(driver, d) == 0) return true;
  return false;
}

// Outside the window no motion arrives: the desktop pointer tells where the pointer went.
void followPointerOutside() {
  if (!W.window || !HOSTmouseOutsideWindow() || !desktopPointer()) return;
  int gx = 0, gy = 0;
  SDL_GetGlobalMouseState(&gx, &gy);
  int32_t x = 0, y = 0;
  HOSTdesktopToLogical(gx, gy, x, y);
  HOSTinputMouseOutside(x, y);
}

void pump() {
  // Reading and clearing in one step loses no signal that arrives in between. It comes before the
  // video test, so a close request gets through even when no video is running.
  if (signalClose.exchange(false)) push(WM_CLOSE);
  if (!W.videoUp) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) translate(e);
  // Runs once the events are drained, so that it judges by the pointer state they left behind.
  followPointerOutside();
}

// SDL_VIDEODRIVER names one driver or a comma-separated list of them.
bool driverAsked(const char* driver) {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (!asked || !driver) return false;
  const size_t n = std::strlen(driver);
  // Takes one entry per turn: for "x11,dummy" and the driver "dummy", "x11" fails on length, p
  // moves past the comma, and "dummy" matches. Comparing lengths first keeps a mere prefix from
  // matching.
  for (const char* p = asked; *p;) {
    const char* end = std::strchr(p, ',');
    const size_t len = end ? size_t(end - p) : std::strlen(p);
    if (len == n && SDL_strncasecmp(p, driver, n) == 0) return true;
    if (!end) break;
    p = end + 1;
  }
  return false;
}

// Where SDL looked for a display, as the environment names it.
std::string displayNames() {
  std::string out;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = SDL_getenv(name);
    // A variable set to nothing counts as not set.
    if (!value || !*value) continue;
    if (!out.empty()) out += ", ";
    out += std::string(name) + " \"" + value + "\" does not answer";
  }
  return out.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set" : out;
}

}  // namespace

bool HOSTinitVideo(bool headless) {
  if (W.videoUp) return true;
  // SDL reads these hints while starting, so they come before the init call. With its own handlers
  // installed, SDL would turn SIGINT and SIGTERM into quit events of its own.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Otherwise closing the only window would also raise SDL_QUIT, and one click would queue
  // WM_CLOSE as well as WM_SYSCOMMAND.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (headless) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    DIAGreport("host", "SDL video could not start: %s", SDL_GetError());
    return false;
  }
  // Without a display SDL falls back to a driver that shows nothing: a game nobody can see
  // or close would run for ever.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (HOSTvirtualVideoDriver() && !headless && !driverAsked(driver)) {
    DIAGreport("host", "no display to open the game window on (%s): SDL offered only its \"%s\" video driver",
               displayNames().c_str(), driver);
    // Stops SDL only after the report, which still uses the driver name SDL owns. videoUp stays
    // false, so a later call can try again.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  W.videoUp = true;
  return true;
}

bool HOSTvirtualVideoDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (SDL_strcasecmp(driver, "dummy") == 0 || SDL_strcasecmp(driver, "offscreen") == 0);
}

void HOSTshutdownVideo() {
  // The window goes without a WM_DESTROY here; HOSTdestroyWindow is the way that tells the
  // procedure.
  if (W.window) {
    SDL_DestroyWindow(W.window);
    W.window = nullptr;
  }
  HOSTcloseJoysticks();
  if (SDL_WasInit(SDL_INIT_JOYSTICK)) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  if (W.videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  W.videoUp = false;
  W.proc = nullptr;
  W.queue.clear();
}

bool HOSTcreateWindow(const char* titleUtf8, int clientWidth, int clientHeight, HostWndProc proc) {
  // There is room for one window: a second call fails until the first has been destroyed.
  if (!W.videoUp || W.window) return false;
  W.window = SDL_CreateWindow(titleUtf8, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientWidth,
                              clientHeight, SDL_WINDOW_HIDDEN);
  if (!W.window) {
    DIAGreport("host", "window could not be created: %s", SDL_GetError());
    return false;
  }
  W.proc = proc;
  return true;
}

void HOSTdestroyWindow() {
  if (!W.window) return;
  if (W.proc) W.proc(WM_DESTROY, 0, 0);
  // Tested again because the procedure may have shut video down while handling WM_DESTROY, which
  // already destroys the window.
  if (W.window) SDL_DestroyWindow(W.window);
  // The procedure and the queue are kept, so a quit message posted during WM_DESTROY can still be
  // fetched.
  W.window = nullptr;
}

bool HOSTwindowExists() { return W.window != nullptr; }

HostWindow HOSTwindowHandle() { return W.window; }

SDL_Window* HOSTsdlWindow() { return W.window; }

void HOSTshowWindow(bool show) {
  if (!W.window) return;
  if (show) SDL_ShowWindow(W.window);
  else SDL_HideWindow(W.window);
}

void HOSTwarpMouseToClient(int x, int y) {
  // No pointer to move: the position is the engine's own, in screen coordinates, whatever the
  // window's scale.
  if (HOSTvirtualVideoDriver()) {
    HOSTinputMouseMove(x, y);
    return;
  }
  int32_t wx = x, wy = y;
  HOSTlogicalToWindow(x, y, wx, wy);
  if (W.window) SDL_WarpMouseInWindow(W.window, wx, wy);
}

void HOSTdesktopSize(int& width, int& height) {
  SDL_DisplayMode mode;
  if (W.videoUp && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    width = mode.w;
    height = mode.h;
    return;
  }
  width = 800;
  height = 600;
}

bool HOSTwindowFrame(HostWindowFrame& frame) {
  // Cleared first, so a caller who ignores the false result reads zeros.
  frame = HostWindowFrame{};
  if (!W.window) return false;
  int x = 0, y = 0, w = 0, h = 0, top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowPosition(W.window, &x, &y);
  SDL_GetWindowSize(W.window, &w, &h);
  if (SDL_GetWindowBordersSize(W.window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  // SDL reports the client area's corner, so the borders are taken off to reach the frame's: a
  // client at (108, 130) with borders of 8 left and 30 top gives (100, 100). HOSTmoveWindow adds
  // them back.
  frame = HostWindowFrame{x - left, y - top, left, top, right, bottom, w, h};
  return true;
}

void HOSTmoveWindow(int x, int y) {
  if (!W.window) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(W.window, &top, &left, &bottom, &right) != 0) top = left = 0;
  SDL_SetWindowPosition(W.window, x + left, y + top);
}

void HOSTworkArea(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
  // The answer when video is down; with video up but no usable bounds, the whole desktop is used
  // instead.
  SDL_Rect r{0, 0, 800, 600};
  if (W.videoUp && SDL_GetDisplayUsableBounds(0, &r) != 0) {
    int w = 800, h = 600;
    HOSTdesktopSize(w, h);
    r = SDL_Rect{0, 0, w, h};
  }
  left = r.x;
  top = r.y;
  // right and bottom lie one past the last usable pixel.
  right = r.x + r.w;
  bottom = r.y + r.h;
}

void HOSTdesktopToLogical(int32_t desktopX, int32_t desktopY, int32_t& x, int32_t& y) {
  int wx = 0, wy = 0;
  if (W.window) SDL_GetWindowPosition(W.window, &wx, &wy);
  HOSTwindowToLogical(desktopX - wx, desktopY - wy, x, y);
}

bool HOSTpeekMessage(HostMsg& msg, bool remove) {
  pump();
  // msg is left untouched when there is nothing to fetch.
  if (W.queue.empty()) return false;
  msg = W.queue.front();
  // Without remove the message stays at the front, and the next call returns it again.
  if (remove) W.queue.pop_front();
  return true;
}

void HOSTpostMessage(uint32_t message, uint64_t wParam, int64_t lParam) { push(message, wParam, lParam); }

// Goes through uint32_t so that a negative code is not sign-extended: -1 arrives as 0xFFFFFFFF.
// Messages queued earlier are still fetched first.
void HOSTpostQuitMessage(int32_t code) { push(WM_QUIT, uint64_t(uint32_t(code))); }

int64_t HOSTdispatchMessage(const HostMsg& msg) {
  // WM_QUIT is for the loop that fetches messages; the procedure does not get to see it.
  if (!W.proc || msg.message == WM_QUIT) return 0;
  return W.proc(msg.message, msg.wParam, msg.lParam);
}

// Drops only what is already queued; events still waiting inside SDL arrive at the next pump.
void HOSTclearMessages() { W.queue.clear(); }

void HOSTinstallSignalHandlers() {
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
}

int HOSTmessageBox(const char* textUtf8, const char* captionUtf8) {
  const char* text = textUtf8 ? textUtf8 : "";
  const char* caption = captionUtf8 ? captionUtf8 : "";
  // The conditions run left to right, so SDL is asked only when a box may be shown, and a box that
  // fails is printed instead.
  if (W.boxesToStderr || !W.videoUp ||
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption, text, W.window) != 0) {
    std::fprintf(stderr, "[%s] %s", caption, text);
    if (!*text || text[std::char_traits<char>::length(text) - 1] != '\n') std::fputc('\n', stderr);
  }
  return 1;
}

void HOSTmessageBoxesToStderr(bool on) { W.boxesToStderr = on; }

namespace {

void printBox(const char* caption, const char* text) {
  std::fprintf(stderr, "[%s] %s", caption, text);
  // Ends the line only if the text does not; the empty test comes first because length - 1 would
  // wrap.
  if (!*text || text[std::char_traits<char>::length(text) - 1] != '\n') std::fputc('\n', stderr);
}

}  // namespace

int32_t HOSTmessageBoxStyled(const char* textUtf8, const char* captionUtf8, int32_t icon, int32_t buttons,
                             int32_t defaultButton) {
  const char* text = textUtf8 ? textUtf8 : "";
  const char* caption = captionUtf8 ? captionUtf8 : "";
  // Rows follow the HOST_BUTTONS_ values and cells hold HOST_ANSWER_ values, which in turn index
  // kLabels. Renumbering either enum means changing these tables too.
  static const int32_t kAnswers[4][3] = {{HOST_ANSWER_OK},
                                         {HOST_ANSWER_OK, HOST_ANSWER_CANCEL},
                                         {HOST_ANSWER_YES, HOST_ANSWER_NO},
                                         {HOST_ANSWER_YES, HOST_ANSWER_NO, HOST_ANSWER_CANCEL}};
  static const char* const kLabels[5] = {"", "OK", "Cancel", "Yes", "No"};
  // Forced into range before it indexes kAnswers; an unknown set becomes a single OK button.
  if (buttons < 0 || buttons > 3) buttons = HOST_BUTTONS_OK;
  const int32_t count = buttons == HOST_BUTTONS_OK ? 1 : buttons == HOST_BUTTONS_YES_NO_CANCEL ? 3 : 2;
  if (defaultButton < 0 || defaultButton >= count) defaultButton = 0;
  // The answer when no box can be shown: set 3 with default 1 gives HOST_ANSWER_NO.
  const int32_t fallback = kAnswers[buttons][defaultButton];
  if (W.boxesToStderr || !W.videoUp) {
    printBox(caption, text);
    return fallback;
  }
  SDL_MessageBoxButtonData data[3] = {};
  for (int32_t i = 0; i < count; ++i) {
    data[i].buttonid = kAnswers[buttons][i];
    data[i].text = kLabels[kAnswers[buttons][i]];
    if (i == defaultButton) data[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    // Escape is tied to Cancel, so sets without a Cancel button give it no answer.
    if (kAnswers[buttons][i] == HOST_ANSWER_CANCEL)
      data[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  }
  const uint32_t flags = icon == HOST_ICON_WARNING ? SDL_MESSAGEBOX_WARNING
                         : icon == HOST_ICON_INFO  ? SDL_MESSAGEBOX_INFORMATION
                                                   : 0;
  const SDL_MessageBoxData box{flags, W.window, caption, text, count, data, nullptr};
  int answer = HOST_ANSWER_NONE;
  if (SDL_ShowMessageBox(&box, &answer) != 0) {
    printBox(caption, text);
    return fallback;
  }
  // SDL reports -1 when the box was closed without a button.
  return answer < 0 ? HOST_ANSWER_NONE : answer;
}

void HOSTsetWindowTitle(const char* titleUtf8) {
  if (W.window) SDL_SetWindowTitle(W.window, titleUtf8 ? titleUtf8 : "");
}
