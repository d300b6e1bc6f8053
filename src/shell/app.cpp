// Process start-up and shutdown: the entry, the environment probe, the engine's bring-up
// and tear-down in their fixed order, and the clean-up chosen by the exit code.
#include "shell/app.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "gamestate/app_info.h"
#include "gamestate/global_data.h"
#include "gamestate/popup.h"
#include "gamestate/saves.h"
#include "script/engine_flags.h"
#include "script/register_file.h"
#include "host/clock.h"
#include "host/codepage.h"
#include "host/diag.h"
#include "host/instance.h"
#include "host/mounts.h"
#include "platform/display/surface.h"
#include "platform/files/paths.h"
#include "platform/files/scrambler.h"
#include "shell/frame.h"
#include "shell/ime.h"
#include "shell/services.h"
#include "shell/window.h"
#include "sound/dsl.h"
#include "sound/sound.h"
#include "text/settings.h"

// Starts the engine, runs the frame loop and cleans up after it. WinMain hands over to
// startAndRun, which goes from the instance lock through video, folders, archives and saved
// settings to the window and APPinit; each step relies on those before it, and a failed one
// returns its own exit code. APPcleanup then undoes what that code selects. App holds the folders,
// sizes and flags found on the way, and most engine calls go through the Services table.
AppState App;

const char* const GameTitle = "Bellwort";
const char* const GameCopyright = "(C) Tarvose Games";
const char* const GameHomePage = "";

const char* const ArchiveList[ARCHIVE_COUNT] = {
    "KZR_AD9.fpk", "KZR_AD8.fpk", "KZR_AD7.fpk", "KZR_AD6.fpk", "KZR_AD5.fpk", "KZR_AD4.fpk",
    "KZR_AD3.fpk", "KZR_AD2.fpk", "KZR_AD1.fpk", "KZR_Sys.fpk", "KZR_Grp.fpk", "KZR_Snd.fpk",
    "KZR_Vo1.fpk", "KZR_Vo2.fpk", "KZR_Vo3.fpk", "KZR_Vo4.fpk", "KZR_Bgm.fpk",
};

namespace {

constexpr const char* kInstanceName = "TARVOSE_GAMES_CLASS";
constexpr const char* kDiscIdFormat = "KZR_disc%d.hbc";
constexpr const char* kDiscFolder = "Bellwort";
constexpr uint32_t kEngineKeyFromValue = 0;
constexpr uint32_t kTrailerKeyFromTime = 2;

// Keeps the engine's three forms of a folder together; the engine's forms are cut to the
// fixed path buffers (259 bytes, 519 units). Answers the length of the uncut Shift-JIS form.
size_t setFolder(const std::string& utf8, std::string& sjis, std::u16string& wide, std::string& keep) {
  keep = utf8;
  wide = HOSTutf8ToUtf16(utf8);
  // Measured before any cut, because reportCut needs the full length to tell that something was
  // lost. The UTF-8 form in keep is never cut.
  const size_t whole = HOSTutf16ToSjis(wide).size();
  HOSTcutUtf16(wide, 519);
  sjis = HOSTutf16ToSjis(wide);
  HOSTcutSjis(sjis, 259);
  return whole;
}

// A cut folder names another place: nothing in it can be found.
void reportCut(const char* what, const std::string& utf8, size_t bytes) {
  if (bytes <= 259) return;
  DIAGreport("shell",
             "%s \"%s\" is %zu bytes long, and paths are cut at 259 bytes: its files cannot be found", what,
             utf8.c_str(), bytes);
}

std::string executableFolder() {
  std::error_code ec;
  // The link names the running program wherever it was started from. The current folder is only a
  // fallback, and it has to be read before APPprobeSystem changes it.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path(ec).string();
  return exe.parent_path().string();
}

// Disc file systems present names in any case: the identification file is matched so.
bool folderHoldsFile(const std::string& folder, const std::string& name) {
  std::error_code ec;
  // With an error code given, a mount that cannot be opened yields an empty listing, so the answer
  // is false and no exception is thrown.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string n = entry.path().filename().string();
    if (n.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < n.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(n[i])) == std::tolower(static_cast<unsigned char>(name[i]));
    if (same && entry.is_regular_file(ec)) return true;
  }
  return false;
}

}  // namespace

