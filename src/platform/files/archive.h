// Packed archives (".fpk").
#pragma once
#include <cstdint>

// Opens an archive and the archives nested in it into consecutive rows from firstRow on;
// the number of rows filled, 0 on failure.
int32_t FPKopen(const char* path, int32_t firstRow);
void FPKcloseAll();
