// Fuzzes the PNG probe and decode as the loader runs them. A large header over short data is
// what a damaged file looks like, so it is decoded too; only long inputs of large pictures are
// left out, which cost time, not coverage.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/display/picture.h"
#include "platform/display/surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t width = 0, height = 0;
  bool png = false;
  if (!IMGpictureSize(std::span<const uint8_t>(data, size), width, height, png) || !png) return 0;
  if (int64_t(width) * height > 1024 * 1024 && size > 64 * 1024) return 0;
  Surface* s = DXGLnewSurface(width, height, SURF_HEAP);
  if (!s) return 0;
  IMGdecodePicture(*s, std::span<const uint8_t>(data, size), true);
  DXGLdeleteSurface(s);
  return 0;
}
