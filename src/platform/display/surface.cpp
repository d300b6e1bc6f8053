// Surface table and surface records: creation, release, locking, backup and rebuild.
#include "platform/display/surface.h"

#include <cstdlib>
#include <cstring>

#include "platform/display/display.h"
#include "platform/display/loader.h"

// Keeps numbered pixel surfaces in a table of atomic pointers, where taking a record out of its
// slot also takes over its ownership. DXGLcreateSurf builds a surface in its slot; DXGLnewSurface
// builds one outside the table, and DXGLpublishSurf swaps it in. The kind bits in flags decide
// which field holds the buffer, so creation, locking, backup and release all go by them.
// DXGLbackupSurf sets pixels aside for DXGLrestoreSurf to bring back. Creation and release also
// write notes for registered slots, which LoadRecordingOff mutes.
SurfaceState Surfaces;
SurfOpLogHooks DXGLsurfOpLogHooks;

void SurfaceState::reset() {
  // The slot is emptied before its record is freed, so the table does not point at freed memory.
  for (int32_t i = 0; i < SURFACE_SLOTS; ++i) DXGLdeleteSurface(SurfaceTable[i].exchange(nullptr));
  LoadRecordingOff = 0;
}

namespace {

bool isHeap(const Surface& s) { return (s.flags & SURF_HEAP) != 0; }
bool isDib(const Surface& s) { return !isHeap(s) && (s.flags & SURF_DIB) != 0; }
// DirectDraw is the kind left when neither other bit is set, and the heap bit wins over the DIB
// bit. A record with flags 0 is therefore a DirectDraw one.
bool isDdraw(const Surface& s) { return !isHeap(s) && !isDib(s); }

uint8_t* buffer(const Surface& s) {
  if (isHeap(s)) return s.pixels;
  if (isDib(s)) return s.bitmap;
  return s.interface;
}

// The buffer is freed once through buffer(), although pixels may hold the same address as bitmap
// or interface. Flags must therefore still name the kind it was allocated for. A pattern table
// without PATTERN_OWNED is borrowed and merely forgotten.
void freeParts(Surface& s) {
  std::free(buffer(s));
  s.interface = s.bitmap = s.pixels = nullptr;
  if (s.patternFlags & PATTERN_OWNED) std::free(s.patternTable);
  s.patternTable = nullptr;
  s.patternFlags = 0;
  std::free(s.backup);
  s.backup = nullptr;
}

// Rows packed back to back, width x bytes per pixel each.
void copyRowsOut(const Surface& s, const uint8_t* src, uint8_t* packed) {
  const size_t row = size_t(s.width) * size_t(s.bytesPerPixel);
  for (int32_t y = 0; y < s.height; ++y) std::memcpy(packed + row * y, src + size_t(s.pitch) * y, row);
}

// The reverse of copyRowsOut: width and bytes per pixel must match those of the packing, but the
// pitch may differ.
void copyRowsIn(const Surface& s, const uint8_t* packed, uint8_t* dst) {
  const size_t row = size_t(s.width) * size_t(s.bytesPerPixel);
  for (int32_t y = 0; y < s.height; ++y) std::memcpy(dst + size_t(s.pitch) * y, packed + row * y, row);
}

// The registered position whose notes a change of the slot goes to, or -1.
int32_t logIndex(int32_t slot) { return Surfaces.LoadRecordingOff ? -1 : DXGLsurfOpLogPosition(slot); }

// Returns 0 for an empty or out-of-range slot and then leaves the notes alone. Otherwise the
// slot's notes start again from a blank first record.
int releaseSlot(int32_t slot) {
  Surface* s = DXGLdetachSurf(slot);
  if (!s) return 0;
  DXGLdeleteSurface(s);
  if (const int32_t index = logIndex(slot); index >= 0) {
    SurfOpLogView log = DXGLsurfOpLog(index);
    log.count = 0;
    log.records[0] = SurfOpRecord{{0, 0, 0, COLORKEY_NONE, 0, 0}};
    log.keys[0] = 0;
  }
  return 1;
}

// Creation without touching a queued load that waits for the slot: the rebuild after a
// device reset must not lose it.
int makeSurf(int32_t surface, int32_t width, int32_t height, int32_t flags) {
  // The flags are worked out before the mask, because the memory bits sit in the high bits of the
  // surface argument.
  const uint32_t stored = DXGLstoredFlags(surface, uint32_t(flags));
  const int32_t slot = int32_t(uint32_t(surface) & SURF_SLOT_MASK);
  // The old record goes first, so a failed creation leaves the slot empty. The slot must already
  // be in range, as the store below does not check it.
  releaseSlot(slot);
  Surface* s = DXGLnewSurface(width, height, stored);
  if (!s) return 0;
  // The release store pairs with the acquire load in DXGLsurf: a thread that sees the pointer also
  // sees the filled record.
  Surfaces.SurfaceTable[slot].store(s, std::memory_order_release);
  DXGLnoteSurfOp(slot, SurfOpRecord{{uint32_t(width) & 0xFFFF, uint32_t(height) & 0xFFFF, stored, COLORKEY_NONE, 0, 0}},
                 0);
  return 1;
}

}  // namespace

