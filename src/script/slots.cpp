// Compiled script images ("GSX1") and the fixed and cached script slots.
#include "script/slots.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/bytes.h"
#include "host/codepage.h"
#include "platform/files/paths.h"
#include "platform/files/readers.h"
#include "platform/files/resolve.h"
#include "script/command_api.h"
#include "script/command_table.h"
#include "script/compiler.h"
#include "script/interpreter.h"

// Turns a script name into a slot that is ready to run, and finds labels in it. SCRload first
// looks for a copy already loaded; failing that, it frees a slot if it must, claims one, and fills
// it from a compiled image or from freshly compiled source. Both routes pass through
// SCRparseImage, which checks the whole image before it touches the slot. Positive slot numbers
// are fixed slots and negative ones cached, while ScriptSlotLru holds cached numbers without their
// sign, newest first, with 0 for an empty place. Label tables keep byte offsets into the code, but
// lookups answer instruction indexes.
ScriptSlotState ScriptSlots;

namespace {

constexpr int32_t kHashBuckets = 4096;


// Works on ASCII alone, whatever the locale, so bytes of double-byte characters pass through
// unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-insensitive over ASCII letters; the second byte of a double-byte character compares exactly.
int compareNoCase(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const char ca = a[i], cb = b[i];
    // The second byte of a pair can have the value of an ASCII letter. Folding it would make two
    // different characters equal, such as pairs ending in 0x41 and 0x61, so a shared lead byte
    // takes its second byte along unfolded. The test on n keeps that read inside the given length.
    if (HOSTisLeadByte(static_cast<uint8_t>(ca)) && ca == cb && i + 1 < n) {
      if (a[i + 1] != b[i + 1]) return 1;
      ++i;
      continue;
    }
    if (lower(ca) != lower(cb)) return 1;
    if (ca == 0) return 0;
  }
  return 0;
}
// Comparing the lengths first keeps a name from matching a longer one that merely begins with it.
bool equalNoCase(const char* a, const char* b) {
  const size_t la = std::strlen(a), lb = std::strlen(b);
  return la == lb && compareNoCase(a, b, la) == 0;
}

// Bytes of the identifier at text: letters, digits, "_" and double-byte pairs.
int32_t identLength(const char* text) {
  int32_t n = 0;
  for (;;) {
    const uint8_t c = static_cast<uint8_t>(text[n]);
    // A lead byte right before the NUL ends the identifier, because stepping two bytes there would
    // jump over the terminator and read on past the text.
    if (HOSTisLeadByte(c) && text[n + 1]) {
      n += 2;
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
      ++n;
    } else {
      return n;
    }
  }
}

// One byte of capacity is kept for the NUL, so capacity must be at least 1; longer text is cut
// without notice.
void copyName(char* out, size_t capacity, const char* text, size_t length) {
  if (length >= capacity) length = capacity - 1;
  std::memcpy(out, text, length);
  out[length] = 0;
}

// Last path component cut at its first ".".
void baseNameOf(char* out, size_t capacity, const char* name) {
  // "ev\day1.old.gks" gives "day1": the folder goes, and so does everything from the first dot.
  const char* b = SCRbaseName(name);
  const char* dot = std::strchr(b, '.');
  copyName(out, capacity, b, dot ? static_cast<size_t>(dot - b) : std::strlen(b));
}

// The name without its last extension (from the last "." after any separator).
void strippedName(char* out, size_t capacity, const char* name) {
  const char* dot = std::strrchr(name, '.');
  const char* sep = std::strrchr(name, '\\');
  // A dot inside a folder name is no extension: "v1.2\intro" stays whole, while "v1.2\intro.gks"
  // becomes "v1.2\intro".
  if (dot && sep && dot < sep) dot = nullptr;
  copyName(out, capacity, name, dot ? static_cast<size_t>(dot - name) : std::strlen(name));
}

bool inLru(int32_t n) {
  for (int32_t v : ScriptSlots.ScriptSlotLru)
    if (v == n) return true;
  return false;
}

