// Process start-up and shutdown: the entry, the environment probe, the engine's bring-up
// and tear-down in their fixed order, and the clean-up chosen by the exit code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/window.h"

enum : int32_t {
  EXIT_OTHER_INSTANCE = 0x0001,
  EXIT_COM_FAILED = 0x8010,
  EXIT_PROBE_FAILED = 0xC011,
  EXIT_WINDOW_FAILED = 0xE812,
  EXIT_INIT_FAILED = 0xE813,
  EXIT_NORMAL = 0x6820,
};

// Clean-up steps, selected by the exit code's high byte and run in this order.
enum : uint32_t {
  CLEAN_SHUTDOWN = 0x10,
  CLEAN_ARCHIVES = 0x20,
  CLEAN_COM = 0x40,
  CLEAN_DESKTOP = 0x08,
};

enum : int32_t { ARCHIVE_COUNT = 17 };
extern const char* const ArchiveList[ARCHIVE_COUNT];

struct AppState {
  HostWindow MainWindow = nullptr;
  int32_t ScreenWidth = 800;
  int32_t ScreenHeight = 600;
  int32_t FullScreen = 0;
  int32_t UseDiKeyboard = 0;
  int32_t UseDiMouse = 0;
  int32_t UseDiJoystick = 0;
  int32_t EngineRunning = 1;
  int32_t UseWideApi = 0;
  // Folders in the engine's two text forms (Shift-JIS, UTF-16) and as the host's UTF-8 path.
  std::string ModuleFolder;
  std::u16string ModuleFolderW;
  std::string ModuleFolderUtf8;
  std::string GameFolder;
  std::u16string GameFolderW;
  std::string GameFolderUtf8;
  std::string AltFolders;
  std::u16string AltFoldersW;
  std::string AltFoldersUtf8;
  int32_t DesktopSize[2] = {800, 600};
  int32_t SoundAvailable = 0;
  int32_t ArchiveRows = 0;
  void reset() { *this = AppState{}; }
};
extern AppState App;

// How a process runs the engine: the runtime with a window and a real clock, or the tool
// headless on a virtual clock.
struct AppOptions {
  std::string gameDir;          // UTF-8; empty: the executable's folder
  bool singleInstance = true;   // take the single-instance lock
  bool headless = false;        // SDL dummy drivers; message boxes to standard error
  bool virtualClock = false;    // every frame exactly one period after the previous one
  int64_t tickLimit = 0;        // stop after this many logic ticks (0: never)
};

extern const char* const GameTitle;
extern const char* const GameCopyright;
extern const char* const GameHomePage;

int32_t WinMain(const AppOptions& options);
int APPprobeSystem(const AppOptions& options);
// Finds the disc folder among the given mount points (sorted by name); always 1.
int APPfindDiscFolder(const std::vector<std::string>& discMounts);
int APPinit(int flag);
void APPshutdown(int flag);
// Runs the clean-up that the exit code selects.
void APPcleanup(int32_t exitCode);
uint32_t APPcleanupBits(int32_t exitCode);
