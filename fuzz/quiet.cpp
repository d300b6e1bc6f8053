// Every fuzz target: refusals are the expected outcome, so the diagnostic sink stays silent.
#include "host/diag.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DIAGsetOutput(nullptr);
  return 0;
}
