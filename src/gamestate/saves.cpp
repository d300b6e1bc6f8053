// Slot saves, the deferred load, the snapshot ring with its file, and thumbnails.
#include "gamestate/saves.h"

#include <cstring>
#include <ctime>
#include <vector>

#include "gamestate/global_data.h"
#include "gamestate/page_restore.h"
#include "host/bytes.h"
#include "host/codepage.h"
#include "host/diag.h"
#include "platform/display/display.h"
#include "platform/files/paths.h"
#include "platform/files/readers.h"
#include "platform/files/scrambler.h"
#include "render/cell_commands.h"
#include "render/compositor.h"
#include "script/command_api.h"
#include "script/engine_flags.h"
#include "script/interpreter.h"
#include "script/frame_state.h"
#include "script/slots.h"
#include "sound/movie.h"

// Writes the page state to slot files, keeps recent states in an in-memory ring with a file of its
// own, and brings them back. A script load only posts a request in Engine.TriggerFlags;
// SAVrunPendingLoad carries it out later, from the ring or from a slot file. Both file kinds are
// summed, then scrambled, then written, and reading tests size, scrambling, magic and checksum
// before it copies anything out. RingCount, RingPos and RingPushedFlag in Saves link the pushes,
// the loads and the script commands that steer them.
SavesState Saves;

void SavesState::reset() {
  Ring.reset();
  *this = SavesState{};
}

namespace {

constexpr int32_t kThumbPictureReg = 1502;
constexpr int32_t kThumbSurface = 309;

SaveTime now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  SaveTime s{};
  s.year = static_cast<uint16_t>(tm.tm_year + 1900);
  // tm counts months from 0 and years from 1900, so January 2024 arrives as 0 and 124. The added 1
  // also keeps a real time away from month 0, which marks a slot without a valid save.
  s.month = static_cast<uint16_t>(tm.tm_mon + 1);
  s.weekday = static_cast<uint16_t>(tm.tm_wday);
  s.day = static_cast<uint16_t>(tm.tm_mday);
  s.hour = static_cast<uint16_t>(tm.tm_hour);
  s.minute = static_cast<uint16_t>(tm.tm_min);
  s.second = static_cast<uint16_t>(tm.tm_sec);
  return s;
}

// Save numbers name their time by the low byte; only the ring form may be negative.
SaveTime& slotTime(int32_t slot) { return Saves.SlotTimes[static_cast<uint32_t>(slot) & 0xFFu]; }

// The sign is tested first because a negative number such as -1 has the ring bit set as well.
bool isRing(int32_t slot) { return slot >= 0 && (slot & SAVE_RING_BIT); }

// The ring is allocated on first use and stays until reset(), so a session without ring saves does
// not pay for its states.
PageState* ringEntries() {
  if (!Saves.Ring) Saves.Ring = std::make_unique<PageState[]>(RING_ENTRIES);
  return Saves.Ring.get();
}

// The ring entry of a ring save number, or -1.
int32_t ringIndex(int32_t slot) {
  // The low 16 bits count back from the newest entry: with RingCount 5, number 0 gives index 4,
  // number 4 gives index 0, and number 5 gives -1 and is refused.
  const int32_t index = Saves.RingCount - 1 - (slot & 0xFFFF);
  return index >= 0 && index < Saves.RingCount && Saves.RingCount <= int32_t(RING_ENTRIES) ? index : -1;
}

// Only the counters go; the states stay in memory but can no longer be reached through ringIndex.
// The cleared flag lets the next push through.
void emptyRing() { Saves.RingCount = Saves.RingPos = Saves.RingPushedFlag = 0; }

uint32_t sumWords(const uint8_t* p, size_t words) {
  uint32_t sum = 0;
  for (size_t i = 0; i < words; ++i) sum += HOSTreadU32(p + 4 * i);
  return sum;
}

