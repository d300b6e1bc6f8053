// Fuzzes the BMP header reader and the row converters through the loader's decode path.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/display/picture.h"
#include "platform/display/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  BmpInfo info;
  if (!IMGreadBmpInfo(bytes, info)) return 0;
  const int32_t height = info.height < 0 ? -info.height : info.height;
  // Large but valid sizes cost time, not coverage.
  if (int64_t(info.width) * height > 1024 * 1024) return 0;
  Surface* s = DXGLnewSurface(info.width, height, SURF_HEAP);
  if (!s) return 0;
  IMGdecodeBmp(*s, bytes, info);
  DXGLdeleteSurface(s);
  return 0;
}
