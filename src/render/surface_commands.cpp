// Surface commands. Surface 1001 names the back buffer being drawn in the fills and copies;
// every command but SMode has the replay guard.
#include "render/surface_commands.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "host/codepage.h"
#include "script/register_file.h"
#include "platform/display/blend_load.h"
#include "platform/display/copy.h"
#include "platform/display/loader.h"
#include "platform/display/pattern.h"
#include "platform/display/surface.h"
#include "platform/files/paths.h"
#include "platform/files/resolve.h"
#include "script/command_api.h"
#include "script/math.h"

// Turns script operands into calls on the DXGL surface layer and keeps the picture-name table in
// step with them. A run function reads its operands over defaults held in locals; where there is a
// replay guard it is tested after that read, so a replayed command still uses its operands up. The
// load commands record file names in SurfaceNames, SChk compares a file against them, and making
// or freeing a surface clears its row.
SurfaceNameState SurfaceNames;

namespace {

constexpr int32_t kNameSize = 260;
constexpr uint32_t kResolveAll = 0x1010100;
// The bits that say what a surface's buffer is and where its load stands: a script's mode
// bits never change them.
constexpr uint32_t kKeptFlags = SURF_HEAP | SURF_DDRAW | SURF_DIB | SURF_ASYNC | SURF_LOADED | SURF_LOAD_FAILED;

bool waitingForLoader(const Surface* s) {
  // A failed load counts as finished, and a surface without SURF_ASYNC has nothing to wait for.
  return (s->flags & SURF_ASYNC) && !(s->flags & (SURF_LOADED | SURF_LOAD_FAILED));
}

// The name part a blended load writes: the surface's log count less one when registered.
int32_t blendPart(int32_t surface) {
  // A log count of 3 gives part 2 and a count of 0 gives part 0; from 8 upwards the part stays at
  // 7, so further blends overwrite the last name.
  const int32_t index = DXGLsurfOpLogPosition(surface);
  if (index < 0) return 0;
  const int32_t count = DXGLsurfOpLog(index).count;
  return std::clamp(count - 1, 0, SURFACE_NAME_PARTS - 1);
}

// Both names found to the same file in the same place, by the resolver pictures load
// through. How the resolver got there (a kind row, an alternative folder) does not matter.
bool sameResolvedPicture(const char* a, const char* b) {
  // Two equal paths still differ when one was found in an archive and the other was not.
  constexpr uint32_t kWhere = RESOLVE_ARCHIVE | RESOLVE_SCRAMBLED;
  char ra[kNameSize] = {}, rb[kNameSize] = {};
  uint32_t wa = 0, wb = 0;
  // A name that cannot be resolved matches nothing, not even itself.
  if (!PictureFiles.resolve(ra, kNameSize, &wa, a, "Graph", kResolveAll)) return false;
  if (!PictureFiles.resolve(rb, kNameSize, &wb, b, "Graph", kResolveAll)) return false;
  return (wa & kWhere) == (wb & kWhere) && strcasecmp(ra, rb) == 0;
}

}  // namespace

void SURsetName(int32_t surface, int32_t part, const char* path) {
  // Callers pass the script's number unchecked; a surface above 999 simply has no row.
  if (surface < 0 || surface >= SURFACE_NAME_ENTRIES || part < 0 || part >= SURFACE_NAME_PARTS || !path) return;
  char* out = SurfaceNames.SurfaceNameTable[surface][part];
  const char* name = FILfindName(path);
  // Cut to the part's room on a character boundary: never half a double-byte character.
  size_t n = 0;
  // The limit is 15 bytes: with 14 taken, a double-byte character would make 16, so the name ends
  // at 14.
  while (name[n]) {
    const size_t step = HOSTisLeadByte(uint8_t(name[n])) && name[n + 1] ? 2 : 1;
    if (n + step > size_t(SURFACE_NAME_PART_SIZE - 1)) break;
    n += step;
  }
  // Clearing the whole part first supplies the terminator and leaves no tail of a longer earlier
  // name.
  std::memset(out, 0, SURFACE_NAME_PART_SIZE);
  std::memcpy(out, name, n);
}

void SURclearNames(int32_t surface) {
  if (surface < 0 || surface >= SURFACE_NAME_ENTRIES) return;
  std::memset(SurfaceNames.SurfaceNameTable[surface], 0, sizeof SurfaceNames.SurfaceNameTable[surface]);
}