// Fills six registers in a row, without the weekday. The month lands in reg + 1, which is why
// SAVrunFileChk reports a missing save by a 0 there.
void timeIntoRegisters(int32_t reg, const SaveTime& t) {
  const int32_t v[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
  for (int32_t i = 0; i < 6; ++i) REGset(reg + i, v[i]);
}

std::string shownPath(const char* path) { return HOSTsjisToUtf8(path); }

// Nothing is loaded here: the texts wait in Saves and the number waits in the request word. The
// whole word is assigned, so requests already in it are replaced. A negative slot posts only
// TRIGGER_EVENT, without a load.
void postLoad(int32_t slot, const char* file, const char* label) {
  PAGEcopyText(Saves.LoadCallFile, sizeof Saves.LoadCallFile, file);
  PAGEcopyText(Saves.LoadCallLabel, sizeof Saves.LoadCallLabel, label);
  // The request word holds a save number in its low 24 bits; higher bits would be requests.
  Engine.TriggerFlags = slot >= 0 ? (static_cast<uint32_t>(slot) & 0xFFFFFFu) | TRIGGER_LOAD_PENDING : TRIGGER_EVENT;
}

// The saved state of a slot or ring entry, for reading without loading.
bool savedState(int32_t slot, std::unique_ptr<PageState>& held, const PageState** out) {
  // A ring state is lent straight from the ring and held stays empty. A slot state lives in held,
  // so the caller must keep held alive as long as it uses *out.
  if (isRing(slot)) {
    const int32_t index = ringIndex(slot);
    if (index < 0) return false;
    *out = &ringEntries()[index];
    return true;
  }
  held = std::make_unique<PageState>();
  SaveTime t{};
  if (!SAVreadSlot(slot, held.get(), &t)) return false;
  *out = held.get();
  return true;
}

}  // namespace

int32_t SAVringPushedFlag() { return Saves.RingPushedFlag; }
void SAVsetRingPushedFlag(int32_t value) { Saves.RingPushedFlag = value; }

// This has to equal the sum SAVcheckSlotImage takes over the state bytes in the file, so it runs
// over the raw memory of the state in the same way.
uint32_t SAVpageChecksum(const PageState& state) {
  return sumWords(reinterpret_cast<const uint8_t*>(&state), PAGE_STATE_SIZE / 4);
}

// The image buffer must have room for SLOT_FILE_SIZE bytes, not just the payload, because
// scrambling works in place and lengthens it.
int SAVbuildSlotImage(uint8_t* image, const PageState& state, const SaveTime& time) {
  std::memset(image, 0, SLOT_FILE_SIZE);
  std::memcpy(image + SLOT_OFF_STATE, &state, PAGE_STATE_SIZE);
  HOSTwriteU32(image, SAVpageChecksum(state));
  // The weekday is not stored, so a time read back from a file has weekday 0.
  const uint16_t fields[6] = {time.year, time.month, time.day, time.hour, time.minute, time.second};
  for (int i = 0; i < 6; ++i) HOSTwriteU16(image + SLOT_OFF_TIME + 2 * i, fields[i]);
  std::memcpy(image + SLOT_OFF_MAGIC, SaveNames.Kinds[SAV_KIND_SLOT].Magic, SAV_MAGIC_BYTES);
  SCMderiveTrailerKey(0);
  uint32_t length = SLOT_PAYLOAD;
  return SCMscramble(image, &length) && length == SLOT_FILE_SIZE ? 1 : 0;
}

// The image is unscrambled in place, so the caller's buffer is changed even when the save is
// refused. state and time may each be null, and neither is written before all tests have passed.
int SAVcheckSlotImage(uint8_t* image, uint32_t size, PageState* state, SaveTime* time, const char* shownName) {
  const char* name = shownName ? shownName : "";
  if (!image || size != SLOT_FILE_SIZE) {
    DIAGreport("save", "slot save \"%s\" refused: %u bytes, not %u", name, size, SLOT_FILE_SIZE);
    return 0;
  }
  uint32_t length = SLOT_FILE_SIZE;
  if (!SCMunscramble(image, &length) || length != SLOT_PAYLOAD) {
    DIAGreport("save", "slot save \"%s\" refused: it does not unscramble", name);
    return 0;
  }
  if (std::memcmp(image + SLOT_OFF_MAGIC, SaveNames.Kinds[SAV_KIND_SLOT].Magic, SAV_MAGIC_BYTES) != 0) {
    DIAGreport("save", "slot save \"%s\" refused: another magic", name);
    return 0;
  }
  if (sumWords(image + SLOT_OFF_STATE, PAGE_STATE_SIZE / 4) != HOSTreadU32(image)) {
    DIAGreport("save", "slot save \"%s\" refused: its checksum does not match", name);
    return 0;
  }
  if (time) {
    *time = SaveTime{};
    uint16_t* f[6] = {&time->year, &time->month, &time->day, &time->hour, &time->minute, &time->second};
    for (int i = 0; i < 6; ++i) *f[i] = static_cast<uint16_t>(HOSTreadU16(image + SLOT_OFF_TIME + 2 * i));
  }
  if (state) std::memcpy(static_cast<void*>(state), image + SLOT_OFF_STATE, PAGE_STATE_SIZE);
  return 1;
}

