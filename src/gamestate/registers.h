// The register commands, and the data-file load into registers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "script/register_file.h"

struct ArgCursor;

// Loads a data file of the kind "Dat" into registers from destination; bytes copied, 0 on failure.
int32_t REGloadFile(int32_t destination, int32_t maxBytes, const char* name, uint32_t offset);

// Run functions of the register commands.
void REGcmdRegSet(ArgCursor* cursor);
void REGcmdRegSetStr(ArgCursor* cursor);
void REGcmdRegSetNum(ArgCursor* cursor);
void REGcmdRegLoad(ArgCursor* cursor);
void REGcmdRegPrintf(ArgCursor* cursor);
void REGcmdRegCopy(ArgCursor* cursor);
void REGcmdRegFill(ArgCursor* cursor);
void REGcmdRegStrLen(ArgCursor* cursor);
void REGcmdRegStrCut(ArgCursor* cursor);
void REGcmdRegCalc(ArgCursor* cursor);

// The number text of RegSetNum (without the store), for tests and the formatters.
void REGformatNumber(char* out, size_t capacity, int32_t value, int32_t fullWidth, int32_t width, int32_t radix,
                     int32_t isSigned);