// With BackBufferIndex 1, 1001 gives 1002 and 1002 gives 1001; with 0 both stay. 1004 and 1005
// give 1001 and 1002 either way.
int32_t DXGLaliasSurf(int32_t surface) {
  switch (surface) {
    case SURF_BACK: return SURF_BACK + Display.BackBufferIndex;
    case SURF_BACK_OTHER: return SURF_BACK + (1 - Display.BackBufferIndex);
    case SURF_BACK_FIXED0: return SURF_BACK;
    case SURF_BACK_FIXED1: return SURF_BACK_OTHER;
    default: return surface;
  }
}

// The DirectDraw request bit is not stored: flags of SURF_DDRAW alone become 0, while flags of 0
// become SURF_DIB. The SURF_ARG bits share values with kind bits but are tested in the surface
// argument, not in flags.
uint32_t DXGLstoredFlags(int32_t surface, uint32_t flags) {
  if (flags & SURF_DDRAW) flags &= ~SURF_DDRAW;
  else if (!(flags & (SURF_HEAP | SURF_DIB))) flags |= SURF_DIB;
  if (uint32_t(surface) & SURF_ARG_VIDMEM) flags |= SURF_VIDMEM;
  if (uint32_t(surface) & SURF_ARG_SYSMEM) flags |= SURF_SYSMEM;
  return flags;
}

Surface* DXGLnewSurface(int32_t width, int32_t height, uint32_t flags) {
  // Each side is checked as well as the product, since a height of 0 would let any width through.
  // At 2^26 pixels the size is 2^28 bytes, which still fits in 32 bits.
  if (width < 0 || height < 0 || width > kMaxSurfacePixels || height > kMaxSurfacePixels ||
      int64_t(width) * height > kMaxSurfacePixels)
    return nullptr;
  auto* s = static_cast<Surface*>(std::calloc(1, sizeof(Surface)));
  if (!s) return nullptr;
  // The record comes from calloc because DXGLdeleteSurface uses free; the placement new then sets
  // the member defaults.
  new (s) Surface{};
  s->flags = flags;
  s->width = width;
  s->height = height;
  s->pitch = ((width * 4 + 3) / 4) * 4;
  s->allocWidth = s->pitch / 4;
  s->size = s->pitch * height;
  // A width of 0 gives a pitch of 0, which must not be divided by.
  s->rows = s->pitch ? s->size / s->pitch : height;
  s->bitsPerPixel = 32;
  s->bytesPerPixel = 4;
  s->colourKey = COLORKEY_NONE;
  // One byte at least, so that an empty surface still holds a buffer and counts as made.
  auto* mem = static_cast<uint8_t*>(std::calloc(size_t(s->size) + 1, 1));
  if (!mem) {
    std::free(s);
    return nullptr;
  }
  if (isHeap(*s)) s->pixels = mem;
  else if (isDib(*s)) s->pixels = s->bitmap = mem;
  else s->interface = mem;
  return s;
}

void DXGLdeleteSurface(Surface* s) {
  if (!s) return;
  freeParts(*s);
  std::free(s);
}

// Takes ownership of s in either case: a slot out of range frees it. A null s just empties the
// slot.
void DXGLpublishSurf(int32_t slot, Surface* s) {
  if (slot < 0 || slot >= SURFACE_SLOTS) {
    DXGLdeleteSurface(s);
    return;
  }
  DXGLdeleteSurface(Surfaces.SurfaceTable[slot].exchange(s, std::memory_order_acq_rel));
}