// With a null state the file is still read and checked in full, but only its time is handed out;
// SAVrunFileChk uses it so.
int SAVreadSlot(int32_t slot, PageState* state, SaveTime* time) {
  if (slot < 0) return 0;
  char path[SAV_PATH_BYTES];
  SAVbuildPath(path, nullptr, slot, 0);
  uint32_t size = 0;
  uint8_t* data = FILreadFile(path, &size, 0, 0);
  if (!data) return 0;
  const int ok = SAVcheckSlotImage(data, size, state, time, shownPath(path).c_str());
  FILfreeBuffer(data);
  return ok;
}

int SAVwriteSlot(int32_t slot) {
  if (slot < 0) {
    DIAGreport("save", "ISave to slot %d refused: no such slot", slot);
    return 0;
  }
  char path[SAV_PATH_BYTES];
  SAVbuildPath(path, nullptr, slot, 1);
  std::vector<uint8_t> image(SLOT_FILE_SIZE);
  const SaveTime t = now();
  // The image is finished in memory before the file is touched, so a failure here leaves an
  // existing save as it was.
  if (!SAVbuildSlotImage(image.data(), PageBlock, t)) {
    DIAGreportSjis("save", "slot save \"%s\" cannot be scrambled; nothing written", path);
    return 0;
  }
  if (!FILwriteFile(path, image.data(), SLOT_FILE_SIZE)) {
    DIAGreportSjis("save", "slot save \"%s\" cannot be written; the old file stays", path);
    return 0;
  }
  // The time is noted only after the write has succeeded, so a failed save does not change what is
  // known of the old file.
  slotTime(slot) = t;
  return 1;
}

int SAVrefreshThumbnail() {
  if (!PageWords.PageSnapshotTaken) return 0;
  // With thumbnails turned off this still counts as success, and PageBlock.thumbnail keeps the
  // bytes it had.
  if (REGget(REG_THUMB_ENABLE) == 0) return 1;
  // Unless a script draws the thumbnail's picture itself, the cells of groups 1 and 2 show
  // for it on surface 309.
  const bool ownPicture = REGget(kThumbPictureReg) == 0;
  if (ownPicture) {
    CELshowGroup(1, 3, 1, 0);
    PageWords.ThumbSource = kThumbSurface;
    Compositor.OverlayMerge = 0;
  }
  Display.BackBufferIndex = 0;
  // Cells are collected after CELshowGroup, so that the groups just shown are in the picture, and
  // MakeThumbnail runs only once layer, overlays and cursors are drawn.
  DRWcollectCells();
  DRWsortCells();
  if (MOVpollEvents() != 0) Frame.FullRedrawRequest = 1;
  const uint32_t whole = DRWdrawLayer() ? 0x80000000u : 0u;
  const int overlays = DRWdrawOverlays(whole);
  DRWdrawCursors(whole | (overlays ? 1u : 0u));
  DRWclearChanged();
  if (PageHooks.MakeThumbnail) PageHooks.MakeThumbnail(kThumbSurface, PageBlock.thumbnail);
  // ownPicture was read once before drawing, so the groups are hidden again exactly when they were
  // shown above.
  if (ownPicture) {
    CELshowGroup(1, 3, 0, 0);
    PageWords.ThumbSource = SURF_BACK;
  }
  return 1;
}

