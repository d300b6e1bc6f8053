// The runtime's entry: tarvose [GAME_DIR].
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "shell/app.h"

namespace {

// Checks the command line, starts the engine, runs the game and turns its result into the
// process's exit status. The signal handlers and the engine's set-up come before WinMain.
constexpr const char* kUsage =
    "usage: tarvose [GAME_DIR]\n"
    "Plays the game whose data lies in GAME_DIR (the archives \"KZR_*.fpk\" and the folders \"Graph\",\n"
    "\"Sound\", \"Script\", \"ScrBin\", ...); without GAME_DIR, the game beside the program.\n"
    "Exit status: 0 at a normal end, 1 when another copy is running, 2 when the game cannot start.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // A folder whose name starts with "-" is given as "./-name".
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    // With too many arguments no single one is to blame, so only the usage is printed.
    if (argc == 2) std::fprintf(stderr, "tarvose: unknown option %s\n", argv[1]);
    std::fputs(kUsage, stderr);
    return 2;
  }
  AppOptions options;
  if (argc == 2) options.gameDir = argv[1];
  HOSTinstallSignalHandlers();
  ENGsetUp();
  const int32_t code = WinMain(options);
  if (code == EXIT_NORMAL) return 0;
  // The status below keeps only 1 or 2, so the full code is printed first.
  std::fprintf(stderr, "tarvose: exit code 0x%04X\n", static_cast<unsigned>(code));
  return code == EXIT_OTHER_INSTANCE ? 1 : 2;
}
