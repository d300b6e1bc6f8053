// The page index: for every page number, the registered script that holds it, where its
// IPageStart statement stands in that script's code, and the page's flags.
#include "gamestate/page_index.h"

#include <bit>
#include <cstring>

#include "gamestate/file_registry.h"
#include "gamestate/page_state.h"
#include "host/bytes.h"
#include "platform/files/paths.h"
#include "platform/files/readers.h"
#include "platform/files/resolve.h"
#include "script/command_api.h"
#include "script/command_table.h"
#include "script/engine_flags.h"
#include "script/slots.h"
#include "text/page_read.h"

// Maps each page number to its script, start offset and flags. PAGEloadInfo fills the three tables
// from the PageInfo file or, failing that, by loading each registered script and scanning its
// code. PAGEfindLocation later turns a page into an address within code the caller has loaded. The
// script engine is reached through PageIndexScripts, so its functions can be exchanged.
PageIndexState PageIndex;

namespace {

// The index reads the code as the compiled image lays it out; in memory the instructions keep
// that layout on a little-endian machine.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(Instruction) == PAGE_INSTRUCTION_BYTES);

void freeSlot(int32_t slot) { SCRfreeSlot(slot); }

// The pointer leads into the slot's own storage, so it must not be used after the slot is freed.
const uint8_t* slotCode(int32_t slot, uint32_t* bytes) {
  if (bytes) *bytes = 0;
  const ScriptSlot* s = SCRslot(slot);
  if (!s || s->isFree() || s->code.empty()) return nullptr;
  if (bytes) *bytes = static_cast<uint32_t>(s->code.size() * sizeof(Instruction));
  return reinterpret_cast<const uint8_t*>(s->code.data());
}

constexpr PageIndexScriptAccess kEngineSlots = {SCRfindLoaded, SCRload, freeSlot, slotCode};

bool isScriptName(const char* name) {
  const char* ext = FILfindExt(name);
  if (!*ext) return false;
  const char want[] = "gks";
  for (int i = 0; i < 3; ++i)
    if ((ext[i] | 0x20) != want[i]) return false;
  return ext[3] == '\0';
}

void rebuild() {
  PageIndex.reset();
  for (const FileRegistryEntry& e : FileRegistry.Entries) {
    if (e.Key == 0 || !isScriptName(e.Name)) continue;
    char found[FIL_PATH_BYTES + 1];
    uint32_t where = 0;
    if (!FILresolvePath(found, sizeof found, &where, e.Name, "Script", RESOLVE_USUAL)) continue;
    // Asked before loading, because afterwards every slot looks loaded. Without it the rebuild
    // would free scripts that were already in use.
    const bool wasLoaded = PageIndexScripts.FindLoaded(-1, e.Name) != 0;
    const int32_t slot = PageIndexScripts.Load(-1, e.Name);
    if (slot == 0) continue;
    uint32_t bytes = 0;
    const uint8_t* code = PageIndexScripts.Code(slot, &bytes);
    PAGEindexCode(e.Key, code, bytes);
    // Freed only after indexing, which still reads the slot's code.
    if (!wasLoaded) PageIndexScripts.FreeSlot(slot);
  }
}

}  // namespace

PageIndexScriptAccess PageIndexScripts = kEngineSlots;

void PAGEresetScriptAccess() { PageIndexScripts = kEngineSlots; }