// Copies PageBlock into the ring and returns its index, or -1 when refused. Any nonzero
// RingPushedFlag refuses: 1 after a push, so the same page is not stored twice, and -1 after a
// ring load, so the state just loaded is not pushed again.
int SAVpushSnapshot() {
  if (Saves.RingPushedFlag != 0) return -1;
  PageState* ring = ringEntries();
  if (Saves.RingPos < 0 || Saves.RingPos > int32_t(RING_ENTRIES)) Saves.RingPos = 0;
  // A full ring drops its oldest state: states and times both move down by one, which keeps them
  // matched by index, and the last entry becomes free. The ranges overlap, hence memmove.
  if (Saves.RingPos >= int32_t(RING_ENTRIES)) {
    std::memmove(static_cast<void*>(ring), ring + 1, sizeof(PageState) * (RING_ENTRIES - 1));
    std::memmove(Saves.RingTimes, Saves.RingTimes + 1, sizeof(SaveTime) * (RING_ENTRIES - 1));
    --Saves.RingPos;
  }
  const int32_t at = Saves.RingPos;
  Saves.RingTimes[at] = now();
  ring[at] = PageBlock;
  // A push cuts off everything newer. With RingCount 5, loading index 2 sets RingPos to 3; the
  // next push fills index 3 and leaves RingCount at 4, so the old entry 4 is gone.
  Saves.RingPos = Saves.RingCount = at + 1;
  Saves.RingPushedFlag = 1;
  return at;
}

int SAVrunPendingLoad() {
  // The pending bit is cleared before the load is tried, so a refused load is not attempted again.
  Engine.TriggerFlags &= ~static_cast<uint32_t>(TRIGGER_LOAD_PENDING);
  const int32_t request = static_cast<int32_t>(Engine.TriggerFlags & 0xFFFFFFu);
  if (request & SAVE_RING_BIT) {
    const int32_t index = ringIndex(request);
    if (index < 0) {
      DIAGreport("save", "load of ring entry %d refused: the ring holds %d", request & 0xFFFF, Saves.RingCount);
      return 0;
    }
    if (!PAGErestoreState(ringEntries()[index], "the snapshot ring")) return 0;
    // Play goes on right behind the loaded entry, so the next push overwrites the one after it.
    // The newer entries still count until then and can be loaded.
    Saves.RingPos = index + 1;
    Saves.RingPushedFlag = -1;
    return 1;
  }
  auto state = std::make_unique<PageState>();
  SaveTime t{};
  if (!SAVreadSlot(request, state.get(), &t)) {
    // Month 0 marks the slot as having no valid save.
    slotTime(request).month = 0;
    DIAGreport("save", "load of slot %d refused: no valid save", request);
    return 0;
  }
  slotTime(request) = t;
  char path[SAV_PATH_BYTES];
  SAVbuildPath(path, nullptr, request, 0);
  if (!PAGErestoreState(*state, shownPath(path).c_str())) return 0;
  // A slot load leaves the ring's line of play, so its entries are dropped, but only after the
  // restore has succeeded; a refused load keeps them.
  emptyRing();
  return 1;
}

int SAVloadRingFile() {
  char path[SAV_PATH_BYTES];
  uint8_t magic[SAV_MAGIC_BYTES];
  SAVbuildPath(path, magic, SAV_NUMBER_EXTRA, 0);
  uint32_t size = 0;
  uint8_t* data = FILreadFile(path, &size, 0, 0);
  if (!data) {
    emptyRing();
    return 0;
  }
  // Read once: whatever it holds, the file goes.
  FILdeleteFile(path);
  const std::string shown = shownPath(path);
  uint32_t length = size;
  // Each refusal below falls through with ok still false, so the buffer is freed in one place and
  // the ring ends up empty rather than half filled.
  bool ok = false;
  if (size != RING_FILE_SIZE) {
    DIAGreport("save", "ring file \"%s\" refused: %u bytes, not %u", shown.c_str(), size, RING_FILE_SIZE);
  } else if (!SCMunscramble(data, &length) || length != RING_PAYLOAD) {
    DIAGreport("save", "ring file \"%s\" refused: it does not unscramble", shown.c_str());
  } else if (std::memcmp(data + RING_OFF_MAGIC, magic, SAV_MAGIC_BYTES) != 0) {
    DIAGreport("save", "ring file \"%s\" refused: another magic", shown.c_str());
  } else if (sumWords(data + RING_OFF_STATES, (RING_PAYLOAD - RING_OFF_STATES) / 4) != HOSTreadU32(data)) {
    DIAGreport("save", "ring file \"%s\" refused: its checksum does not match", shown.c_str());
  } else {
    const int32_t count = HOSTreadI32(data + RING_OFF_COUNT);
    const int32_t pos = HOSTreadI32(data + RING_OFF_POS);
    const int32_t pushed = HOSTreadI32(data + RING_OFF_PUSHED);
    // Both numbers later serve as indices into the ring, so they are checked before anything is
    // taken over. pos equal to count is the usual state after a push.
    if (count < 0 || count > int32_t(RING_ENTRIES) || pos < 0 || pos > count) {
      DIAGreport("save", "ring file \"%s\" refused: %d entries at %d", shown.c_str(), count, pos);
    } else {
      // The file has a fixed size and holds all RING_ENTRIES states, used or not; count tells how
      // many of them are valid.
      std::memcpy(static_cast<void*>(ringEntries()), data + RING_OFF_STATES, size_t(RING_ENTRIES) * PAGE_STATE_SIZE);
      std::memcpy(Saves.RingTimes, data + RING_OFF_TIMES, sizeof Saves.RingTimes);
      Saves.RingCount = count;
      Saves.RingPos = pos;
      Saves.RingPushedFlag = pushed;
      ok = true;
    }
  }
  FILfreeBuffer(data);
  if (!ok) emptyRing();
  return ok ? 1 : 0;
}