int APPfindDiscFolder(const std::vector<std::string>& discMounts) {
  // Emptied first, so that a search without a matching disc leaves no folder from an earlier one.
  // Finding no disc is no failure: the answer is 1 either way.
  App.AltFolders.clear();
  App.AltFoldersW.clear();
  App.AltFoldersUtf8.clear();
  char idName[32];
  std::snprintf(idName, sizeof idName, kDiscIdFormat, 1);
  // Every disc is looked at: when several hold the file, the last one wins.
  for (const std::string& mount : discMounts) {
    // The identification file is looked for in the top folder of the disc, but the folder recorded
    // is the one below it: "/media/d" gives "/media/d/Bellwort".
    if (!folderHoldsFile(mount, idName)) continue;
    std::string folder = mount;
    if (folder.empty() || folder.back() != '/') folder += '/';
    folder += kDiscFolder;
    reportCut("disc folder", folder, setFolder(folder, App.AltFolders, App.AltFoldersW, App.AltFoldersUtf8));
  }
  return 1;
}

int APPprobeSystem(const AppOptions& options) {
  // The host is a wide-character system: text-entry limits count UTF-16 units.
  App.UseWideApi = 1;
  Ime.TextWide = 1;
  setFolder(executableFolder(), App.ModuleFolder, App.ModuleFolderW, App.ModuleFolderUtf8);
  if (!APPfindDiscFolder(HOSTdiscMountPoints())) return 0;

  // Without a folder in the options, the game is taken to lie beside the program.
  std::string game = options.gameDir.empty() ? App.ModuleFolderUtf8 : options.gameDir;
  std::error_code ec;
  // Made absolute before chdir, as a relative path would name another place afterwards. The normal
  // form can still end in a slash, which the loop below strips while leaving "/" itself whole.
  std::filesystem::path abs = std::filesystem::absolute(game, ec);
  if (!ec) game = abs.lexically_normal().string();
  while (game.size() > 1 && game.back() == '/') game.pop_back();
  reportCut("game folder", game, setFolder(game, App.GameFolder, App.GameFolderW, App.GameFolderUtf8));
  FILsetFolders(App.GameFolderUtf8, App.AltFoldersUtf8, App.UseWideApi);
  // Only reported: start-up goes on, and APPinit gives up later if no start script can be found.
  if (chdir(App.GameFolderUtf8.c_str()) != 0) {
    DIAGreport("shell", "game folder \"%s\" cannot be entered", App.GameFolderUtf8.c_str());
  }

  int w = 800, h = 600;
  HOSTdesktopSize(w, h);
  App.DesktopSize[0] = w;
  App.DesktopSize[1] = h;
  return 1;
}

