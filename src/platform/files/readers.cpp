// File readers: whole files or slices, from the archives or the folders.
#include "platform/files/readers.h"

// Stand-ins until the file readers land: no file can be read.
uint8_t* FILreadFile(const char*, uint32_t*, uint32_t, uint32_t) { return nullptr; }
void FILreadFileInto(const char*, void*, uint32_t*, uint32_t, uint32_t) {}
int FILgetTime(uint64_t*, const char*) { return 0; }