// Closing the gap and putting 0 at the end keeps the empty places together at the tail.
// SCRfindLoaded relies on this when it stops at the first 0.
void lruRemove(int32_t n) {
  int32_t* lru = ScriptSlots.ScriptSlotLru;
  for (int32_t i = 0; i < SCRIPT_LRU_SIZE; ++i) {
    if (lru[i] != n) continue;
    for (int32_t j = i; j + 1 < SCRIPT_LRU_SIZE; ++j) lru[j] = lru[j + 1];
    lru[SCRIPT_LRU_SIZE - 1] = 0;
    return;
  }
}

// Taking n out first keeps it from being listed twice. The list has 64 places for cached numbers 1
// to 63, so the last place is free again by the time the shift overwrites it.
void lruFront(int32_t n) {
  lruRemove(n);
  int32_t* lru = ScriptSlots.ScriptSlotLru;
  for (int32_t j = SCRIPT_LRU_SIZE - 1; j > 0; --j) lru[j] = lru[j - 1];
  lru[0] = n;
}

// Takes the signed slot number as cells hold it, so a cached slot must be passed as a negative
// number. SCRslotToFree uses this to keep a script that is still running from being evicted.
bool usedByThread(int32_t slot) {
  if (const Cell* main = SCRcell(CELL_MAIN_SCRIPT); main && main->scriptSlot == slot) return true;
  for (int32_t i = 0; i < Interp.ThreadCount; ++i)
    if (const Cell* c = SCRcell(Interp.ThreadList[i]); c && c->scriptSlot == slot) return true;
  return false;
}

// The sum is made in 64 bits because it could wrap in 32: offset 0xFFFFFFF0 with size 0x20 would
// come out as 0x10 and seem to fit. The lower bound keeps sections, even empty ones, off the
// header.
bool sectionFits(uint32_t offset, uint32_t size, size_t fileSize) {
  return offset >= IMAGE_HEADER_SIZE && static_cast<uint64_t>(offset) + size <= fileSize;
}

// An offset of -1 stands for no text and is accepted. Any other must have a NUL after it within
// the pool, so that string functions given the text stop inside it.
bool poolTextValid(const std::vector<char>& pool, int32_t offset) {
  if (offset == -1) return true;
  if (offset < 0 || static_cast<size_t>(offset) >= pool.size()) return false;
  return std::memchr(pool.data() + offset, 0, pool.size() - static_cast<size_t>(offset)) != nullptr;
}

// An instruction takes 8 bytes, so a target must be a multiple of 8. The end of the code itself is
// allowed: with a codeSize of 80, 72 and 80 pass, but 76 and 88 do not.
bool codeTargetValid(int32_t target, uint32_t codeSize) {
  return target == -1 || (target >= 0 && target % 8 == 0 && static_cast<uint32_t>(target) <= codeSize);
}

void buildLabelHash(ScriptSlot& s) {
  s.labelHash.items.clear();
  s.labelHash.buckets.assign(kHashBuckets, -1);
  for (const ScriptLabel& l : s.labels) {
    const char* name = s.poolText(l.nameOffset);
    if (!name) continue;
    const int32_t len = identLength(name);
    const uint32_t h = SCRhashName(name, len);
    // Each item goes in at the head of its chain, so of two labels with the same spelling the
    // later one is met first. The items vector itself stays in label order, which the
    // case-insensitive pass of SCRfindLabel walks.
    s.labelHash.items.push_back(NameHashItem{s.labelHash.buckets[h], l.nameOffset, len, l.target});
    s.labelHash.buckets[h] = static_cast<int32_t>(s.labelHash.items.size() - 1);
  }
}

