// Fuzz target: the global-save loader over arbitrary file contents.
#include <cstddef>
#include <cstdint>

#include "gamestate/global_data.h"
#include "platform/files/scrambler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool keysSet = false;
  if (!keysSet) {
    SCMsetKeyMode(SCM_KEY_VALUE);
    SCMderiveKey(SCMengineKeyValue());
    keysSet = true;
  }
  GlobalData.reset();
  const int ok = SAVloadGlobalSaveImage(data, static_cast<uint32_t>(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size));
  // A refused file leaves the tables as they were.
  if (!ok && (GlobalData.GlobalValues[0] != 0 || GlobalData.GlobalFlags[0] != 0)) __builtin_trap();
  return 0;
}
