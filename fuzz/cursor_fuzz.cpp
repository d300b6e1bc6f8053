// Cursor files of any shape: read or refused, never read past their end.
#include <cstddef>
#include <cstdint>

#include "host/cursor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CursorData c;
  std::string error;
  HOSTparseCursor(std::span<const uint8_t>(data, size), c, error);
  return 0;
}
