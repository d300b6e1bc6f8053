// Every fuzz target: the engine set up as the runtime sets it up, and the diagnostic sink
// silent, since refusals are the expected outcome.
#include "engine/engine.h"
#include "host/diag.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ENGsetUp();
  DIAGsetOutput(nullptr);
  return 0;
}
