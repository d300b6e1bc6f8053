// File readers: whole files or slices, from the archives or the folders, FBX unpacked and
// scrambled archive entries unscrambled on the way.
#pragma once
#include <cstdint>

// A new heap buffer (released with FILfreeBuffer) holding the data or the slice, or null;
// outSize, when given, receives the number of bytes delivered.
uint8_t* FILreadFile(const char* name, uint32_t* outSize, uint32_t offset, uint32_t length);
// Reads into the caller's buffer, which holds the whole stored data (for an FBX file the whole
// unpacked data); outSize is left unchanged on failure.
void FILreadFileInto(const char* name, void* buffer, uint32_t* outSize, uint32_t offset, uint32_t length);
// The FBX routes of the two readers, taken for names with the extension "FBX".
uint8_t* FILreadFbx(const char* name, uint32_t* outSize, uint32_t offset, uint32_t length);
uint8_t* FILreadFbxW(const char16_t* name, uint32_t* outSize, uint32_t offset, uint32_t length);
void FILreadFbxInto(const char* name, void* buffer, uint32_t* outSize, uint32_t offset, uint32_t length);
void FILreadFbxIntoW(const char16_t* name, void* buffer, uint32_t* outSize, uint32_t offset, uint32_t length);
// 1 and the last-write time (100 ns units since 1601, as the game's files keep it) of the file
// that holds the data; 0 when it is not found.
int FILgetTime(uint64_t* outTime, const char* name);
