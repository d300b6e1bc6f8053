// Picture loading at once or through the background loader thread.
#include "platform/display/loader.h"

#include <chrono>
#include <cstring>

#include "host/diag.h"
#include "platform/display/picture.h"
#include "platform/files/paths.h"
#include "platform/files/readers.h"
#include "platform/files/resolve.h"

// Loads pictures into surface slots, either within the call or on a background thread. A queued
// request waits in LoadQueue until the thread decodes it into a record of its own, which then
// waits in Finished until the main thread moves it into the slot. Serial numbers per slot decide
// which of several competing loads may be shown. QueueLock guards both tables, while the pause,
// hold and stop values park or end the thread between two loads.
LoaderState Loader;
PictureFileServices PictureFiles{FILresolvePath, FILreadFile};
PictureKeyLookup DXGLpictureKeyHook = nullptr;

void DXGLresetPictureFiles() { PictureFiles = PictureFileServices{FILresolvePath, FILreadFile}; }

namespace {

constexpr uint32_t kGraphSearch = 0x1010100;  // archives, kind rows, alternative folders
constexpr int kSleepMs = 16;                  // one frame period

// strncpy writes no terminator when the name fills its limit, so the last byte is set by hand: a
// 300-character name keeps its first 259.
void copyName(char (&out)[LOAD_NAME_CAPACITY], const char* name) {
  std::strncpy(out, name ? name : "", LOAD_NAME_CAPACITY - 1);
  out[LOAD_NAME_CAPACITY - 1] = 0;
}

void noteLoad(int32_t slot, const char* resolved, int32_t width, int32_t height, uint32_t stored) {
  if (const uint32_t key = DXGLpictureKey(resolved)) {
    DXGLnoteSurfOp(slot, SurfOpRecord{{uint32_t(width) & 0xFFFF, uint32_t(height) & 0xFFFF, stored, COLORKEY_NONE, 0, 0}},
                   key);
  } else {
    DXGLclearSurfOpAtCount(slot);
  }
}

// One queued load, on the loader thread: decoded into a record of its own that only the
// main thread puts into the slot (DXGLhandOverLoads).
void loadQueued(int32_t slot, const char* name, uint32_t flags, FinishedLoad& done) {
  uint32_t size = 0;
  done.stored = DXGLstoredFlags(int32_t(slot), flags);
  uint8_t* data = DXGLreadPicture(name, done.resolved, size);
  int32_t width = 0, height = 0;
  bool png = false;
  Surface* s = nullptr;
  if (data && IMGpictureSize({data, size}, width, height, png)) s = DXGLnewSurface(width, height, done.stored);
  // No surface means the read failed, the size was refused or none could be made. Whether data
  // arrived picks the wording, since resolved can hold a path even after a failed read.
  if (!s) {
    DXGLreportPicture(name, data ? done.resolved : nullptr);
  } else {
    const int decoded = IMGdecodePicture(*s, {data, size}, png);
    if (!decoded) DXGLreportPicture(name, done.resolved);
    s->flags |= decoded ? SURF_LOADED : SURF_LOAD_FAILED;
  }
  FILfreeBuffer(data);
  done.record = s;
}

// Takes the slot's finished load out of the table of waiting ones; false when none waits.
bool takeFinished(int32_t slot, FinishedLoad& out) {
  if (slot < 0 || slot >= SURFACE_SLOTS) return false;
  std::lock_guard<std::mutex> lock(Loader.QueueLock);
  FinishedLoad& f = Loader.Finished[slot];
  if (!f.waiting) return false;
  // Ownership of the record moves to the caller; the entry is blanked so that no reset or newer
  // load releases it a second time.
  out = f;
  f = FinishedLoad{};
  --Loader.FinishedCount;
  return true;
}

// The signed difference of serials tells older from newer even after the counter wraps. With
// SyncSerial 5, a finished load of request 5 gives 0 and is released; request 6 gives 1 and goes
// on.
void handOver(int32_t slot) {
  FinishedLoad done;
  if (!takeFinished(slot, done)) return;
  // A synchronous load since the request was queued holds the slot.
  if (int32_t(done.serial - Loader.SyncSerial[slot]) <= 0) {
    DXGLdeleteSurface(done.record);
    return;
  }
  if (!done.record) {
    // No picture came: a picture on screen stays, marked failed so that a wait for the
    // load ends.
    if (Surface* kept = DXGLsurf(slot)) {
      kept->flags = (kept->flags & ~SURF_LOADED) | SURF_ASYNC | SURF_LOAD_FAILED;
    } else if (Surface* failed = DXGLnewSurface(0, 0, done.stored | SURF_LOAD_FAILED)) {
      DXGLpublishSurf(slot, failed);
    }
    return;
  }
  const int32_t width = done.record->width, height = done.record->height;
  // The load replaces whatever the slot's notes held.
  DXGLsetSurfOpCount(slot, 0);
  DXGLpublishSurf(slot, done.record);
  noteLoad(slot, done.resolved, width, height, done.stored);
}

void loaderMain() {
  LoaderState& L = Loader;
  while (!L.LoaderStop.load()) {
    int32_t expected = 1;
    // A park request is granted only here, between two loads, so DXGLpauseLoader may wait for a
    // whole load to finish. With no request the exchange changes nothing.
    L.LoaderPause.compare_exchange_strong(expected, 2);
    if (L.LoaderPause.load() == 2 || L.LoadQueuedCount.load() <= 0 || L.LoadBudget.load() <= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kSleepMs));
      continue;
    }
    int32_t slot = -1;
    char name[LOAD_NAME_CAPACITY];
    uint32_t flags = 0, serial = 0;
    {
      std::lock_guard<std::mutex> lock(L.QueueLock);
      for (int32_t i = 0; i < SURFACE_SLOTS; ++i) {
        if (!(L.LoadQueue[i].flags & SURF_ASYNC)) continue;
        slot = i;
        std::memcpy(name, L.LoadQueue[i].name, sizeof(name));
        flags = L.LoadQueue[i].flags;
        serial = L.LoadQueue[i].serial;
        break;
      }
    }
    // DXGLloadSurf counts calls, not slots: two requests for one slot raise the count by 2 but
    // leave one entry. The surplus is dropped here once the scan finds nothing pending.
    if (slot < 0) {
      L.LoadQueuedCount = 0;
      continue;
    }
    FinishedLoad done;
    done.serial = serial;
    loadQueued(slot, name, flags, done);
    done.waiting = true;
    {
      std::lock_guard<std::mutex> lock(L.QueueLock);
      // A request queued anew during the load stays pending.
      LoadRequest& r = L.LoadQueue[slot];
      if (r.serial == serial) {
        r.name[0] = 0;
        r.flags = 0;
      }
      FinishedLoad& f = L.Finished[slot];
      // An older load of the slot that is still waiting was never shown: it goes.
      if (f.waiting) DXGLdeleteSurface(f.record);
      else ++L.FinishedCount;
      f = done;
    }
    // Lowered only after the result is stored, so a load under way still counts as queued. Failed
    // loads use up budget too.
    --L.LoadQueuedCount;
    --L.LoadBudget;
  }
}

