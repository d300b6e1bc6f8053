// Test helpers: a small writer of compiled script images and a script engine fed from memory.
#include "support/script_image.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "script/interpreter.h"
#include "script/slots.h"
#include "shell/app.h"

std::vector<std::string> TESTboxes;

namespace {

std::map<std::string, std::vector<uint8_t>>& library() {
  static std::map<std::string, std::vector<uint8_t>> m;
  return m;
}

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

void TESTput32(std::vector<uint8_t>& image, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) image[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

void TESTstartScripts() {
  library().clear();
  TESTboxes.clear();
  ScriptSlots.ReadImage = readFromLibrary;
  SCRerrorBoxHook = recordBox;
  App.ProcessingEnabled = 1;
  SCRinit();
}

void TESTaddScript(const std::string& name, std::vector<uint8_t> image) { library()[key(name)] = std::move(image); }

bool TESTstartMain(const std::string& name) { return SCRstartMain(name.c_str()) != 0; }

void TESTwriteIdleStartup(const std::string& gameDir) {
  std::filesystem::create_directories(gameDir + "/ScrBin");
  const std::vector<uint8_t> image = TOOLidleScriptImage();
  std::ofstream out(gameDir + "/ScrBin/_system.gkx", std::ios::binary);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
}
