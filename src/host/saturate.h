// A 64-bit sum or product narrowed to 32 bits stops at the limits instead of wrapping: values
// from scripts are arbitrary, and a coordinate that wrapped would land on the other side.
#pragma once
#include <cstdint>

inline int32_t HOSTsat32(int64_t v) { return v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : int32_t(v)); }
