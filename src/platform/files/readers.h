// File readers: whole files or slices, from the archives or the folders, FBX unpacked and
// scrambled archive entries unscrambled on the way.
#pragma once
#include <cstdint>

// A new heap buffer (released with FILfreeBuffer) holding the data or the slice, or null;
// outSize, when given, receives the number of bytes delivered.
uint8_t* FILreadFile(const char* name, uint32_t* outSize, uint32_t offset, uint32_t length);
// Reads into the caller's buffer; outSize is left unchanged on failure.
void FILreadFileInto(const char* name, void* buffer, uint32_t* outSize, uint32_t offset, uint32_t length);
// 1 and the last-write time (100 ns units since 1601, as the game's files keep it) of the file
// that holds the data; 0 when it is not found.
int FILgetTime(uint64_t* outTime, const char* name);
