// The page index: for every page number, the registered script that holds it, where its
// IPageStart statement stands in that script's code, and the page's flags.
#pragma once
#include <cstdint>

struct ArgCursor;

enum : uint32_t {
  PAGE_COUNT = 40000,
  PAGE_INFO_SIZE = 8 + 3 * 4 * PAGE_COUNT,  // a FILETIME, then the three tables
  PAGE_INSTRUCTION_BYTES = 8,
};

struct PageIndexState {
  int32_t PageScriptKey[PAGE_COUNT] = {};  // file-registry key (stored form) of the script
  int32_t PageStartPos[PAGE_COUNT] = {};   // byte offset of the IPageStart's first operand
  int32_t PageFlags[PAGE_COUNT] = {};
  void reset() { *this = PageIndexState{}; }
};
extern PageIndexState PageIndex;

// What the rebuild needs of the script engine: its script slots, unless a test puts others here.
struct PageIndexScriptAccess {
  int32_t (*FindLoaded)(int32_t slot, const char* name);  // SCRfindLoaded
  int32_t (*Load)(int32_t slot, const char* name);        // SCRload; 0 on failure
  void (*FreeSlot)(int32_t slot);                          // SCRfreeSlot
  // The loaded code of a slot: its first instruction and its size in bytes; null when none.
  const uint8_t* (*Code)(int32_t slot, uint32_t* bytes);
};
extern PageIndexScriptAccess PageIndexScripts;
// Puts the script engine's slot functions back.
void PAGEresetScriptAccess();

// Loads "PageInfo" (resource kind "ScrBin") or, when it is missing or of another size,
// rebuilds the index from the compiled scripts of the registered ".gks" files. Answers 1.
int PAGEloadInfo();
// Indexes the IPageStart statements of one script's code under the file-registry key.
void PAGEindexCode(int32_t key, const uint8_t* code, uint32_t codeBytes);
// codeStart + the page's start offset, and its flags into flagsOut when given; null (flags 0)
// for a page outside the index or an offset that does not fall on an instruction of the code.
const uint8_t* PAGEfindLocation(const uint8_t* codeStart, uint32_t codeBytes, int32_t page, int32_t* flagsOut);

// ---- script commands ----

void PAGEcmdPageInit();
void PAGEcmdPageReset();

// Run functions of IPageInit and IPageReset, as the command table calls them.
void PAGErunPageInit(ArgCursor* cursor);
void PAGErunPageReset(ArgCursor* cursor);
