// The mask-alpha kernels: a cell's source rectangle drawn at its own size under a third
// surface, the mask, whose pixels give each drawn pixel a value 0 to 255 (a weighted sum of the
// mask pixel's blue, green and red bytes plus a bias, from effect parameters 1 to 4; parameter 0
// names the mask's surface slot).
#pragma once

#include "render/kernels/kernels.h"

// The mask value is one more alpha factor; the mask shares the source surface's coordinates.
BlitResult BLTdrawMasked(const BlitRequest& rq);
// The mask value only lets a pixel through (parameter 5 <= m < parameter 6, or m >= parameter
// 7); a pixel let through is drawn as the plain kernel draws it.
BlitResult BLTdrawMaskWindow(const BlitRequest& rq);
// As BLTdrawMasked, with mask pixel (parameter 5, parameter 6) paired with the source
// rectangle's top-left pixel.
BlitResult BLTdrawMaskOffset(const BlitRequest& rq);
