// tarvose-tool compile: script sources (".gks") into compiled images (".gkx").
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "script/compiler.h"
#include "tools/tool.h"

namespace fs = std::filesystem;

namespace {

// Turns script sources into compiled images, either one named file or each ".gks" file lying
// directly in a game's script folder. TOOLcompile picks the mode from the arguments and makes the
// paths absolute; both modes end in compileFile, which reads, compiles, reports and writes one
// source. Folder mode carries on after a failure, so one run reports on every source, and the exit
// code is 1 if one of them failed.
std::string lowerCase(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Compiles one file; its errors go to standard error as "FILE:LINE: TEXT" and leave no image.
bool compileFile(const std::string& source, const std::string& shown, const std::string& out) {
  std::vector<uint8_t> text;
  if (!TOOLreadHostFile(source, text)) {
    std::fprintf(stderr, "%s: cannot read\n", shown.c_str());
    return false;
  }
  std::vector<CompileError> errors;
  const std::vector<uint8_t> image =
      SCRcompileSource(reinterpret_cast<const char*>(text.data()), text.size(), &errors);
  for (const CompileError& e : errors) std::fprintf(stderr, "%s:%d: %s\n", shown.c_str(), e.line, SCRerrorLine(e).c_str());
  // Leaves before the output is touched, so an image from an earlier run stays as it was.
  if (!errors.empty()) return false;
  if (!FILwriteHostFile(out, image.data(), image.size())) {
    std::fprintf(stderr, "%s: cannot write %s\n", shown.c_str(), out.c_str());
    return false;
  }
  return true;
}

// A folder of dir named name in any case, or dir/name when there is none.
fs::path childFolder(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty loop and the fallback path,
  // not an exception.
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec))
    if (e.is_directory(ec) && lowerCase(e.path().filename().string()) == lowerCase(name)) return e.path();
  return dir / name;
}

int compileDir(const std::string& gameDir) {
  const fs::path game = TOOLabsolutePath(gameDir);
  const fs::path scripts = childFolder(game, "Script");
  std::error_code ec;
  if (!fs::is_directory(scripts, ec)) return TOOLfail("no Script folder in " + gameDir);
  const fs::path bin = childFolder(game, "ScrBin");
  fs::create_directories(bin, ec);
  if (!fs::is_directory(bin, ec)) return TOOLfail("cannot create " + bin.string());
  std::vector<fs::path> sources;
  for (const fs::directory_entry& e : fs::directory_iterator(scripts, ec))
    if (e.is_regular_file(ec) && lowerCase(e.path().extension().string()) == ".gks") sources.push_back(e.path());
  // Directory order is unspecified; sorting gives the same order of messages on each run.
  std::sort(sources.begin(), sources.end());
  bool ok = true;
  for (const fs::path& src : sources) {
    const fs::path out = bin / (src.stem().string() + ".gkx");
    // The call stands left of the && so that it still runs when ok is already false.
    ok = compileFile(src.string(), (fs::path(gameDir) / scripts.filename() / src.filename()).string(), out.string()) && ok;
  }
  return ok ? 0 : 1;
}

}  // namespace

int TOOLcompile(std::span<const std::string_view> args) {
  if (args.size() == 2 && args[0] == "--dir") return compileDir(std::string(args[1]));
  if (args.size() != 1 && !(args.size() == 3 && args[1] == "-o"))
    return TOOLfail("usage: compile SRC.gks [-o OUT.gkx] | compile --dir GAME_DIR");
  const std::string source(args[0]);
  std::string out;
  if (args.size() == 3) {
    out = std::string(args[2]);
  } else {
    fs::path p(source);
    // Without -o the image lands beside its source: "a/intro.gks" gives "a/intro.gkx".
    p.replace_extension(".gkx");
    out = p.string();
  }
  return compileFile(TOOLabsolutePath(source), source, TOOLabsolutePath(out)) ? 0 : 1;
}
