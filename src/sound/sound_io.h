// How the sound layer reaches files and diagnostics: the file layer and the debug outputs,
// behind a table that tests replace with in-memory files and a line recorder.
#pragma once
#include <cstdint>

struct SoundIo {
  // 1 when the data file exists under that name (archives, game folder, alternative folder).
  int (*dataExists)(const char* name);
  // The whole file in a new buffer released with freeData, or null; *size receives its length.
  uint8_t* (*readData)(const char* name, uint32_t* size);
  void (*freeData)(void* buffer);
  // One diagnostic line: the channel layer's debugger output and the debug sink.
  void (*diagnostic)(const char* line);
};
extern SoundIo SoundFiles;
// Puts the file layer and the silent debug sink back into the table.
void SNDresetIo();

int SNDdataExists(const char* name);
uint8_t* SNDreadData(const char* name, uint32_t* size);
void SNDfreeData(void* buffer);
// printf-style diagnostic line.
void SNDdiag(const char* format, ...) __attribute__((format(printf, 1, 2)));
