// Fuzz target: any bytes unpacked as an FBX image; a valid stream must come back from the packer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/files/fbx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  const uint32_t unpacked = FBXgetSize(data, size);
  // Sizes the input could not reach are refused before allocating, as a reader would run out.
  if (unpacked && unpacked <= (1u << 24)) {
    std::vector<uint8_t> out(unpacked);
    FBXdecompress(out.data(), data, static_cast<uint32_t>(size));
  }
  // The packer's streams always unpack to their input.
  const std::vector<uint8_t> packed = FBXpack({data, size}, "BIN");
  std::vector<uint8_t> back(size);
  if (!FBXdecompress(back.data(), packed.data(), static_cast<uint32_t>(packed.size()))) std::abort();
  if (size && std::memcmp(back.data(), data, size) != 0) std::abort();
  return 0;
}