// The synchronous load; the caller has parked the loader.
int loadAtOnce(int32_t surface, const char* name, int32_t flags) {
  const int32_t slot = int32_t(uint32_t(surface) & SURF_SLOT_MASK);
  if (slot >= SURFACE_SLOTS) return 0;
  const uint32_t stored = DXGLstoredFlags(surface, uint32_t(flags));
  char resolved[LOAD_NAME_CAPACITY];
  uint32_t size = 0;
  // Reading and measuring come before the slot is touched, so a missing or unreadable file leaves
  // the present picture in place.
  uint8_t* data = DXGLreadPicture(name, resolved, size);
  if (!data) {
    DXGLreportPicture(name, nullptr);
    return 0;
  }
  int32_t width = 0, height = 0;
  bool png = false;
  if (!IMGpictureSize({data, size}, width, height, png)) {
    DXGLreportPicture(name, resolved);
    FILfreeBuffer(data);
    return 0;
  }
  DXGLsetSurfOpCount(slot, 0);
  // From here the slot holds this load: a queued load requested before it must not replace it.
  Loader.SyncSerial[slot] = Loader.LoadQueue[slot].serial;
  if (!DXGLcreateSurf(surface, width, height, flags)) {
    FILfreeBuffer(data);
    return 0;
  }
  DXGLsetSurfOpCount(slot, 0);
  Surface* s = DXGLsurf(slot);
  DXGLlockSurf(slot, 1);
  const int decoded = IMGdecodePicture(*s, {data, size}, png);
  FILfreeBuffer(data);
  if (!decoded) {
    DXGLreportPicture(name, resolved);
    return 0;
  }
  noteLoad(slot, resolved, width, height, stored);
  return 1;
}

}  // namespace

// The thread is ended before the lock is taken, because a join under QueueLock would hang if the
// loader were waiting for it. Request serials and SyncSerial return to 0 together, since handOver
// compares them.
void LoaderState::reset() {
  DXGLstopLoader();
  std::lock_guard<std::mutex> lock(QueueLock);
  for (LoadRequest& r : LoadQueue) r = LoadRequest{};
  for (FinishedLoad& f : Finished) {
    DXGLdeleteSurface(f.record);
    f = FinishedLoad{};
  }
  for (uint32_t& serial : SyncSerial) serial = 0;
  FinishedCount = 0;
  LoadQueuedCount = 0;
  LoadBudget = 0;
  LoaderPause = 0;
  LoaderHold = 0;
}

