// Resource kinds and path resolution.
#pragma once
#include <cstdint>
#include <string>

enum : uint32_t {
  RESOLVE_ARCHIVE = 0x100,
  RESOLVE_SCRAMBLED = 0x200,
  RESOLVE_KIND = 0x10000,
  RESOLVE_ALT = 0x1000000,
  RESOLVE_USUAL = RESOLVE_ARCHIVE | RESOLVE_KIND | RESOLVE_ALT,
};

// One row: a kind's folder (ends with "\" or is empty) and candidate extension (with its
// dot, or null). The table ends with a row of three nulls.
struct ResourceKindRow {
  const char* Kind;
  const char* Folder;
  const char* Ext;
};
extern const ResourceKindRow ResourceKindTable[];

// Finds name for the resource kind ("Graph", "Sound", "BGM", "SE", "Voice", "Movie", "Script",
// "ScrBin", "Dat"); writes the found path into out (Shift-JIS); 1 when found, 0 when not.
int FILresolvePath(char* out, uint32_t capacity, uint32_t* outFlags, const char* name, const char* kind,
                   uint32_t flags);
// The same resolver over Shift-JIS names and over UTF-16 names (result of at most 519 units).
int FILresolvePathA(char* out, uint32_t capacity, uint32_t* outFlags, const char* name, const char* kind,
                    uint32_t flags);
int FILresolvePathW(std::u16string& out, uint32_t* outFlags, const char16_t* name, const char* kind,
                    uint32_t flags);
