// Little-endian numbers in byte buffers: every file format the engine reads or writes stores
// its numbers lowest byte first, whatever the processor's own order.
#pragma once
#include <cstdint>
#include <vector>

inline uint16_t HOSTreadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t HOSTreadU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int32_t HOSTreadI32(const uint8_t* p) { return static_cast<int32_t>(HOSTreadU32(p)); }

inline void HOSTwriteU16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void HOSTwriteU32(uint8_t* p, uint32_t v) {
  HOSTwriteU16(p, v);
  HOSTwriteU16(p + 2, v >> 16);
}

// Appended at the end of a growing file image.
inline void HOSTappendU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void HOSTappendU32(std::vector<uint8_t>& out, uint32_t v) {
  HOSTappendU16(out, v);
  HOSTappendU16(out, v >> 16);
}