LoaderState::~LoaderState() { DXGLstopLoader(); }

// The loop reads the stop flag once per turn, so the join waits out a running load. Clearing both
// flags lets a thread started later run normally.
void DXGLstopLoader() {
  if (!Loader.LoaderThread.joinable()) return;
  Loader.LoaderStop = true;
  Loader.LoaderThread.join();
  Loader.LoaderStop = false;
  Loader.LoaderPause = 0;
}

void DXGLreportPicture(const char* name, const char* resolved) {
  if (!resolved)
    DIAGreportSjis("display", "picture \"%s\" not found", name ? name : "");
  else
    DIAGreportSjis("display", "picture \"%s\" (%s) does not decode", name ? name : "", resolved);
}

// A failed search and a failed read each use up an attempt. Callers must judge by the returned
// pointer, not by resolved.
uint8_t* DXGLreadPicture(const char* name, char (&resolved)[LOAD_NAME_CAPACITY], uint32_t& size) {
  resolved[0] = 0;
  size = 0;
  if (!name) return nullptr;
  for (int attempt = 0; attempt < 4; ++attempt) {
    uint32_t found = 0;
    if (!PictureFiles.resolve(resolved, LOAD_NAME_CAPACITY, &found, name, "Graph", kGraphSearch)) continue;
    resolved[LOAD_NAME_CAPACITY - 1] = 0;
    if (uint8_t* data = PictureFiles.read(resolved, &size, 0, 0)) return data;
  }
  return nullptr;
}

// Only a dot after the last separator starts an extension: "pic.tar.png" becomes "pic.tar", while
// a dot in a folder name stays.
void DXGLpictureBase(const char* resolved, char (&base)[LOAD_NAME_CAPACITY]) {
  copyName(base, resolved);
  char* dot = std::strrchr(base, '.');
  if (dot && !std::strchr(dot, '\\') && !std::strchr(dot, '/')) *dot = 0;
}

uint32_t DXGLpictureKey(const char* resolved) {
  if (!DXGLpictureKeyHook) return 0;
  char base[LOAD_NAME_CAPACITY];
  DXGLpictureBase(resolved, base);
  return static_cast<uint32_t>(DXGLpictureKeyHook(base));
}

// Only the loader thread turns 1 into 2, so without a thread the call must return at once or it
// would wait forever.
int DXGLpauseLoader(int pause) {
  if (pause) {
    if (!Loader.LoaderThread.joinable() || Loader.LoaderPause.load() == 2) return 1;
    Loader.LoaderPause = 1;
    while (Loader.LoaderPause.load() == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
  }
  if (Loader.LoaderHold.load() == 0) Loader.LoaderPause = 0;
  return 1;
}

int DXGLloadSurf(int32_t surface, const char* name, int32_t flags) {
  const int32_t slot = int32_t(uint32_t(surface) & SURF_SLOT_MASK);
  if (slot >= SURFACE_SLOTS) return 0;
  if (uint32_t(flags) & SURF_ASYNC) {
    {
      std::lock_guard<std::mutex> lock(Loader.QueueLock);
      // A slot has one entry: a new request replaces a pending one, and only the last name is
      // loaded.
      LoadRequest& r = Loader.LoadQueue[slot];
      copyName(r.name, name);
      r.flags = uint32_t(flags);
      ++r.serial;
    }
    ++Loader.LoadQueuedCount;
    if (!Loader.LoaderThread.joinable()) Loader.LoaderThread = std::thread(loaderMain);
    return 1;
  }
  DXGLpauseLoader(1);
  const int result = loadAtOnce(surface, name, flags);
  DXGLpauseLoader(0);
  return result;
}

void DXGLhandOverLoads() {
  for (int32_t slot = 0; slot < SURFACE_SLOTS && Loader.FinishedCount.load() > 0; ++slot) handOver(slot);
}

void DXGLdropFinishedLoad(int32_t slot) {
  if (Loader.FinishedCount.load() <= 0) return;
  FinishedLoad dropped;
  if (takeFinished(slot, dropped)) DXGLdeleteSurface(dropped.record);
}

// The hold is raised first so that a synchronous load during the borrowing, which ends with
// DXGLpauseLoader(0), leaves the loader parked.
Surface* DXGLborrowSurf(int32_t slot) {
  ++Loader.LoaderHold;
  DXGLpauseLoader(1);
  handOver(slot);
  return DXGLdetachSurf(slot);
}

void DXGLreturnSurf(int32_t slot, Surface* kept) {
  DXGLdeleteSurface(DXGLdetachSurf(slot));
  if (kept) Surfaces.SurfaceTable[slot].store(kept, std::memory_order_release);
  // The hold must drop before the resume call, which does nothing while a hold remains; with
  // nested borrowings only the last return resumes the loader.
  --Loader.LoaderHold;
  DXGLpauseLoader(0);
}
