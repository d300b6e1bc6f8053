// Test helpers: a small writer of compiled script images and a script engine fed from memory.
#include "support/script_image.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "script/engine_flags.h"
#include "script/interpreter.h"
#include "script/slots.h"
#include "shell/app.h"

// Feeds the script engine from memory: TESTstartScripts points its image reader at a map and its
// error hook at TESTboxes, TESTaddScript fills the map and TESTstartMain loads from it by name.
// Call TESTstartScripts before adding images, since it empties the map.
std::vector<std::string> TESTboxes;

namespace {

std::map<std::string, std::vector<uint8_t>>& library() {
  static std::map<std::string, std::vector<uint8_t>> m;
  return m;
}

// Applied both when adding and when looking up, so the two agree: "Scr\Run1.GKS" becomes "run1".
// Names that differ only in folder, extension or case share one entry, and the later image
// replaces the earlier.
std::string key(const std::string& name) {
  std::string k = name;
  const size_t slash = k.find_last_of('\\');
  if (slash != std::string::npos) k = k.substr(slash + 1);
  const size_t dot = k.find_last_of('.');
  if (dot != std::string::npos) k = k.substr(0, dot);
  for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

int readFromLibrary(const char* name, std::vector<uint8_t>& out) {
  auto it = library().find(key(name));
  if (it == library().end()) return 0;
  out = it->second;
  return 1;
}

void recordBox(const char* text) { TESTboxes.emplace_back(text); }

}  // namespace

void TESTstartScripts() {
  library().clear();
  TESTboxes.clear();
  ScriptSlots.ReadImage = readFromLibrary;
  SCRerrorBoxHook = recordBox;
  Engine.ProcessingEnabled = 1;
  SCRinit();
}

void TESTaddScript(const std::string& name, std::vector<uint8_t> image) { library()[key(name)] = std::move(image); }

bool TESTstartMain(const std::string& name) { return SCRstartMain(name.c_str()) != 0; }

void TESTrunMain(const ImageWriter& image, bool replay) {
  static int runs = 0;
  const std::string name = "run" + std::to_string(++runs);
  TESTaddScript(name, image.build());
  ASSERT_TRUE(TESTstartMain(name + ".gks"));
  if (replay) {
    // Set after the load and undone after the frame, so a later run in the same test does not
    // replay by accident.
    Engine.EngineFlags |= ENG_REPLAY;
    Interp.ReplayThread = SCRcell(CELL_MAIN_SCRIPT);
  }
  SCRrunFrame();
  Engine.EngineFlags &= ~ENG_REPLAY;
  Interp.ReplayThread = nullptr;
}

void TESTwriteIdleStartup(const std::string& gameDir) {
  TESTwriteFile(std::filesystem::path(gameDir) / "ScrBin" / "_system.gkx", TOOLidleScriptImage());
}