// Reads a compiled image through the file layer: resolved for "ScrBin", its time stamp readable.
int readImageFromFiles(const char* name, std::vector<uint8_t>& out) {
  char path[260];
  uint32_t where = 0;
  if (!FILresolvePath(path, sizeof path, &where, name, "ScrBin", SCRIPT_RESOLVE_FLAGS)) return 0;
  uint32_t size = 0;
  uint8_t* data = FILreadFile(path, &size, 0, 0);
  if (!data) return 0;
  uint64_t time = 0;
  const int ok = FILgetTime(&time, path);
  if (ok) out.assign(data, data + size);
  // The buffer is given back whether or not the time stamp could be read; out has its own copy by
  // then.
  FILfreeBuffer(data);
  return ok;
}

// Reads a script's source text through the file layer, for the kind "Script".
int readSourceFromFiles(const char* name, std::vector<uint8_t>& out) {
  char path[260];
  uint32_t where = 0;
  if (!FILresolvePath(path, sizeof path, &where, name, "Script", SCRIPT_RESOLVE_FLAGS)) return 0;
  uint32_t size = 0;
  uint8_t* data = FILreadFile(path, &size, 0, 0);
  if (!data) return 0;
  out.assign(data, data + size);
  FILfreeBuffer(data);
  return 1;
}

// Caches an image under "ScrBin" for the next start; a failed write is only reported.
void writeImage(const char* name, const std::vector<uint8_t>& image, bool empty) {
  char stripped[260];
  strippedName(stripped, sizeof stripped, name);
  // Only the extension changes and a folder in the name is kept: "ev\day1.gks" is cached as
  // "ScrBin\ev\day1.gkx".
  const std::string path = std::string("ScrBin\\") + stripped + ".gkx";
  // A script whose source was empty never takes the place of an image already there.
  if (empty && FILexists(path.c_str())) return;
  if (!FILmakeDirs(path.c_str()) || !FILwriteFile(path.c_str(), image.data(), static_cast<uint32_t>(image.size())))
    SCRdebugLog(0, 0, "compiled script \"%s\" cannot be written", path.c_str());
}

// Compiles the script's source into the slot. Errors go to the diagnostic log and the image
// is used as compiled; it is cached on disk only when the compile had no error.
int compileFromSource(ScriptSlot& slot, const char* name) {
  std::vector<uint8_t> source;
  const ScriptImageReader read = ScriptSlots.ReadSource ? ScriptSlots.ReadSource : readSourceFromFiles;
  if (!read(name, source)) return 0;
  std::vector<CompileError> errors;
  const std::vector<uint8_t> image = SCRcompileSource(reinterpret_cast<const char*>(source.data()), source.size(), &errors);
  for (const CompileError& e : errors)
    SCRdebugLog(0, 0, "script \"%s\" line %d does not compile: %s", name, e.line, SCRerrorLine(e).c_str());
  // Freshly compiled bytes go through the same checks as an image from disk, and the slot gets its
  // tables in one way only.
  if (!SCRparseImage(slot, image.data(), image.size())) return 0;
  // Must follow the parse, since slot.code tells writeImage whether the source was empty.
  if (errors.empty()) writeImage(name, image, slot.code.empty());
  return 1;
}

// Byte offset to instruction index, at 8 bytes an instruction: 48 gives 6. A negative target stays
// "none".
int32_t labelIndex(const ScriptSlot&, int32_t target) { return target < 0 ? -1 : target / 8; }

// From the end backwards, so each statement start finds its command one entry on. The rows
// and counts were checked by the parse.
void decodeSteps(ScriptSlot& slot) {
  const size_t n = slot.code.size();
  const int32_t endRow = SCRspecialToken(TOK_END);
  slot.steps.assign(n, ScriptSlot::Step{0, -1, 0, 0});
  const RunFunction* runs = SCRcommandRuns();
  for (size_t i = n; i-- > 0;) {
    const Instruction& ins = slot.code[i];
    ScriptSlot::Step& st = slot.steps[i];
    if (SCRisOperand(ins)) {
      // An operand copies the step after it and counts itself. For two operands and a command, the
      // command has operands 0, the second operand 1 and the first 2, all three with the command's
      // row. Operands at the very end of the code have no command to copy and keep row -1.
      if (i + 1 < n) st = slot.steps[i + 1];
      // A bare statement end holds -1, which has to count as 0 here: one operand before it makes
      // 1, not 0.
      st.operands = (st.operands < 0 ? 0 : st.operands) + 1;
      continue;
    }
    const int32_t row = SCRcommandIndex(ins);
    // The count includes the command's left operands, and the parse has already held that sum to
    // EVAL_STACK_SIZE.
    st = ScriptSlot::Step{row == endRow ? ScriptSlot::STEP_BARE_END : 0, static_cast<int16_t>(row),
                          static_cast<int16_t>(ins.argCount + CommandTable[row].leftArgs),
                          SCRinlineKind(runs[row])};
  }
}

}  // namespace

