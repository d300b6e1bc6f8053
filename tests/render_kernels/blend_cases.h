// The blend combinations the packed-loop tests run: every blend, source alpha or not, keyed or
// not, three tones, and the edge states.
#pragma once
#include <cstdint>
#include <vector>

#include "render/kernels/kernels.h"

struct BlendCase {
  int32_t blend, alpha, tone;
  bool srcAlpha, keyed;
};

inline std::vector<BlendCase> blendCases() {
  std::vector<BlendCase> v;
  for (int32_t blend : {BLEND_OPAQUE, BLEND_ALPHA, BLEND_ADD, BLEND_SUB})
    for (bool srcAlpha : {false, true})
      for (bool keyed : {false, true})
        for (int32_t tone : {255, 128, 0}) v.push_back({blend, blend == BLEND_OPAQUE ? 255 : 97, tone, srcAlpha, keyed});
  v.push_back({BLEND_ALPHA, 255, 255, true, false});  // becomes opaque
  v.push_back({BLEND_ALPHA, 254, 200, true, true});
  v.push_back({BLEND_ADD, 1, 255, false, false});
  v.push_back({9, 40, 255, true, false});  // unknown blend: opaque
  return v;
}
