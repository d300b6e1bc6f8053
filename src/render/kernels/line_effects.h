// Line effects: one anti-aliased thick line, a chain of them through a point list, and a
// cell drawn once per row of an instance list. The lists live in table slots.
#pragma once
#include <cstdint>

#include "render/kernels/kernels.h"

// Bytes of one row of each list, packed from the start of the slot's block.
enum : int32_t {
  POLYLINE_POINT_BYTES = 24,   // uint32 flags, float x, float y, 12 bytes not read
  INSTANCE_POINT_BYTES = 44,   // int32 flags, float x, y, z, priority, scaleX, scaleY, scaleZ, 12 not read
};

enum : uint32_t {
  POLYLINE_SKIP = 0x80000000u,  // the point is passed over; the pen stays
  POLYLINE_END = 1,             // the chain ends with the segment that reaches this point
};

// Parameters 1-8: colour, x1, y1, x2, y2, width, start and end extension, destination pixels.
BlitResult BLTdrawLine(const BlitRequest& rq);
// Parameters 1-8: table slot, first row, rows, angle (65536ths of a turn), then the line's
// colour, width and extensions. Each segment goes through the table's line entry.
BlitResult BLTdrawPolyline(const BlitRequest& rq);
// Parameters 1-3: table slot, first row, rows. Each row draws the cell plain or scaled at its
// own position; the cell is as it was afterwards.
BlitResult BLTdrawInstances(const BlitRequest& rq);