// Both readers go back to the file layer as well, so a caller with its own readers must install
// them again after a reset.
void ScriptSlotState::reset() {
  for (ScriptSlot& s : FixedScriptSlots) s.clear();
  for (ScriptSlot& s : CachedScriptSlots) s.clear();
  std::memset(ScriptSlotLru, 0, sizeof ScriptSlotLru);
  ReadImage = nullptr;
  ReadSource = nullptr;
}

// The pointer leads into the slot's own pool, so it must not be kept across a reload or a clear of
// the slot.
const char* ScriptSlot::poolText(int32_t offset) const {
  if (offset < 0 || static_cast<size_t>(offset) >= pool.size()) return nullptr;
  if (!std::memchr(pool.data() + offset, 0, pool.size() - static_cast<size_t>(offset))) return nullptr;
  return pool.data() + offset;
}

// Each byte is sign-extended before it is added, so 0x82 counts as -126, and the sum wraps at 32
// bits. Case matters. For "ab": 97 * 137 + 98 = 13387, and 13387 mod 4014 = 1345.
uint32_t SCRhashName(const char* name, int32_t length) {
  uint32_t h = 0;
  for (int32_t i = 0; i < length; ++i)
    h = h * 137u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(name[i])));
  return h % 4014u;
}

int SCRparseImage(ScriptSlot& slot, const uint8_t* data, size_t size, const char** fault) {
  const char* ignored = nullptr;
  // Bound to the caller's pointer or to a throwaway one, so a reason can be written without
  // testing fault each time.
  const char*& why = fault ? *fault : ignored;
  const auto refuse = [&why](const char* what) {
    why = what;
    return 0;
  };
  // The size is tested before the signature is compared, and it covers all header fields read
  // below.
  if (!data || size < IMAGE_HEADER_SIZE || std::memcmp(data, "GSX1", 4) != 0)
    return refuse("not a compiled script");
  // An image made for a different command table is refused here, which sends SCRload on to the
  // source: a changed table leads to a new compile.
  if (HOSTreadU32(data + 4) != SCRtableSignature(CommandTable, COMMAND_COUNT))
    return refuse("compiled for another command table");
  const uint32_t poolOff = HOSTreadU32(data + 8), poolSize = HOSTreadU32(data + 12);
  const uint32_t labelOff = HOSTreadU32(data + 16), labelSize = HOSTreadU32(data + 20);
  const uint32_t blockOff = HOSTreadU32(data + 24), blockSize = HOSTreadU32(data + 28);
  const uint32_t codeOff = HOSTreadU32(data + 32), codeSize = HOSTreadU32(data + 36);
  if (!sectionFits(poolOff, poolSize, size) || !sectionFits(labelOff, labelSize, size) ||
      !sectionFits(blockOff, blockSize, size) || !sectionFits(codeOff, codeSize, size))
    return refuse("a section lies outside the file");
  // The entry counts below come from dividing these sizes, so a partial entry at the end would
  // otherwise be dropped in silence.
  if (labelSize % 16 || blockSize % 8 || codeSize % 8)
    return refuse("a section is not a whole number of entries");

  // The tables are built in local vectors and moved into the slot at the end, so a refusal halfway
  // leaves the slot as it was.
  std::vector<char> pool(data + poolOff, data + poolOff + poolSize);
  std::vector<ScriptLabel> labels(labelSize / 16);
  for (size_t i = 0; i < labels.size(); ++i) {
    const uint8_t* p = data + labelOff + i * 16;
    labels[i] = ScriptLabel{HOSTreadU32(p), static_cast<int32_t>(HOSTreadU32(p + 4)), HOSTreadU32(p + 8), static_cast<int32_t>(HOSTreadU32(p + 12))};
    if (!poolTextValid(pool, labels[i].nameOffset) || !codeTargetValid(labels[i].target, codeSize))
      return refuse("a label is damaged");
  }
  std::vector<BlockEntry> blocks(blockSize / 8);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const uint8_t* p = data + blockOff + i * 8;
    blocks[i] = BlockEntry{static_cast<int16_t>(HOSTreadU16(p)), static_cast<int16_t>(HOSTreadU16(p + 2)),
                           static_cast<int32_t>(HOSTreadU32(p + 4))};
    if (!codeTargetValid(blocks[i].target, codeSize)) return refuse("a block entry is damaged");
  }
  std::vector<Instruction> code(codeSize / 8);
  for (size_t i = 0; i < code.size(); ++i) {
    const uint8_t* p = data + codeOff + i * 8;
    Instruction& ins = code[i];
    ins = Instruction{p[0], static_cast<int8_t>(p[1]), HOSTreadU16(p + 2), static_cast<int32_t>(HOSTreadU32(p + 4))};
    if (SCRisOperand(ins)) {
      // Only an operand flagged INS_POOL has a pool offset as its value; the values of others are
      // taken as they come.
      if ((ins.flags & INS_POOL) && !poolTextValid(pool, ins.value))
        return refuse("a text operand lies outside the text pool");
    } else {
      const int32_t index = SCRcommandIndex(ins);
      // decodeSteps later uses this index on CommandTable and the run functions without testing it
      // again.
      if (index < 0 || index >= COMMAND_COUNT) return refuse("a command not in the command table");
      if (ins.argCount < 0 || ins.argCount + CommandTable[index].leftArgs > EVAL_STACK_SIZE)
        return refuse("a statement with a bad operand count");
    }
  }
  // Nothing is refused from here on. The names are left alone, since SCRclaimSlot has already set
  // them.
  why = nullptr;
  slot.pool = std::move(pool);
  slot.labels = std::move(labels);
  slot.blocks = std::move(blocks);
  slot.code = std::move(code);
  slot.imageSize = static_cast<uint32_t>(size);
  buildLabelHash(slot);
  // Targets resolved for the previous code are dropped along with it: the same pool offset may now
  // hold another label.
  slot.jumpTargets.assign(slot.code.size(), ScriptSlot::JumpTarget{-1, -1});
  decodeSteps(slot);
  return 1;
}

