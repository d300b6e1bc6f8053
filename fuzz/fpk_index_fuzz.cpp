// Fuzz target: an archive file of any bytes opened as start-up opens one, then looked up.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/files/archive.h"
#include "platform/files/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string folder = [] {
    char tmpl[] = "/tmp/tarvose-fuzz-XXXXXX";
    const char* made = mkdtemp(tmpl);
    return std::string(made ? made : "/tmp");
  }();
  FILsetFolders(folder, "");
  const std::string path = folder + "/a.fpk";
  {
    // A plain write: the durable writer's flushes would slow every run down.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!f) return 0;
  }
  ArchiveTable.reset();
  const int32_t rows = FPKopen("a.fpk", 0);
  for (int32_t r = 0; r < ARCHIVE_ROWS; ++r) {
    const ArchiveRow& row = ArchiveTable.Rows[r];
    for (const ArchiveEntry& e : row.Index) {
      uint32_t stored = 0;
      FileHandle h = FILopenData(FPKentryKey(row, e).c_str(), &stored);
      uint8_t byte;
      if (h && stored) h.readExact(&byte, 1);
    }
  }
  (void)rows;
  ArchiveTable.reset();
  return 0;
}
