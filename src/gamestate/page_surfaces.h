// The page state's surface notes, the registered-surface list and the file registry.
//
// Stand-in tables until the page state and its registries land: they start empty, so no
// surface is registered and no picture has a key; tests fill them to watch the notes.
#pragma once
#include <cstdint>

#include "platform/display/surface.h"

enum : int32_t {
  RESTORE_SURFACE_COUNT = 80,
  FILE_REGISTRY_COUNT = 1024,
  SURF_OP_RECORDS = 4,
};

struct SurfOpLogEntry {
  int32_t count = 0;
  uint32_t keys[SURF_OP_RECORDS] = {};
  SurfOpRecord records[SURF_OP_RECORDS] = {};
};

struct FileRegistryEntry {
  uint32_t key = 0;  // 0: free entry
  char name[32] = {};
};

struct PageSurfaceState {
  // RestoreLists' surface list: slot + 1, 0 = free.
  int32_t SurfaceList[RESTORE_SURFACE_COUNT] = {};
  SurfOpLogEntry SurfOpLog[RESTORE_SURFACE_COUNT] = {};
  FileRegistryEntry FileRegistry[FILE_REGISTRY_COUNT] = {};
  void reset() { *this = PageSurfaceState{}; }
};
extern PageSurfaceState PageSurfaces;

// The registered index of a slot (searched from entry 0 for slot + 1), or -1.
int32_t PAGEregisteredIndex(int32_t slot);
// The key of the first used registry entry whose name begins with base (case-insensitive
// over the base's length), or 0 when none.
uint32_t PAGEfindFileKey(const char* base);