// A positive slot asks about that slot alone. Any negative number asks about all cached slots,
// whatever its value, and the answer is the number of the one found. 0 finds nothing.
int32_t SCRfindLoaded(int32_t slot, const char* name) {
  if (!name) return 0;
  char stripped[260];
  strippedName(stripped, sizeof stripped, name);
  if (slot > 0) {
    const ScriptSlot* s = SCRslot(slot);
    return s && !s->isFree() && equalNoCase(s->baseName, stripped) ? slot : 0;
  }
  if (slot == 0) return 0;
  for (int32_t n : ScriptSlots.ScriptSlotLru) {
    // Empty places lie only at the tail, so the first 0 ends the search.
    if (n == 0) break;
    const ScriptSlot* s = SCRslot(-n);
    if (s && !s->isFree() && equalNoCase(s->baseName, stripped)) return -n;
  }
  return 0;
}

// Slot 0 means the first free cached slot, and the answer is 0 when none is free. Claiming a slot
// under the name it already has only marks it as the latest used.
int32_t SCRclaimSlot(int32_t slot, const char* name) {
  if (!name) return 0;
  if (slot == 0) {
    for (int32_t n = 1; n <= CACHED_SLOT_COUNT; ++n)
      if (ScriptSlots.CachedScriptSlots[n].isFree()) {
        slot = -n;
        break;
      }
    if (slot == 0) return 0;
  }
  ScriptSlot* s = SCRslot(slot);
  if (!s) return 0;
  char base[260];
  baseNameOf(base, sizeof base, name);
  // The same name in another case keeps the spelling it was first loaded under.
  if (s->isFree() || !equalNoCase(s->baseName, base)) {
    // From here the slot no longer counts as free, even though it has no code yet.
    copyName(s->baseName, sizeof s->baseName, base, std::strlen(base));
    copyName(s->fileName, sizeof s->fileName, name, std::strlen(name));
  }
  // Fixed slots are never evicted by age, so only cached ones enter the list.
  if (slot < 0) lruFront(-slot);
  return slot;
}

