// Fuzz target: any bytes read as an FBX file through the file reader, whose size check stands
// between a header's claim and the allocation; a valid stream must come back from the packer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/fbx.h"
#include "platform/files/paths.h"
#include "platform/files/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  static const std::string folder = [] {
    std::string tmpl = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/tarvose-fuzz-XXXXXX"
                                                                 : "/tmp/tarvose-fuzz-XXXXXX";
    const char* made = mkdtemp(tmpl.data());
    return std::string(made ? made : "");
  }();
  if (folder.empty()) return 0;
  // Registered after the folder is made, so it runs before the name goes.
  static const bool removedAtExit = std::atexit([] { std::filesystem::remove_all(folder); }) == 0;
  (void)removedAtExit;
  FILsetFolders(folder, "");
  {
    // A plain write: the durable writer's flushes would slow every run down.
    std::ofstream f(folder + "/a.fbx", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!f) return 0;
  }
  uint32_t unpacked = 0;
  FILfreeBuffer(FILreadFile("a.fbx", &unpacked, 0, 0));
  // The packer's streams always unpack to their input, and never claim more than they hold.
  const std::vector<uint8_t> packed = FBXpack({data, size}, "BIN");
  if (size > FBXmostUnpacked(packed.size())) std::abort();
  std::vector<uint8_t> back(size);
  if (!FBXdecompress(back.data(), packed.data(), static_cast<uint32_t>(packed.size()))) std::abort();
  if (size && std::memcmp(back.data(), data, size) != 0) std::abort();
  return 0;
}
