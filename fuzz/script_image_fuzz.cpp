// Fuzz target: a compiled image run as the start-up script for a few ticks, its cells drawn
// and presented on the dummy display. An input that does not begin as an image is taken as
// script text and compiled first, so mutations of sources reach the commands too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "host/window.h"
#include "platform/files/fbx.h"
#include "platform/files/paths.h"
#include "script/compiler.h"
#include "script/engine_flags.h"
#include "script/interpreter.h"
#include "script/slots.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/window.h"
#include "sound/dsl.h"

namespace {

constexpr int kTicks = 8;
// Commands a thread may run in a tick: a loop without Wait yields there instead.
constexpr int32_t kStepBudget = 120;

std::vector<uint8_t> Image;

int serveImage(const char*, std::vector<uint8_t>& out) {
  out = Image;
  return 1;
}
int noSource(const char*, std::vector<uint8_t>&) { return 0; }
void noBox(const char*) {}

void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + size_t(i)] = uint8_t(x >> (8 * i));
}

// A 32x32 32-bit picture, for the scripts that load one.
std::vector<uint8_t> picture() {
  std::vector<uint8_t> v(54, 0);
  v[0] = 'B';
  v[1] = 'M';
  put32(v, 10, 54);
  put32(v, 14, 40);
  put32(v, 18, 32);
  put32(v, 22, 32);
  v[26] = 1;
  v[28] = 32;
  for (int i = 0; i < 32 * 32; ++i) v.insert(v.end(), {uint8_t(i), uint8_t(i >> 2), 0x80, 0xFF});
  put32(v, 2, uint32_t(v.size()));
  return v;
}

// On tmpfs when there is one: the saves a script writes are flushed to disk. Empty when it
// cannot be made.
const std::filesystem::path& scratch() {
  static const std::filesystem::path root = [] {
    const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string tmpl = std::string(base) + "/tarvose-fuzz-XXXXXX";
    const char* made = mkdtemp(tmpl.data());
    return std::filesystem::path(made ? made : "");
  }();
  // Registered after the path is made, so it runs before the path goes.
  static const bool removedAtExit =
      !root.empty() && std::atexit([] { std::filesystem::remove_all(scratch()); }) == 0;
  (void)removedAtExit;
  return root;
}

// Every start lists the fonts again: a configuration of the font folders alone spares each run
// the parse of the whole system configuration.
bool shortFontConfig() {
  if (scratch().empty()) return false;
  if (std::getenv("FONTCONFIG_FILE")) return true;
  const std::filesystem::path conf = scratch() / "fonts.conf";
  std::ofstream(conf)
      << "<fontconfig><dir>/usr/share/fonts</dir><dir prefix=\"xdg\">fonts</dir>"
         "<cachedir>/var/cache/fontconfig</cachedir><cachedir prefix=\"xdg\">fontconfig</cachedir>"
         "</fontconfig>\n";
  return setenv("FONTCONFIG_FILE", conf.c_str(), 1) == 0;
}

// A fresh game folder per run: what one run saved must not reach the next.
std::string freshGameFolder() {
  const std::filesystem::path& root = scratch();
  static const std::vector<uint8_t> pic = picture();
  // Start-up loads the cursor picture; found at once, it costs no search of every folder.
  static const std::vector<uint8_t> cursor = FBXpack(pic, "BMP");
  const std::filesystem::path game = root / "game";
  std::error_code ec;
  std::filesystem::remove_all(game, ec);
  std::filesystem::create_directories(game / "Graph", ec);
  const auto write = [](const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  // "pic" and the names the sample game's script loads, a seed of the corpus.
  for (const char* name : {"pic", "bg_dusk", "disc", "shapes", "bars"})
    write(game / "Graph" / (std::string(name) + ".bmp"), pic);
  write(game / "cur.fbx", cursor);
  return game.string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool video = shortFontConfig() && HOSTinitVideo(true);
  if (!video || size > 0x7FFFFFFF) return 0;
  if (size >= 4 && std::memcmp(data, "GSX1", 4) == 0)
    Image.assign(data, data + size);
  else
    Image = SCRcompileSource(reinterpret_cast<const char*>(data), size, nullptr);

  ENGreset();
  FILsetFolders(freshGameFolder(), "");
  ScriptSlots.ReadImage = serveImage;
  ScriptSlots.ReadSource = noSource;
  SCRerrorBoxHook = noBox;
  Interp.StepBudget = kStepBudget;
  DSLsetVirtualDevice(true);
  // A script that ended the game closed the window with it.
  if (!HOSTwindowExists() && !APPcreateWindow(0)) return 0;
  App.MainWindow = HOSTwindowHandle();
  if (!APPinit(0)) return 0;
  App.EngineRunning = 1;
  Engine.ProcessingEnabled = 1;
  // Each frame runs one tick, also while the first second's input is swallowed.
  Frame.TickLimit = 1;
  for (int t = 0; t < kTicks && App.EngineRunning; ++t) APPframe(1);
  if (App.EngineRunning) HOSTdispatchMessage(HostMsg{WM_CLOSE, 0, 0});
  return 0;
}
