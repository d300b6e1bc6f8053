// Image utilities: the 112 x 84 thumbnails of save slots, pasting such a picture back into a
// surface, and the tone-curve colour filter.
#pragma once
#include <cstdint>

#include "script/instruction.h"

struct Surface;

enum : int32_t {
  THUMB_WIDTH = 112,
  THUMB_HEIGHT = 84,
  THUMB_BYTES = THUMB_WIDTH * THUMB_HEIGHT * 3,  // rows of blue, green, red bytes
  FILTER_CURVE_WORDS = 12,
};

struct ImageUtilState {
  uint8_t PageThumbnail[THUMB_BYTES] = {};     // the current page's; the page state copies it
  uint8_t PreviewThumbnail[THUMB_BYTES] = {};  // a slot being previewed
  int32_t ThumbnailSource = -1;                // surface the save code takes thumbnails from
  void reset() { *this = ImageUtilState{}; }
};
extern ImageUtilState ImageUtils;

// A surface's 32-bit pixels while the object lives, locked and unlocked as its kind needs;
// pixels is null when the surface does not exist or has no 4-byte pixels.
class PixelAccess {
 public:
  explicit PixelAccess(int32_t surface);
  ~PixelAccess();
  PixelAccess(const PixelAccess&) = delete;
  PixelAccess& operator=(const PixelAccess&) = delete;
  uint8_t* pixels = nullptr;
  int32_t width = 0, height = 0, pitch = 0;
  uint8_t* at(int32_t x, int32_t y) const { return pixels + int64_t(pitch) * y + int64_t(x) * 4; }

 private:
  int32_t slot_ = -1;
};

// Box-filter reduction of the top-left 800 x 600 of the surface into w x h pixels of 3 bytes,
// sx x sy samples each; a sample outside the surface counts as black. 0 when buffer is null,
// w is not 1 to 799, h, sx or sy is below 1, or the surface does not exist.
int PIXmakeThumbnail(uint8_t* buffer, int32_t surface, int32_t w, int32_t h, int32_t sx, int32_t sy);
// Copies width x height pixels of 3 bytes into the surface's blue, green and red bytes at
// (x, y), leaving alpha; what falls outside the surface is passed over. 0 when data is null.
int PIXpasteRgb(int32_t surface, int32_t x, int32_t y, const uint8_t* data, int32_t width, int32_t height);
// Recolours source into destination (they may be one surface) through three tone curves of
// (pivot, output at 0, at the pivot, at 255): mode 0 per channel, mode 1 from the grey level;
// strength 255 is the full filter. 0 when a surface does not exist.
int PIXcolourFilter(int32_t destination, int32_t source, int32_t strength, int32_t mode, const int32_t* curves);

void PIXcmdScrSnap(ArgCursor* cursor);
void PIXcmdColFilter(ArgCursor* cursor);