void PAGEindexCode(int32_t key, const uint8_t* code, uint32_t codeBytes) {
  if (!code) return;
  const int32_t pageStart = SCRspecialToken(TOK_IPAGESTART);
  if (pageStart < 0) return;
  // A partial instruction at the end is left out.
  const uint32_t count = codeBytes / PAGE_INSTRUCTION_BYTES;
  for (uint32_t k = 0; k < count; ++k) {
    const uint8_t* ins = code + size_t(k) * PAGE_INSTRUCTION_BYTES;
    const uint32_t type = uint32_t(ins[2]) | (uint32_t(ins[3]) << 8);
    const int32_t args = static_cast<int8_t>(ins[1]);
    // Byte 1 is the signed argument count and bytes 2 and 3 the command type. The last test
    // refuses a command with fewer instructions before it than it has arguments, which would make
    // first wrap below zero.
    if ((type & 0x8000) || type != uint32_t(pageStart) || args < 1 || args > 2 || uint32_t(args) > k) continue;
    // The operands stand right before the command; their raw values count, literal or not.
    const uint32_t first = k - uint32_t(args);
    const uint8_t* op = code + size_t(first) * PAGE_INSTRUCTION_BYTES;
    // For a command at instruction 20 with two arguments, first is 18: the page comes from 18, the
    // flags from 19, and the stored offset is 144.
    const int32_t page = HOSTreadI32(op + 4);
    const int32_t flags = args == 2 ? HOSTreadI32(op + PAGE_INSTRUCTION_BYTES + 4) : 0;
    if (page < 0 || uint32_t(page) >= PAGE_COUNT) continue;
    // When a page is started in several places, the one indexed last stays.
    PageIndex.PageScriptKey[page] = key;
    PageIndex.PageStartPos[page] = static_cast<int32_t>(first * PAGE_INSTRUCTION_BYTES);
    PageIndex.PageFlags[page] = flags;
  }
}

int PAGEloadInfo() {
  char found[FIL_PATH_BYTES + 1];
  uint32_t where = 0;
  if (FILresolvePath(found, sizeof found, &where, "PageInfo", "ScrBin", RESOLVE_USUAL)) {
    uint32_t size = 0;
    uint8_t* data = FILreadFile(found, &size, 0, 0);
    // Only the exact size of 480008 bytes is taken, so the three table reads stay inside the
    // buffer. They begin at bytes 8, 160008 and 320008.
    if (data && size == PAGE_INFO_SIZE) {
      const uint8_t* p = data + 8;
      for (uint32_t i = 0; i < PAGE_COUNT; ++i) PageIndex.PageScriptKey[i] = HOSTreadI32(p + 4 * i);
      p += 4 * PAGE_COUNT;
      for (uint32_t i = 0; i < PAGE_COUNT; ++i) PageIndex.PageStartPos[i] = HOSTreadI32(p + 4 * i);
      p += 4 * PAGE_COUNT;
      for (uint32_t i = 0; i < PAGE_COUNT; ++i) PageIndex.PageFlags[i] = HOSTreadI32(p + 4 * i);
      FILfreeBuffer(data);
      return 1;
    }
    FILfreeBuffer(data);
  }
  rebuild();
  return 1;
}

const uint8_t* PAGEfindLocation(const uint8_t* codeStart, uint32_t codeBytes, int32_t page, int32_t* flagsOut) {
  if (flagsOut) *flagsOut = 0;
  if (!codeStart || page < 0 || uint32_t(page) >= PAGE_COUNT) return nullptr;
  // The flags are handed out before the offset is judged, so a page inside the index delivers them
  // even when null is returned.
  if (flagsOut) *flagsOut = PageIndex.PageFlags[page];
  const int32_t pos = PageIndex.PageStartPos[page];
  // The index file is not checked against the scripts: an offset off the code is refused.
  if (pos < 0 || uint32_t(pos) >= codeBytes || pos % PAGE_INSTRUCTION_BYTES != 0) return nullptr;
  return codeStart + pos;
}

void PAGEcmdPageInit() { PAGEloadInfo(); }

void PAGEcmdPageReset() {
  PageReadFlag = 0;
  PageWords.PrevPageWasRead = 1;
  PAGEresetTextPage(false);
  // The active bits go together with the modes, since PGEpageEnd looks at the active ones and
  // would otherwise still skip or wait in auto mode.
  Engine.EngineFlags &= ~(ENG_SKIP_MODE | ENG_AUTO_MODE | ENG_SKIP_ACTIVE | ENG_AUTO_ACTIVE);
}

void PAGErunPageInit(ArgCursor*) {
  // The guard stands in the run functions only, so a direct call of PAGEcmdPageInit or
  // PAGEcmdPageReset is not held back by a replay.
  if (SCRreplayGuard()) return;
  PAGEcmdPageInit();
}

void PAGErunPageReset(ArgCursor*) {
  if (SCRreplayGuard()) return;
  PAGEcmdPageReset();
}