int SAVwriteRingFile() {
  // Without a name of its own the extra kind would write "00." into the game folder.
  if (!SaveNames.Kinds[SAV_KIND_EXTRA].Name[0] || Saves.RingCount <= 0 || !Saves.Ring) return 0;
  char path[SAV_PATH_BYTES];
  uint8_t magic[SAV_MAGIC_BYTES];
  SAVbuildPath(path, magic, SAV_NUMBER_EXTRA, 1);
  std::vector<uint8_t> image(RING_FILE_SIZE);
  uint8_t* p = image.data();
  std::memcpy(p + RING_OFF_MAGIC, magic, SAV_MAGIC_BYTES);
  std::memcpy(p + RING_OFF_STATES, Saves.Ring.get(), size_t(RING_ENTRIES) * PAGE_STATE_SIZE);
  std::memcpy(p + RING_OFF_TIMES, Saves.RingTimes, sizeof Saves.RingTimes);
  HOSTwriteU32(p + RING_OFF_COUNT, Saves.RingCount);
  HOSTwriteU32(p + RING_OFF_POS, Saves.RingPos);
  HOSTwriteU32(p + RING_OFF_PUSHED, Saves.RingPushedFlag);
  // The sum is taken once the fields are in place and before scrambling, because SAVloadRingFile
  // compares it after unscrambling.
  HOSTwriteU32(p, sumWords(p + RING_OFF_STATES, (RING_PAYLOAD - RING_OFF_STATES) / 4));
  SCMderiveTrailerKey(0);
  uint32_t length = RING_PAYLOAD;
  if (!SCMscramble(p, &length) || length != RING_FILE_SIZE || !FILwriteFile(path, p, RING_FILE_SIZE)) {
    DIAGreportSjis("save", "ring file \"%s\" cannot be written", path);
    return 0;
  }
  return 1;
}

// ---- script commands ----

void SAVrunSave(ArgCursor* cursor) {
  int32_t slot = 0;
  SCRreadArgs(cursor, slot);
  if (SCRreplayGuard()) return;
  // For a ring save only the ring bit counts; the low bits are ignored and the state goes to
  // RingPos.
  if (isRing(slot)) SAVpushSnapshot();
  else SAVwriteSlot(slot);
}

void SAVrunLoad(ArgCursor* cursor) {
  int32_t slot = 0;
  SCRreadArgs(cursor, slot);
  if (SCRreplayGuard()) return;
  postLoad(slot, "", "");
}

void SAVrunLoadCall(ArgCursor* cursor) {
  int32_t slot = 0;
  char file[260] = {}, label[256] = {};
  SCRreadArgs(cursor, slot, SCRtext(file), SCRtext(label));
  if (SCRreplayGuard()) return;
  // Without a file name the current script's name is used. It is copied now because the load runs
  // later, when another script may be current.
  postLoad(slot, file[0] ? file : Interp.CurScriptName, label);
}

void SAVrunLoadReg(ArgCursor* cursor) {
  int32_t destination = 0, slot = -1, source = 0, count = 0;
  SCRreadArgs(cursor, destination, slot, source, count);
  if (SCRreplayGuard() || slot < 0) return;
  std::unique_ptr<PageState> held;
  const PageState* s = nullptr;
  if (!savedState(slot, held, &s)) return;
  // Only the saved registers 0..1999 are there to read.
  if (count > 0 && source >= 0 && source < PAGE_SAVED_REGISTERS) {
    // The count is cut at the end of the saved registers: source 1990 with count 50 copies 10.
    if (count > PAGE_SAVED_REGISTERS - source) count = PAGE_SAVED_REGISTERS - source;
    for (int32_t i = 0; i < count; ++i) REGset(destination + i, s->registers[source + i]);
  }
  // The preview is handed over even when no registers were copied, so a count of 0 fetches the
  // thumbnail alone.
  if (PageHooks.Preview.restore) PageHooks.Preview.restore(s->thumbnail);
}