int APPinit(int flag) {
  AppServices& s = Services;
  // Missing sound does not stop the start and is only noted in App, whereas a display that cannot
  // be opened ends it two lines on.
  App.SoundAvailable = s.DSLcreate(App.MainWindow, 0x800) ? 1 : 0;
  s.OGSinit(App.MainWindow);
  if (!s.DXGLopen(App.MainWindow, 800, 600, 32, App.FullScreen ? 0x304 : 0x300)) return 0;
  s.CAMsetFocal(0.25f);
  // Yaw pi/6, pitch pi/4, no roll.
  s.CAMset(0.0f, 0.0f, 0.0f, 20.0f, 3.14159265358979f / 4, 3.14159265358979f / 6, 0.0f);
  s.BLTinitKernels();
  HOSTshowWindow(true);
  APPplaceWindow(0);
  s.INPinit(App.MainWindow);
  HOSTwarpMouseToClient(400, 300);
  s.MOVinit();
  s.IMEattach(App.MainWindow);
  Ime.ImeWantEnable = 0;
  Ime.ImeWantOpen = 0;
  Ime.ImeWantCapture = 0;
  Ime.ImeWantConvMode = 0;
  Ime.ImeWantSentenceMode = 0;
  Ime.ImeMaxCompLen = 200;
  // A flag other than 0 brings up display, input and sound without starting scripts or seeding the
  // random numbers.
  if (flag == 0) {
    s.SCRinit();
    if (!s.SCRstartMain("_system.gks")) {
      DIAGreport(
          "shell",
          "the game cannot start: no usable \"_system\" script (Script/_system.gks or ScrBin/_system.gkx) "
          "in the game folder \"%s\" or its archives",
          App.GameFolderUtf8.c_str());
      return 0;
    }
    s.MTHseedRandom();
    s.MTHmtSeedTime();
  }
  s.DXGLloadSurf(SURF_CURSOR, "cur.fbx", 0);
  s.DXGLloadSurf(SURF_CURSOR_UNDER, "cur.fbx", 0);
  s.DXGLcreateSurf(SURF_WORK, 800, 600, 0);
  s.SNDloadFile("SEcmove", SND_CH_SE_MOVE);
  s.INPprimeKeyStates();
  return 1;
}

void APPshutdown(int flag) {
  AppServices& s = Services;
  // A change since the last tick (a display-mode switch) is not to be lost at exit.
  SAVflushGlobalSave();
  // The thumbnail is refreshed and its snapshot pushed before the ring file is written, so that
  // the file can include it.
  if (REGget(REG_PAGE_HOOK) & 0x10000) {
    if (s.SAVrefreshThumbnail()) s.SAVpushSnapshot();
  }
  SAVwriteRingFile();
  if (Popup.ExitVoiceSet != 0) {
    int32_t set = Popup.ExitVoiceSet;
    int32_t selector = SAVgetGlobalValue(SAV_VAL_EXIT_VOICE);
    // With a saved selector of 1, the sign of the set picks the selector: 5 plays set 5 with -1,
    // and -5 plays set 5 with -3. Any other selector goes through with the set unchanged.
    if (selector == 1) {
      if (set > 0) {
        selector = -1;
      } else {
        selector = -3;
        set = -set;
      }
    }
    s.SNDplaySystemVoice(SND_CH_SYSVOICE, set, selector);
  }
  // Matches the flag of APPinit: scripts are shut down only where they were started.
  if (flag == 0) s.SCRshutdown();
  s.IMEdetach();
  s.MOVshutdown();
  s.DXGLclose();
  HOSTshowWindow(false);
  // The exit voice plays on after the window is hidden. The sound device must outlive it, so this
  // wait comes before the sound is released.
  while (Popup.ExitVoiceSet != 0 && s.SNDisSystemVoicePlaying(SND_CH_SYSVOICE)) {
    DSLpullVirtual();  // on the tool's virtual device the voice advances only when pulled
    HOSTsleepMs(8);
  }
  s.OGSshutdown();
  s.DSLrelease();
  s.INPshutdown();
}

// A run turned away by the instance lock has opened nothing and gets 0. A failed probe comes
// before the archives and the desktop set-up, so neither is selected for it.
uint32_t APPcleanupBits(int32_t exitCode) {
  switch (exitCode) {
    case EXIT_PROBE_FAILED:
      return CLEAN_COM;
    case EXIT_WINDOW_FAILED:
    case EXIT_INIT_FAILED:
    case EXIT_NORMAL:
      return CLEAN_ARCHIVES | CLEAN_COM | CLEAN_DESKTOP;
    default:
      return 0;
  }
}

void APPcleanup(int32_t exitCode) {
  const uint32_t bits = APPcleanupBits(exitCode);
  // CLEAN_SHUTDOWN is never selected: the window procedure shuts the engine down.
  if (bits & CLEAN_ARCHIVES) Services.FPKcloseAll();
  // CLEAN_COM: there is no COM to release here.
  if (bits & CLEAN_DESKTOP) {
    // Restored only in full screen, the one case in which startAndRun saved the desktop, and
    // before the desktop service is shut down.
    if (App.FullScreen) Services.APPrestoreDesktop();
    Services.APPdesktopShutdown();
  }
}

