// Path and file primitives.
#include "platform/files/paths.h"

#include <cstdlib>

void FILfreeBuffer(void* buffer) { std::free(buffer); }
