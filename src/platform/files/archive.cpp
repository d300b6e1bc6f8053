// Packed archives (".fpk").
#include "platform/files/archive.h"

// Stand-ins until the archive reader lands: every archive counts as missing.
int32_t FPKopen(const char*, int32_t) { return 0; }
void FPKcloseAll() {}
