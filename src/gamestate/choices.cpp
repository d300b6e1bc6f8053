// Choices and the skip and auto state.
#include "gamestate/choices.h"

#include "script/engine_flags.h"

void SELsetSkipAuto(uint32_t flags, int32_t mode) {
  if (mode == 1) flags = Engine.EngineFlags | flags;
  else if (mode == 2) flags = Engine.EngineFlags & ~flags;
  if (flags & ENG_AUTO_MODE) flags |= ENG_AUTO_ACTIVE | ENG_KEY_HELD;
  else flags &= ~ENG_AUTO_ACTIVE;
  if (flags & ENG_SKIP_MODE) flags |= ENG_SKIP_ACTIVE | ENG_KEY_HELD;
  else flags &= ~ENG_SKIP_ACTIVE;
  Engine.EngineFlags = flags;
}