// For a fixed slot the answer is the slot itself when it holds another script. For cached ones it
// is 0 while any is free, and otherwise the one unused for longest. 0 also comes back when threads
// use every cached script; SCRclaimSlot then finds no free slot and the load fails.
int32_t SCRslotToFree(int32_t slot, const char* name) {
  if (slot > 0) {
    const ScriptSlot* s = SCRslot(slot);
    if (!s || s->isFree()) return 0;
    return SCRfindLoaded(slot, name) ? 0 : slot;
  }
  for (int32_t n = 1; n <= CACHED_SLOT_COUNT; ++n)
    if (ScriptSlots.CachedScriptSlots[n].isFree()) return 0;
  for (int32_t i = SCRIPT_LRU_SIZE - 1; i >= 0; --i) {
    const int32_t n = ScriptSlots.ScriptSlotLru[i];
    if (n == 0 || usedByThread(-n)) continue;
    return -n;
  }
  return 0;
}

// Clearing empties the name, which makes the slot free. A cached number must leave the list too,
// or it would keep a place with no script behind it.
int32_t SCRfreeSlot(int32_t slot) {
  ScriptSlot* s = SCRslot(slot);
  if (!s) return 0;
  s->clear();
  if (slot < 0 && inLru(-slot)) lruRemove(-slot);
  return slot;
}

int32_t SCRload(int32_t slot, const char* name) {
  if (!name || !name[0] || slot > FIXED_SLOT_COUNT) return 0;
  // Every slot number of 0 or below means "any cached slot"; -1 merely stands for that kind in the
  // two calls below.
  const int32_t where = slot > 0 ? slot : -1;
  // Claiming a script that is already loaded moves it to the front of the list, so scripts in use
  // are evicted last.
  if (const int32_t found = SCRfindLoaded(where, name)) return SCRclaimSlot(found, name);
  const int32_t victim = SCRslotToFree(where, name);
  if (victim) SCRfreeSlot(victim);
  // A freed slot is claimed again under its own number. Without a victim, a fixed request keeps
  // its number and a cached one passes 0 to get a free slot.
  const int32_t claimed = SCRclaimSlot(victim ? victim : (slot > 0 ? slot : 0), name);
  if (!claimed) return 0;
  std::vector<uint8_t> bytes;
  const ScriptImageReader read = ScriptSlots.ReadImage ? ScriptSlots.ReadImage : readImageFromFiles;
  // Without a valid compiled image the script is compiled from its source.
  const char* fault = nullptr;
  // A reader that finds nothing leaves fault null, while a refused image sets it; the message
  // below is chosen by that.
  if ((!read(name, bytes) || !SCRparseImage(*SCRslot(claimed), bytes.data(), bytes.size(), &fault)) &&
      !compileFromSource(*SCRslot(claimed), name)) {
    // A refused image only matters when there is no source to take its place.
    if (fault)
      SCRdebugLog(0, 0, "script \"%s\": compiled image refused (%s), and no source to compile", name, fault);
    else
      SCRdebugLog(0, 0, "script \"%s\" not found", name);
    // The claim has already named the slot. Left so, the next SCRfindLoaded would take it for a
    // loaded script without code. A script evicted to make room is not brought back.
    SCRfreeSlot(claimed);
    return 0;
  }
  return claimed;
}