Surface* DXGLdetachSurf(int32_t slot) {
  if (slot < 0 || slot >= SURFACE_SLOTS) return nullptr;
  return Surfaces.SurfaceTable[slot].exchange(nullptr, std::memory_order_acq_rel);
}

// Leaves a zeroed record with no buffer, so DXGLisSurfValid still answers 0 for the slot.
int DXGLallocSurf(int32_t slot) {
  if (slot < 0 || slot >= SURFACE_SLOTS) return 0;
  DXGLfreeSurf(slot);
  auto* s = static_cast<Surface*>(std::calloc(1, sizeof(Surface)));
  if (!s) return 0;
  Surfaces.SurfaceTable[slot].store(s, std::memory_order_release);
  return 1;
}

int DXGLisSurfValid(int32_t slot) {
  const Surface* s = DXGLsurf(slot);
  if (!s) return 0;
  if (isHeap(*s)) return s->pixels != nullptr;
  if (isDib(*s)) return s->pixels != nullptr && s->bitmap != nullptr;
  return s->interface != nullptr;
}

// The mask leaves no negative number, so the upper bound is the one check needed.
int DXGLcreateSurf(int32_t surface, int32_t width, int32_t height, int32_t flags) {
  const int32_t slot = int32_t(uint32_t(surface) & SURF_SLOT_MASK);
  if (slot >= SURFACE_SLOTS) return 0;
  DXGLdropFinishedLoad(slot);
  return makeSurf(surface, width, height, flags);
}

int DXGLfreeSurf(int32_t slot) {
  DXGLdropFinishedLoad(slot);
  return releaseSlot(slot);
}

// Heap and DIB surfaces return their pixels whatever lock says. DirectDraw locks are not counted:
// a second lock gives the same pointer, and one unlock ends them all.
uint8_t* DXGLlockSurf(int32_t slot, int lock) {
  Surface* s = DXGLsurf(slot);
  if (!s) return nullptr;
  if (!isDdraw(*s)) return s->pixels;
  if (lock) {
    if (slot == SURF_PRIMARY) DXGLrefreshPrimary();
    if (s->pixels) return s->pixels;
    if (!s->interface) return nullptr;
    s->pixels = s->interface;
    s->lockRect = Rect{};
    return s->pixels;
  }
  s->pixels = nullptr;
  s->lockRect = Rect{};
  return nullptr;
}

int DXGLgetSurfDC(int32_t surface, void** outDC) {
  const int32_t slot = DXGLaliasSurf(surface);
  Surface* s = DXGLsurf(slot);
  if (!s || !isDdraw(*s) || !s->interface) return 0;
  // Any lock ends before the buffer is handed out as the device context, so pixels is null from
  // here on.
  DXGLlockSurf(slot, 0);
  if (outDC) *outDC = s->interface;
  return 1;
}

int DXGLreleaseSurfDC(int32_t surface, void*) {
  const Surface* s = DXGLsurf(DXGLaliasSurf(surface));
  return s && isDdraw(*s) && s->interface ? 1 : 0;
}

// A heap surface keeps its buffer and needs no copy. The other kinds give theirs up, so a second
// backup finds the surface invalid and returns 0.
int DXGLbackupSurf(int32_t slot) {
  if (!DXGLisSurfValid(slot)) return 0;
  Surface* s = DXGLsurf(slot);
  if (isHeap(*s)) return 1;
  const size_t bytes = size_t(s->width) * size_t(s->height) * size_t(s->bytesPerPixel);
  if (isDib(*s)) {
    // The copy is allocated before anything is freed, so a shortage of memory leaves the DIB
    // surface intact. The extra byte keeps an empty surface's request above zero.
    auto* copy = static_cast<uint8_t*>(std::calloc(bytes + 1, 1));
    if (!copy) return 0;
    copyRowsOut(*s, s->pixels, copy);
    std::free(s->bitmap);
    s->bitmap = s->pixels = nullptr;
    std::free(s->backup);
    s->backup = copy;
    return 1;
  }
  std::free(s->backup);
  s->backup = nullptr;
  auto* copy = static_cast<uint8_t*>(std::calloc(bytes + 1, 1));
  if (!copy) return 0;
  const uint8_t* px = DXGLlockSurf(slot, 1);
  if (px) copyRowsOut(*s, px, copy);
  // Unlocking clears pixels, which would otherwise point into the buffer freed next.
  DXGLlockSurf(slot, 0);
  std::free(s->interface);
  s->interface = nullptr;
  s->backup = copy;
  return 1;
}

