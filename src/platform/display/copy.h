// Surface copies: a rectangle of one surface onto another through the plain kernel.
#pragma once
#include <cstdint>

#include "host/rect.h"
#include "render/kernels/kernels.h"

// The blend state every copy draws with: an exact opaque copy.
extern DrawCellView CopyCell;

// The kernels' view of a surface-table slot: the resolver installed into the kernels.
bool DXGLkernelSurface(int32_t slot, BlitSurface& out);

// Clips both rectangles to their surfaces (each moving its partner) only to decide whether
// anything is left; the kernel cuts the caller's rectangles itself.
void DXGLcopyRect(int32_t source, const Rect& srcRect, int32_t destination, const Rect& dstRect, uint32_t key);
// The same without clipping or bounds: the caller keeps both rectangles inside their surfaces.
void DXGLcopySurf(int32_t source, const Rect& srcRect, int32_t destination, const Rect& dstRect, uint32_t key);
