// The file registry: keyed names of the files a game registers, so saved state can name them.
#pragma once
#include <cstdint>

enum : int32_t { FILE_REGISTRY_SIZE = 1024, FILE_REGISTRY_NAME = 32 };

struct FileRegistryEntry {
  uint32_t key = 0;  // 0: free entry
  char name[FILE_REGISTRY_NAME] = {};
};
static_assert(sizeof(FileRegistryEntry) == 36);

struct FileRegistryState {
  FileRegistryEntry entries[FILE_REGISTRY_SIZE];
  void reset() { *this = FileRegistryState{}; }
};
extern FileRegistryState FileRegistry;
