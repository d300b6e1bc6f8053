// tarvose-tool: the developer tool. One command per word; see the README for the list.
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tools/tool.h"

namespace {

// Runs the tool's commands from one table of names, functions and usage texts. The first word
// picks a row; its function gets the remaining words, and its result becomes the exit status. The
// help text is printed from the same rows, so a new row reaches both dispatch and help.
struct CommandRow {
  const char* name;
  ToolCommand run;
  const char* usage;
};

constexpr CommandRow kCommands[] = {
    {"run", TOOLrun, "run GAME_DIR --ticks N [--registers A-B] [--input FILE] [--frame FILE.png] [--audio FILE.wav] [--global-flag N]..."},
    {"fpk", TOOLfpk, "fpk list ARCHIVE | fpk pack OUT.fpk [--prefix P] [--scramble] FILE..."},
    {"read", TOOLread, "read GAME_DIR NAME [--kind KIND] [--out FILE]"},
    {"fbx", TOOLfbx, "fbx unpack IN OUT | fbx pack IN OUT"},
    {"scramble", TOOLscramble, "scramble IN OUT"},
    {"unscramble", TOOLunscramble, "unscramble IN OUT"},
    {"gblsave", TOOLgblsave, "gblsave write OUT [--flag N=0|1]... [--value N=V]... | gblsave show FILE [--flag N]... [--value N]..."},
    {"picture", TOOLpicture, "picture IN OUT.png"},
    {"commands", TOOLcommands, "commands [--missing]"},
    {"compile", TOOLcompile, "compile SRC.gks [-o OUT.gkx] | compile --dir GAME_DIR"},
};

void printUsage(FILE* out) {
  std::fprintf(out, "usage: tarvose-tool COMMAND ...\n");
  for (const CommandRow& c : kCommands) std::fprintf(out, "  tarvose-tool %s\n", c.usage);
}

// For mistakes: the list goes to standard error with status 1, while a requested --help prints to
// standard output with status 0.
int usage() {
  printUsage(stderr);
  return 1;
}

// Looks at every word, so --help wins wherever it stands among a command's arguments.
bool asksForHelp(std::span<const std::string_view> args) {
  for (std::string_view a : args)
    if (a == "--help") return true;
  return false;
}

}  // namespace

// Tidies the path as text alone, so "a/../b" ends in "b" and the file need not exist yet. On an
// error the path comes back as given.
std::string TOOLabsolutePath(std::string_view path) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path), ec);
  return ec ? std::string(path) : p.lexically_normal().string();
}

int TOOLfail(const std::string& message) {
  std::fprintf(stderr, "tarvose-tool: %s\n", message.c_str());
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string_view name = argv[1];
  if (name == "--help" || name == "-h") {
    printUsage(stdout);
    return 0;
  }
  // The views point into argv, which outlives the command.
  std::vector<std::string_view> args(argv + 2, argv + argc);
  for (const CommandRow& c : kCommands) {
    if (name != c.name) continue;
    if (asksForHelp(args)) {
      std::printf("usage: tarvose-tool %s\n", c.usage);
      return 0;
    }
    // Comes after the help check, so help and unknown names are answered without setting up the
    // engine.
    ENGsetUp();
    return c.run(args);
  }
  std::fprintf(stderr, "tarvose-tool: unknown command %s\n", argv[1]);
  return usage();
}