void SURcmdInit(ArgCursor*) {
  if (SCRreplayGuard()) return;
  // The loop ends at 993, so surfaces 994 to 999 outlive SInit, while SErase without an operand
  // goes on to 999.
  for (int32_t s = 0; s <= 993; ++s) DXGLfreeSurf(s);
  SurfaceNames.reset();
}

void SURcmdChk(ArgCursor* cursor) {
  int32_t reg = -1, surface = -1;
  char file[kNameSize] = {};
  SCRreadArgs(cursor, reg, surface);
  // Has to be asked before the next read, which uses the operand up.
  const bool haveFile = SCRargsLeft(cursor) > 0;
  SCRreadArgs(cursor, SCRtext(file));
  SCRnormalizePath(file);
  if (SCRreplayGuard() || reg < 0) return;
  const Surface* s = DXGLsurf(surface);
  // A load that failed also answers 1 here; only a load still under way holds the answer at 0.
  int32_t result = s && !waitingForLoader(s) ? 1 : 0;
  // The only name kept for a surface is its LoadPic name: the file must find the same picture.
  if (result && haveFile && file[0]) {
    // An empty row gives 0 for any file name, as after SMake.
    const char* kept = surface < SURFACE_NAME_ENTRIES ? SurfaceNames.SurfaceNameTable[surface][0] : "";
    result = kept[0] && sameResolvedPicture(file, kept) ? 1 : 0;
  }
  REGset(reg, result);
}

void SURcmdMake(ArgCursor* cursor) {
  int32_t surface = -1, width = 0, height = 0, mode = 0;
  SCRreadArgs(cursor, surface, width, height, mode);
  if (SCRreplayGuard()) return;
  // Modes 1 and 2 both mean system memory; any other non-zero mode is passed on as raw surface
  // flags.
  const int32_t flags = mode == 0 ? 0 : (mode == 1 || mode == 2) ? int32_t(SURF_SYSMEM) : mode;
  DXGLcreateSurf(surface, width, height, flags);
  SURclearNames(surface);
}

void SURcmdLoadPic(ArgCursor* cursor) {
  int32_t surface = -1, flags = 0;
  char file[kNameSize] = {};
  SCRreadArgs(cursor, surface, SCRtext(file), flags);
  SCRnormalizePath(file);
  if (SCRreplayGuard()) return;
  DXGLloadSurf(surface, file, flags);
  // Recorded without looking at the load's outcome, since an asynchronous load may still be
  // pending.
  SURsetName(surface, 0, file);
}

void SURcmdAsyncCtrl(ArgCursor* cursor) {
  int32_t op = 0, a = -1, b = -1;
  SCRreadArgs(cursor, op, a, b);
  SCRskipRest(cursor);
  if (SCRreplayGuard()) return;
  if (op == 1) {
    // A negative or omitted count sets the budget to everything queued at this moment.
    Loader.LoadBudget = a < 0 ? Loader.LoadQueuedCount.load() : a;
  } else if (op == 2) {
    if (a < 0 || a >= REG_COUNT) return;
    const Surface* s = b >= 0 && b < 1000 ? DXGLsurf(b) : nullptr;
    // Unlike SChk, this gives 0 for a surface that was not loaded asynchronously.
    const bool done = s && (s->flags & SURF_ASYNC) && (s->flags & (SURF_LOADED | SURF_LOAD_FAILED));
    REGset(a, done ? 1 : 0);
  }
}

void SURcmdSize(ArgCursor* cursor) {
  int32_t surface = -1, widthReg = -1, heightReg = -1;
  SCRreadArgs(cursor, surface, widthReg, heightReg);
  if (SCRreplayGuard()) return;
  const Surface* s = DXGLsurf(surface);
  // A negative register number skips that result; a missing surface reports size 0.
  if (widthReg >= 0) REGset(widthReg, s ? s->width : 0);
  if (heightReg >= 0) REGset(heightReg, s ? s->height : 0);
}

void SURcmdLoadPicAdd(ArgCursor* cursor) {
  int32_t surface = -1, x = 0, y = 0, flags = 0;
  char file[kNameSize] = {};
  // The skipped operand is a colour key the load does not use.
  SCRreadArgs(cursor, surface, x, y, SCRtext(file), SCRskip, flags);
  SCRnormalizePath(file);
  if (SCRreplayGuard()) return;
  DXGLloadSurfAdd(surface, x, y, file, flags);
  // The part is worked out after the load, from the log count the load leaves behind.
  SURsetName(surface, blendPart(surface), file);
}

