// Mesh tables: allocation, single points and the generators that fill a whole mesh (ring
// wobble, jitter, ripple, twirl, swirl and pull, radial wave, a plane in perspective), with the
// script commands PDiv16Alloc, PDiv16Get, PDiv16Set and PDiv16Auto.
#pragma once
#include <cstdint>

#include "render/kernels/mesh_warp.h"
#include "script/instruction.h"

enum : int32_t {
  // 16 MiB of points at most.
  MESH_MAX_POINTS = 1 << 22,
  MESH_AUTO_OPERANDS = 12,  // o3 to o14
};

// A mesh of zero vectors in the slot, or null (the slot left as it was) for sizes outside
// 0..65535, more than MESH_MAX_POINTS points, or a slot outside 0..31.
uint8_t* TBLallocMesh(int32_t slot, int32_t width, int32_t height);
// Writes the point (mode 16: the vector of angle and radius; 32: (x, y) turned by angle and
// lengthened by radius; others: (x, y)); null when the slot holds no mesh or the point lies
// outside it.
const MeshPoint* TBLsetMeshPoint(int32_t slot, int32_t column, int32_t row, int32_t mode, int32_t x, int32_t y,
                                 int32_t angle, int32_t radius);
// Fills every point by the generator mode, o[0] to o[11] being the operands o3 to o14; false
// when the slot holds no mesh. A mode without a generator changes nothing.
bool TBLmeshAuto(int32_t slot, int32_t mode, const int32_t o[MESH_AUTO_OPERANDS]);

void TBLcmdPDiv16Alloc(ArgCursor* cursor);
void TBLcmdPDiv16Get(ArgCursor* cursor);
void TBLcmdPDiv16Set(ArgCursor* cursor);
void TBLcmdPDiv16Auto(ArgCursor* cursor);