namespace {

int32_t startAndRun(const AppOptions& options) {
  if (options.singleInstance && !HOSTacquireInstanceLock(kInstanceName)) return EXIT_OTHER_INSTANCE;
  if (!HOSTinitVideo(options.headless)) return EXIT_WINDOW_FAILED;
  if (!APPprobeSystem(options)) return EXIT_PROBE_FAILED;
  // What a run killed while writing left behind; a file still being written is locked.
  for (const char* folder : {"", "ScrBin", static_cast<const char*>(SaveNames.Kinds[SAV_KIND_SLOT].Folder),
                             static_cast<const char*>(SaveNames.Kinds[SAV_KIND_EXTRA].Folder)})
    FILremoveLeftovers(folder);

  Services.SCMsetKeyMode(kEngineKeyFromValue);
  Services.SCMderiveKey(SCMengineKeyValue());
  Services.SCMsetTrailerKeyMode(kTrailerKeyFromTime);

  App.ArchiveRows = 0;
  // Each archive is told how many rows the earlier ones took. If the first two add 3 and 5, the
  // third is opened at row 8, so the order of ArchiveList decides the rows.
  for (const char* name : ArchiveList) App.ArchiveRows += Services.FPKopen(name, App.ArchiveRows);

  APPfillAppInfo(GameTitle, GameCopyright, GameHomePage);
  App.ScreenWidth = 800;
  App.ScreenHeight = 600;

  GlobalData.GlobalSaveWritable = 0;
  // Defaults go in before the global save is loaded, so that saved values replace them; set
  // afterwards, they would undo the player's choices.
  SAVsetGlobalFlag(SAV_FLAG_FULLSCREEN);
  SAVsetGlobalFlag(SAV_FLAG_CURSOR_SOURCE);
  SAVsetGlobalValue(SAV_VAL_TEXT_OPTION, 0);
  SAVsetGlobalValue(SAV_VAL_SMOOTH, 1);
  Services.SAVloadGlobalSave();

  App.FullScreen = SAVtestGlobalFlag(SAV_FLAG_FULLSCREEN);
  REGset(REG_SMOOTH, SAVgetGlobalValue(SAV_VAL_SMOOTH));
  // The setting is kept twice, in a register for scripts and here with its sense turned round: a
  // saved 0 makes SmoothTextOff 1, and any other value makes it 0.
  TextSettings.SmoothTextOff = SAVgetGlobalValue(SAV_VAL_SMOOTH) == 0 ? 1 : 0;
  REGset(REG_TEXT_OPTION, SAVgetGlobalValue(SAV_VAL_TEXT_OPTION));
  TextSettings.TextOption = SAVgetGlobalValue(SAV_VAL_TEXT_OPTION);
  REGset(11, 0);
  App.UseDiKeyboard = App.UseDiMouse = App.UseDiJoystick = 1;

  Services.APPdesktopInit();
  // Done before the window is created, while the desktop is still as the user had it.
  if (App.FullScreen) Services.APPsaveDesktop();

  if (!APPcreateWindow(0)) return EXIT_WINDOW_FAILED;
  if (!APPinit(0)) return EXIT_INIT_FAILED;

  App.EngineRunning = 1;
  Engine.ProcessingEnabled = 1;
  // Taken last, so the time spent on loading is not counted into the first tick.
  Frame.LastTickTime = HOSTnowMs();
  return APPrunFrameLoop();
}

}  // namespace

int32_t WinMain(const AppOptions& options) {
  // Switched before anything else runs, so that start-up already reads the virtual clock.
  if (options.virtualClock) HOSTuseVirtualClock(0);
  HOSTmessageBoxesToStderr(options.headless);
  Frame.TickLimit = options.tickLimit;
  const int32_t code = startAndRun(options);
  // Comes before the video shutdown, because restoring the desktop may still need it.
  APPcleanup(code);
  HOSTshutdownVideo();
  return code;
}