void SURcmdLoadPicAddA(ArgCursor* cursor) {
  int32_t colour = -1, alpha = -1, x = 0, y = 0, n = 0;
  char file[kNameSize] = {}, mask[kNameSize] = {};
  SCRreadArgs(cursor, colour, alpha, x, y, SCRtext(file), SCRtext(mask), n);
  SCRnormalizePath(file);
  SCRnormalizePath(mask);
  if (SCRreplayGuard()) return;
  DXGLloadSurfMask(colour, alpha, x, y, file, mask, n);
  // Each surface has its own log, so picture and mask names can land in different parts.
  SURsetName(colour, blendPart(colour), file);
  SURsetName(alpha, blendPart(alpha), mask);
}

void SURcmdMode(ArgCursor* cursor) {
  int32_t surface = -1, value = 0, op = 1;
  SCRreadArgs(cursor, surface, value, op);
  Surface* s = DXGLsurf(surface);
  // Also leaves before op -1, so for a missing surface the register keeps its old value.
  if (!s) return;
  const uint32_t bits = uint32_t(value) & ~kKeptFlags;
  // With flags 6 and bits 3, op 0 leaves 4, op 2 leaves 5 and the default leaves 7. For op -1,
  // value is not a mask but the number of the register that receives the flags.
  switch (op) {
    case 0: s->flags &= ~bits; break;
    case 2: s->flags ^= bits; break;
    case -1: REGset(value, int32_t(s->flags)); break;
    default: s->flags |= bits; break;
  }
}

void SURcmdErase(ArgCursor* cursor) {
  int32_t surface = -1;
  SCRreadArgs(cursor, surface);
  if (SCRreplayGuard()) return;
  if (surface < 0) {
    for (int32_t s = 0; s < SURFACE_NAME_ENTRIES; ++s) DXGLfreeSurf(s);
    SurfaceNames.reset();
    return;
  }
  DXGLfreeSurf(surface);
  SURclearNames(surface);
}

void SURcmdFillR(ArgCursor* cursor) {
  int32_t surface = -1, left = 0, top = 0, width = 0, height = 0, colour = 0;
  SCRreadArgs(cursor, surface, left, top, width, height, colour);
  if (SCRreplayGuard()) return;
  const Surface* s = DXGLsurf(DXGLaliasSurf(surface));
  if (!s) return;
  // Sums are made in 64 bits so that a huge left plus width cannot overflow before the clamp. A
  // negative width or height reaches to the surface's far edge: left 600 on a 640-wide surface
  // gives 40.
  const int64_t x = left, y = top;
  const int64_t w = width < 0 ? s->width - x : width;
  const int64_t h = height < 0 ? s->height - y : height;
  // The fill itself does not clip: the rectangle is cut to the surface here.
  const Rect r{int32_t(std::clamp<int64_t>(x, 0, s->width)), int32_t(std::clamp<int64_t>(y, 0, s->height)),
               int32_t(std::clamp<int64_t>(x + w, 0, s->width)), int32_t(std::clamp<int64_t>(y + h, 0, s->height))};
  if (r.right <= r.left || r.bottom <= r.top) return;
  DXGLfillRect(surface, &r, uint32_t(colour));
}

void SURcmdCopy(ArgCursor* cursor) {
  int32_t dst = -1, src = -1;
  SCRreadArgs(cursor, dst, src);
  if (SCRreplayGuard()) return;
  const Surface* d = DXGLsurf(DXGLaliasSurf(dst));
  const Surface* s = DXGLsurf(DXGLaliasSurf(src));
  if (!d || !s) return;
  // Only the common top-left area is copied, unscaled: 800x600 into 640x480 moves 640x480.
  const Rect r{0, 0, std::min(s->width, d->width), std::min(s->height, d->height)};
  DXGLcopySurf(src, r, dst, r, COLORKEY_NONE);
}

void SURcmdCopyR(ArgCursor* cursor) {
  int32_t dst = -1, x = 0, y = 0, src = -1, sx = 0, sy = 0, w = 0, h = 0;
  SCRreadArgs(cursor, dst, x, y, src, sx, sy, w, h);
  if (SCRreplayGuard()) return;
  // Adding as unsigned makes an overflowing sum wrap instead of being undefined.
  auto plus = [](int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); };
  const Rect sr{sx, sy, plus(sx, w), plus(sy, h)};
  const Rect dr{x, y, plus(x, w), plus(y, h)};
  DXGLcopyRect(src, sr, dst, dr, COLORKEY_NONE);
}
