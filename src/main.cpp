// The runtime's entry: tarvose [GAME_DIR].
#include <cstdio>

#include "engine/engine.h"
#include "shell/app.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: tarvose [GAME_DIR]\n");
    return 2;
  }
  AppOptions options;
  if (argc == 2) options.gameDir = argv[1];
  HOSTinstallSignalHandlers();
  ENGsetUp();
  const int32_t code = WinMain(options);
  if (code == EXIT_NORMAL) return 0;
  std::fprintf(stderr, "tarvose: exit code 0x%04X\n", static_cast<unsigned>(code));
  return code == EXIT_OTHER_INSTANCE ? 1 : 2;
}
