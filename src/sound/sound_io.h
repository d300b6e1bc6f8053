// How the sound layer reaches files: the file layer, behind a table that tests replace with
// in-memory files.
#pragma once
#include <cstdint>

struct SoundIo {
  // 1 when the data file exists under that name (archives, game folder, alternative folder).
  int (*dataExists)(const char* name);
  // The whole file in a new buffer released with freeData, or null; *size receives its length.
  uint8_t* (*readData)(const char* name, uint32_t* size);
  void (*freeData)(void* buffer);
};
extern SoundIo SoundFiles;
// Puts the file layer back into the table.
void SNDresetIo();

int SNDdataExists(const char* name);
uint8_t* SNDreadData(const char* name, uint32_t* size);
void SNDfreeData(void* buffer);
// A line of the diagnostic sink under "sound"; Shift-JIS, as the sound names are.
void SNDdiag(const char* format, ...) __attribute__((format(printf, 1, 2)));
