// tarvose-tool gblsave: writes a global save through the engine's own writer, and reads one
// back, so that game folders and tests get valid files without running scripts.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gamestate/global_data.h"
#include "platform/files/paths.h"
#include "platform/files/scrambler.h"
#include "tools/tool.h"

namespace {

// Builds a global save from defaults and command-line settings, or loads one and prints chosen
// flags and values. Both commands work on the engine's global state: they reset GlobalData and
// SaveNames, and the save code then turns that state into an image or an image into that state.
// The reset has to come before the settings, and the keys before the build or the load.
bool parseInt(std::string_view text, int32_t& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && end == text.data() + text.size();
}

// "N=V" into its two numbers.
bool parsePair(std::string_view text, int32_t& n, int32_t& v) {
  // Splits at the first "=": "12=1" gives 12 and 1, while "12=" fails because parseInt refuses
  // empty text.
  const size_t eq = text.find('=');
  return eq != std::string_view::npos && parseInt(text.substr(0, eq), n) && parseInt(text.substr(eq + 1), v);
}

// The keys start-up sets: the scramble key from the engine's value, no trailer key derived.
void engineKeys() {
  Scrambler.reset();
  SCMsetKeyMode(SCM_KEY_VALUE);
  SCMderiveKey(SCMengineKeyValue());
  SCMsetTrailerKeyMode(SCM_KEY_TIME);
}

constexpr const char* kUsage =
    "usage: tarvose-tool gblsave write OUT [--flag N=0|1]... [--value N=V]...\n"
    "       tarvose-tool gblsave show FILE [--flag N]... [--value N]...";

int write(std::span<const std::string_view> args) {
  if (args.empty() || args[0].starts_with("--")) return TOOLfail(kUsage);
  const std::string out = TOOLabsolutePath(args[0]);
  GlobalData.reset();
  SaveNames.reset();
  // The defaults start-up sets before it reads the global save.
  SAVsetGlobalFlag(SAV_FLAG_FULLSCREEN);
  SAVsetGlobalFlag(SAV_FLAG_CURSOR_SOURCE);
  SAVsetGlobalValue(SAV_VAL_TEXT_OPTION, 0);
  SAVsetGlobalValue(SAV_VAL_SMOOTH, 1);
  // Options come in pairs; the extra step at the end of the body skips the second word. A later
  // setting overrides an earlier one and the defaults above, so a flag set there is turned off
  // with "N=0".
  for (size_t i = 1; i < args.size(); ++i) {
    int32_t n = 0, v = 0;
    if (i + 1 >= args.size() || !parsePair(args[i + 1], n, v)) return TOOLfail(kUsage);
    if (args[i] == "--flag" && n >= 0 && n < SAV_FLAG_COUNT && (v == 0 || v == 1)) {
      if (v) SAVsetGlobalFlag(n);
      else SAVclearGlobalFlag(n);
    } else if (args[i] == "--value" && n >= 0 && n < SAV_VALUE_COUNT) {
      SAVsetGlobalValue(n, v);
    } else {
      return TOOLfail("gblsave write: bad argument " + std::string(args[i]) + " " + std::string(args[i + 1]));
    }
    ++i;
  }
  engineKeys();
  // The builder is given no length, so the buffer must have the full file size beforehand.
  std::vector<uint8_t> image(GBL_FILE_SIZE);
  if (!SAVbuildGlobalSave(image.data())) return TOOLfail("gblsave write: the scrambler refused the header");
  if (!FILwriteHostFile(out, image.data(), image.size())) return TOOLfail("gblsave write: cannot write " + out);
  return 0;
}

int show(std::span<const std::string_view> args) {
  if (args.empty() || args[0].starts_with("--")) return TOOLfail(kUsage);
  const std::string given(args[0]);
  std::ifstream in(TOOLabsolutePath(given), std::ios::binary);
  if (!in) return TOOLfail("gblsave show: cannot read " + given);
  // The parentheses round the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  GlobalData.reset();
  SaveNames.reset();
  engineKeys();
  if (!SAVloadGlobalSaveImage(data.data(), static_cast<uint32_t>(data.size()), given.c_str()))
    return TOOLfail("gblsave show: not a valid global save");
  // Pairs are checked as they are reached, so the lines of earlier pairs are already printed when
  // a bad one ends the run.
  for (size_t i = 1; i < args.size(); ++i) {
    int32_t n = 0;
    if (i + 1 >= args.size() || !parseInt(args[i + 1], n)) return TOOLfail(kUsage);
    if (args[i] == "--flag") std::printf("flag %d %d\n", n, SAVtestGlobalFlag(n));
    else if (args[i] == "--value") std::printf("value %d %d\n", n, SAVgetGlobalValue(n));
    else return TOOLfail(kUsage);
    ++i;
  }
  return 0;
}

}  // namespace

int TOOLgblsave(std::span<const std::string_view> args) {
  if (!args.empty() && args[0] == "write") return write(args.subspan(1));
  if (!args.empty() && args[0] == "show") return show(args.subspan(1));
  return TOOLfail(kUsage);
}