void SAVrunFileChk(ArgCursor* cursor) {
  int32_t slot = 0, reg = -1;
  SCRreadArgs(cursor, slot, reg);
  if (SCRreplayGuard()) return;
  if (isRing(slot)) {
    const int32_t index = ringIndex(slot);
    // Only the month register is cleared; the other five keep their old values, so a script has to
    // test reg + 1 first.
    if (index < 0) REGset(reg + 1, 0);
    else timeIntoRegisters(reg, Saves.RingTimes[index]);
    return;
  }
  SaveTime t{};
  if (slot < 0 || !SAVreadSlot(slot, nullptr, &t)) {
    REGset(reg + 1, 0);
    if (slot >= 0) slotTime(slot).month = 0;
    return;
  }
  timeIntoRegisters(reg, t);
  slotTime(slot) = t;
}

// Copies live registers into the page state already held in PageBlock, so that a later save
// carries values changed since that state was taken.
void SAVrunChgSaveReg(ArgCursor* cursor) {
  int32_t reg = 0, count = 0;
  SCRreadArgs(cursor, reg, count);
  if (SCRreplayGuard()) return;
  // The 64-bit counter keeps reg + count from overflowing. Registers outside the saved range are
  // skipped one by one, and a negative count does nothing.
  for (int64_t r = reg; r < int64_t(reg) + count; ++r)
    if (r >= 0 && r < PAGE_SAVED_REGISTERS) PageBlock.registers[r] = REGget(static_cast<int32_t>(r));
}

void SAVrunQSaveCtrl(ArgCursor* cursor) {
  int32_t op = -1, value = 0;
  char file[260] = {}, label[256] = {};
  SCRreadArgs(cursor, op);
  // The operation decides what follows it: two texts for 128, one number for the others. It
  // therefore has to be read on its own first.
  if (op == 128) SCRreadArgs(cursor, SCRtext(file), SCRtext(label));
  else SCRreadArgs(cursor, value);
  SCRskipRest(cursor);
  if (SCRreplayGuard()) return;
  switch (op) {
    case 0: emptyRing(); break;
    case 1: SAVloadRingFile(); break;
    case 16: if (value >= 0) REGset(value, Saves.RingCount); break;
    case 17:
      // The count can only shrink: with RingCount 5, value 3 gives 3, value 8 leaves 5 and a
      // negative value gives 0.
      Saves.RingCount = value < 0 ? 0 : (value < Saves.RingCount ? value : Saves.RingCount);
      // RingPos must not pass RingCount; SAVloadRingFile refuses a file where it does.
      if (Saves.RingPos > Saves.RingCount) Saves.RingPos = Saves.RingCount;
      break;
    case 32: REGset(value, Saves.RingPos); break;
    case 33:
      // Unlike operation 17, a value that is too large is ignored here, not cut down.
      if (value < 0) Saves.RingPos = 0;
      else if (value <= Saves.RingCount) Saves.RingPos = value;
      break;
    case 48: REGset(value, Saves.RingPushedFlag); break;
    // Setting 0 allows the next push; any other value blocks it.
    case 49: Saves.RingPushedFlag = value; break;
    case 128: {
      // The 4 bytes held back leave room for the ".gks" that may be appended below.
      PAGEcopyText(PageWords.HookFile, sizeof PageWords.HookFile - 4, file);
      const char* base = SCRbaseName(PageWords.HookFile);
      // Only the base name is searched for a dot, so one in a folder name does not count: "start"
      // becomes "start.gks", while "start.txt" stays.
      if (PageWords.HookFile[0] && !std::strchr(base, '.')) std::strcat(PageWords.HookFile, ".gks");
      PAGEcopyText(PageWords.HookLabel, sizeof PageWords.HookLabel, label);
      break;
    }
    case 144: REGset(value, PageWords.PageHookWord); break;
    case 145: PageWords.PageHookWord = value; break;
    default: break;
  }
}
