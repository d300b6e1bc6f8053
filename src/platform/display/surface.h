// Surface table and surface records: the 1008 numbered 32-bit pixel buffers.
//
// Every kind keeps its pixels in one heap buffer of B,G,R,A bytes; the kinds differ in the
// fields and flags the record carries, which the callers test: a DIB surface has its buffer
// in bitmap and pixels, a DirectDraw surface in interface, with pixels set only while locked.
#pragma once
#include <atomic>
#include <cstdint>

#include "host/rect.h"
#include "platform/display/surface_log.h"
#include "render/kernels/colour_key.h"

enum : int32_t {
  SURF_SCRATCH = 0,
  SURF_WORK = 997,
  SURF_CURSOR = 998,
  SURF_CURSOR_UNDER = 999,
  SURF_PRIMARY = 1000,
  SURF_BACK = 1001,
  SURF_BACK_OTHER = 1002,
  SURF_BRIDGE = 1003,
  SURF_BACK_FIXED0 = 1004,
  SURF_BACK_FIXED1 = 1005,
  SURFACE_SLOTS = 1008,
};

enum : uint32_t {
  SURF_HEAP = 0x80000000u,
  SURF_DDRAW = 0x40000000u,
  SURF_DIB = 0x20000000u,
  SURF_LOAD_FAILED = 0x40000u,
  SURF_LOADED = 0x20000u,
  SURF_ASYNC = 0x10000u,
  SURF_VIDMEM = 0x4000u,
  SURF_SYSMEM = 0x800u,
  SURF_ARG_VIDMEM = 0x80000000u,
  SURF_ARG_SYSMEM = 0x40000000u,
  SURF_SLOT_MASK = 0x00FFFFFFu,
  PATTERN_OWNED = 0x80000000u,
};

// The largest surface made from a picture or a request, in pixels: keeps a bad header
// from asking for gigabytes.
inline constexpr int64_t kMaxSurfacePixels = int64_t(1) << 26;

struct PatternRect {
  int32_t x = 0, y = 0, width = 0, height = 0, hotX = 0, hotY = 0;
};
static_assert(sizeof(PatternRect) == 24);

struct Surface {
  uint8_t* interface = nullptr;  // DirectDraw kind: its buffer; null when none or backed up
  uint32_t flags = 0;
  char name[16] = {};
  int32_t width = 0;
  int32_t height = 0;
  int32_t allocWidth = 0;
  int32_t rows = 0;
  int32_t bitsPerPixel = 0;
  int32_t bytesPerPixel = 0;
  int32_t pitch = 0;
  int32_t size = 0;
  uint32_t colourKey = COLORKEY_NONE;
  uint32_t patternFlags = 0;
  PatternRect* patternTable = nullptr;
  uint8_t* pixels = nullptr;
  Rect lockRect{};
  uint8_t* bitmap = nullptr;  // DIB kind: its buffer
  uint8_t* backup = nullptr;  // the pixels set aside during a device reset
  int32_t patternCount = 0;   // entries of an owned table; 0 for a borrowed one
};

// The registered-surface position of a surface, or -1 (also while the log's hooks are unset).
int32_t DXGLsurfOpLogPosition(int32_t surface);
// The notes at a registered-surface position (0 to 79), as DXGLsurfOpLogPosition gives one.
SurfOpLogView DXGLsurfOpLog(int32_t index);

struct SurfaceState {
  // Written by the main thread only; the loader thread makes records outside the table.
  std::atomic<Surface*> SurfaceTable[SURFACE_SLOTS] = {};
  std::atomic<int32_t> LoadRecordingOff{0};
  // Frees every surface; the start-up state.
  void reset();
};
extern SurfaceState Surfaces;

inline Surface* DXGLsurf(int32_t slot) {
  if (slot < 0 || slot >= SURFACE_SLOTS) return nullptr;
  return Surfaces.SurfaceTable[slot].load(std::memory_order_acquire);
}
// The slot a surface number names: 1001/1002 follow BackBufferIndex, 1004/1005 are fixed.
int32_t DXGLaliasSurf(int32_t surface);

int DXGLallocSurf(int32_t slot);
int DXGLisSurfValid(int32_t slot);
int DXGLcreateSurf(int32_t surface, int32_t width, int32_t height, int32_t flags);
int DXGLfreeSurf(int32_t slot);
uint8_t* DXGLlockSurf(int32_t slot, int lock);
// A device context stands for the surface's pixel buffer; only DirectDraw surfaces have one.
int DXGLgetSurfDC(int32_t surface, void** outDC);
int DXGLreleaseSurfDC(int32_t surface, void* dc);
int DXGLbackupSurf(int32_t slot);
int DXGLrestoreSurf(int32_t slot);

// A record outside the table, of the kind the flags give, with its pixels zero-filled; null
// when the size is refused or memory is short. Kind bits as DXGLcreateSurf decides them.
Surface* DXGLnewSurface(int32_t width, int32_t height, uint32_t flags);
// Releases everything a record outside the table holds, then the record.
void DXGLdeleteSurface(Surface* s);
// The kind and memory bits DXGLcreateSurf stores for a slot argument and flags.
uint32_t DXGLstoredFlags(int32_t surface, uint32_t flags);
// Puts a finished record into a slot, releasing the one it held.
void DXGLpublishSurf(int32_t slot, Surface* s);
// Takes a slot's record out of the table without releasing it (borrowing a slot).
Surface* DXGLdetachSurf(int32_t slot);

// Page-state notes: add a record (with its file key) for a registered slot, or clear the one
// at the current count; the count set outright. All do nothing while LoadRecordingOff.
void DXGLnoteSurfOp(int32_t slot, const SurfOpRecord& record, uint32_t key);
void DXGLclearSurfOpAtCount(int32_t slot);
void DXGLsetSurfOpCount(int32_t slot, int32_t count);

// Loads a picture into the slot, at once or queued with SURF_ASYNC (the loader, loader.h).
int DXGLloadSurf(int32_t surface, const char* name, int32_t flags);
