// The engine's one-time set-up from the top.
#include "engine/engine.h"

void ENGsetUp() {
  static bool done = false;
  if (done) return;
  done = true;
  ENGregisterCommands();
  ENGinstallHooks();
}
