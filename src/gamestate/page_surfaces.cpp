// The page state's surface notes, the registered-surface list and the file registry.
#include "gamestate/page_surfaces.h"

#include <cstring>

// Holds one shared table set and answers two linear searches over it: the entry that registers a
// surface slot, and the key filed under a picture name.
PageSurfaceState PageSurfaces;

int32_t PAGEregisteredIndex(int32_t slot) {
  for (int32_t i = 0; i < RESTORE_SURFACE_COUNT; ++i)
    if (PageSurfaces.SurfaceList[i] == slot + 1) return i;
  return -1;
}

uint32_t PAGEfindFileKey(const char* base) {
  if (!base) return 0;
  const size_t n = std::strlen(base);
  for (const FileRegistryEntry& e : PageSurfaces.FileRegistry) {
    if (e.key == 0) continue;
    size_t i = 0;
    // An empty base matches the first used entry; one longer than the name field never matches.
    for (; i < n && i < sizeof(e.name); ++i) {
      unsigned char a = static_cast<unsigned char>(base[i]), b = static_cast<unsigned char>(e.name[i]);
      if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 32);
      if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
      if (a != b) break;
    }
    if (i == n) return e.key;
  }
  return 0;
}
