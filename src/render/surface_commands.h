// Surface commands: making, loading, freeing and querying numbered surfaces, fills and
// copies, and the table of picture names the page state loads again.
#pragma once
#include <cstdint>

#include "script/instruction.h"

enum : int32_t {
  SURFACE_NAME_ENTRIES = 1000,
  SURFACE_NAME_PARTS = 8,
  SURFACE_NAME_PART_SIZE = 16,
};

struct SurfaceNameState {
  // Per surface 0 to 999, eight NUL-terminated file names without folders.
  char SurfaceNameTable[SURFACE_NAME_ENTRIES][SURFACE_NAME_PARTS][SURFACE_NAME_PART_SIZE] = {};
  void reset() { *this = SurfaceNameState{}; }
};
extern SurfaceNameState SurfaceNames;

// Stores the file-name part of a normalised path in part k of the surface's entry, cut to
// 15 bytes; nothing for a surface above 999 or a part outside 0..7.
void SURsetName(int32_t surface, int32_t part, const char* path);
void SURclearNames(int32_t surface);

void SURcmdInit(ArgCursor* cursor);
void SURcmdChk(ArgCursor* cursor);
void SURcmdMake(ArgCursor* cursor);
void SURcmdLoadPic(ArgCursor* cursor);
void SURcmdAsyncCtrl(ArgCursor* cursor);
void SURcmdSize(ArgCursor* cursor);
void SURcmdLoadPicAdd(ArgCursor* cursor);
void SURcmdLoadPicAddA(ArgCursor* cursor);
void SURcmdMode(ArgCursor* cursor);
void SURcmdErase(ArgCursor* cursor);
void SURcmdFillR(ArgCursor* cursor);
void SURcmdCopy(ArgCursor* cursor);
void SURcmdCopyR(ArgCursor* cursor);
