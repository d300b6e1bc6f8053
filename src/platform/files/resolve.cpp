// Resource kinds and path resolution.
#include "platform/files/resolve.h"

// Stand-in until the resolver lands: nothing is found.
int FILresolvePath(char* out, uint32_t capacity, uint32_t*, const char*, const char*, uint32_t) {
  if (out && capacity) out[0] = 0;
  return 0;
}