int32_t SCRfindLabel(int32_t slot, const char* label, int report) {
  const ScriptSlot* s = SCRslot(slot);
  if (!s) {
    if (report) {
      SCRerrorBox("Label src_buf not found.\n");
      SCRdebugLog(0, 0, "label \"%s\" not found: no script in slot %d", label ? label : "", slot);
    }
    return -1;
  }
  if (!label) return s->labels.empty() ? 0 : labelIndex(*s, s->labels[0].target);
  // Only the leading identifier characters count, so text after them does not affect the match.
  const int32_t len = identLength(label);
  if (!s->labelHash.buckets.empty()) {
    // The exact spelling first, so a script that defines two spellings reaches each.
    const uint32_t h = SCRhashName(label, len);
    for (int32_t i = s->labelHash.buckets[h]; i >= 0; i = s->labelHash.items[static_cast<size_t>(i)].next) {
      const NameHashItem& it = s->labelHash.items[static_cast<size_t>(i)];
      const char* name = s->poolText(it.nameOffset);
      if (it.nameLength == len && name && std::memcmp(name, label, static_cast<size_t>(len)) == 0) {
        // An exact match without a target ends this pass but not the search: another spelling may
        // still have one.
        if (it.value < 0) break;
        return labelIndex(*s, it.value);
      }
    }
    // The hash depends on case, so another spelling usually lies in another bucket and every item
    // has to be tried. The first match in label order wins.
    for (const NameHashItem& it : s->labelHash.items) {
      const char* name = s->poolText(it.nameOffset);
      if (it.nameLength == len && name && compareNoCase(name, label, static_cast<size_t>(len)) == 0 && it.value >= 0)
        return labelIndex(*s, it.value);
    }
  }
  if (report) {
    SCRerrorBox("Label label not found.\n");
    SCRdebugLog(0, 0, "label \"%s\" not found in script \"%s\"", label, s->fileName);
  }
  return -1;
}

int32_t SCRresolveLabelOperand(int32_t slot, int32_t pc, const Instruction& operand, int report) {
  ScriptSlot* s = SCRslot(slot);
  // Only a literal's target is kept; an operand of another type is looked up anew on each run, as
  // its text may change.
  const bool literal = s && operand.type == OPND_STR && pc >= 0 && static_cast<size_t>(pc) < s->jumpTargets.size();
  char label[256] = {};
  SCRoperandString(operand, label, sizeof label);
  const int32_t found = SCRfindLabel(slot, label, report);
  // The operand's pool offset is stored with the result, and SCRkeptLabelOperand uses the result
  // only while the two still agree.
  if (literal && found >= 0) s->jumpTargets[static_cast<size_t>(pc)] = ScriptSlot::JumpTarget{operand.value, found};
  return found;
}

void SCRdropJumpTargets(int32_t slot) {
  if (ScriptSlot* s = SCRslot(slot)) s->jumpTargets.assign(s->code.size(), ScriptSlot::JumpTarget{-1, -1});
}

// The script stays loaded even when it lacks the label. outSlot is written only on success, so the
// caller's slot survives a failed search.
int32_t SCRfindExtLabel(int32_t* outSlot, int32_t slot, const char* file, const char* label, int report) {
  const int32_t loaded = SCRload(slot, file);
  if (!loaded) {
    if (report) SCRerrorBox("ExtLabel file not found.\n");
    return -1;
  }
  const int32_t pc = SCRfindLabel(loaded, label, report);
  if (pc >= 0 && outSlot) *outSlot = loaded;
  return pc;
}

// The result points into path itself, and a null path gives an empty text. A forward slash counts
// as an ordinary character.
const char* SCRbaseName(const char* path) {
  if (!path) return "";
  const char* b = std::strrchr(path, '\\');
  return b ? b + 1 : path;
}