int DXGLrestoreSurf(int32_t slot) {
  Surface* s = DXGLsurf(slot);
  if (!s) return 0;
  if (isHeap(*s)) return 1;
  if (!s->backup) return 0;
  if (uint8_t* live = buffer(*s)) {
    // The surface kept its buffer (or was made anew with the same size): only the pixels come back.
    copyRowsIn(*s, s->backup, live);
    std::free(s->backup);
    s->backup = nullptr;
    return 1;
  }
  // A shallow copy that takes over the backup and the pattern table. makeSurf frees the record
  // behind s, so s must not be used after that call.
  Surface kept = *s;
  // The new record must not release what the kept one still owns.
  s->backup = nullptr;
  s->patternTable = nullptr;
  s->patternFlags = 0;
  s->pixels = s->bitmap = s->interface = nullptr;
  // With recording off, the release and creation inside makeSurf leave the slot's notes as they
  // are; the former value is put back afterwards.
  const int32_t saveOff = Surfaces.LoadRecordingOff.exchange(1);
  const int made = makeSurf(slot, kept.width, kept.height,
                            int32_t(isDdraw(kept) ? (kept.flags | SURF_DDRAW) : kept.flags));
  Surfaces.LoadRecordingOff = saveOff;
  Surface* fresh = DXGLsurf(slot);
  if (!made || !fresh) {
    // Keep the copy aside, so that a later restore can try again.
    auto* again = static_cast<Surface*>(std::calloc(1, sizeof(Surface)));
    if (!again) {
      freeParts(kept);
      return 0;
    }
    *again = kept;
    again->pixels = again->bitmap = again->interface = nullptr;
    Surfaces.SurfaceTable[slot].store(again, std::memory_order_release);
    return 0;
  }
  uint8_t* px = isDdraw(*fresh) ? fresh->interface : fresh->pixels;
  copyRowsIn(*fresh, kept.backup, px);
  std::free(kept.backup);
  // Ownership of the pattern table passes to the new record together with its flags, so it is
  // freed once.
  fresh->patternFlags = kept.patternFlags;
  fresh->patternTable = kept.patternTable;
  fresh->patternCount = kept.patternCount;
  fresh->colourKey = kept.colourKey;
  std::memcpy(fresh->name, kept.name, sizeof(fresh->name));
  return 1;
}

int32_t DXGLsurfOpLogPosition(int32_t surface) {
  const SurfOpLogHooks& log = DXGLsurfOpLogHooks;
  return log.position && log.at ? log.position(surface) : -1;
}

// Calls the hook unchecked, so the index must be one that DXGLsurfOpLogPosition gave and that is
// not -1.
SurfOpLogView DXGLsurfOpLog(int32_t index) { return DXGLsurfOpLogHooks.at(index); }

void DXGLnoteSurfOp(int32_t slot, const SurfOpRecord& record, uint32_t key) {
  const int32_t index = logIndex(slot);
  if (index < 0) return;
  SurfOpLogView log = DXGLsurfOpLog(index);
  // A full log drops further notes and keeps the earlier ones.
  if (log.count < 0 || log.count >= SURF_OP_RECORDS) return;
  log.records[log.count] = record;
  log.keys[log.count] = key;
  ++log.count;
}

// Blanks the record that the next note would fill and leaves the count where it is.
void DXGLclearSurfOpAtCount(int32_t slot) {
  const int32_t index = logIndex(slot);
  if (index < 0) return;
  SurfOpLogView log = DXGLsurfOpLog(index);
  if (log.count < 0 || log.count >= SURF_OP_RECORDS) return;
  log.records[log.count] = SurfOpRecord{};
  log.keys[log.count] = 0;
}

// The count is stored unchecked; one outside 0 to SURF_OP_RECORDS - 1 makes the two functions
// above do nothing.
void DXGLsetSurfOpCount(int32_t slot, int32_t count) {
  if (const int32_t index = logIndex(slot); index >= 0) DXGLsurfOpLog(index).count = count;
}
