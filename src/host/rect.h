// Rectangles: left, top, right, bottom; right and bottom exclusive.
#pragma once
#include <cstdint>

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};
static_assert(sizeof(Rect) == 16);
