// Picture loading at once or through the background loader thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/display/surface.h"

enum : int32_t { LOAD_NAME_CAPACITY = 260 };

struct LoadRequest {
  char name[LOAD_NAME_CAPACITY] = {};
  uint32_t flags = 0;   // pending while it holds SURF_ASYNC
  uint32_t serial = 0;  // changes with every queueing, so a load clears only its own request
};

// The file services pictures are found and read through; tests put in-memory ones in.
struct PictureFileServices {
  int (*resolve)(char* out, uint32_t capacity, uint32_t* outFlags, const char* name, const char* kind,
                 uint32_t flags);
  uint8_t* (*read)(const char* name, uint32_t* outSize, uint32_t offset, uint32_t length);
};
extern PictureFileServices PictureFiles;
// Puts the file layer's own services back.
void DXGLresetPictureFiles();

// A queued load the loader thread has finished: the main thread hands it over to the slot,
// so that no record the compositor may be drawing is released behind its back.
struct FinishedLoad {
  Surface* record = nullptr;  // null when no picture came (not found, unreadable, refused size)
  bool waiting = false;
  uint32_t serial = 0;  // the request's
  uint32_t stored = 0;  // the kind and memory bits of the request
  char resolved[LOAD_NAME_CAPACITY] = {};
};

struct LoaderState {
  LoadRequest LoadQueue[SURFACE_SLOTS];
  FinishedLoad Finished[SURFACE_SLOTS];
  // The request serial at each slot's last synchronous load: a queued load whose request is
  // not newer is not handed over. Main thread only.
  uint32_t SyncSerial[SURFACE_SLOTS] = {};
  // The queue and the finished loads are read and written under this lock; the loader holds
  // it only to take, clear or finish a request, never while it loads.
  std::mutex QueueLock;
  std::atomic<int32_t> FinishedCount{0};
  std::atomic<int32_t> LoadQueuedCount{0};
  std::atomic<int32_t> LoadBudget{0};
  std::atomic<int32_t> LoaderPause{0};  // 0 run, 1 park requested, 2 parked
  std::atomic<int32_t> LoaderHold{0};   // a caller keeps the loader parked across its loads
  std::atomic<bool> LoaderStop{false};
  std::thread LoaderThread;
  // Ends the thread, empties the queue and releases the finished loads.
  void reset();
  // A thread still running at exit is ended first, never left to terminate the process.
  ~LoaderState();
};
extern LoaderState Loader;

// Nonzero parks the loader thread and returns once it is parked; 0 lets it run. Always 1.
int DXGLpauseLoader(int pause);
// Ends the loader thread (process shutdown); queued requests stay as they are.
void DXGLstopLoader();
// Main thread: puts every finished queued load into its slot, with its surface-log notes.
// A load of no picture keeps the slot's picture and marks it failed; an empty slot gets an
// empty surface marked failed.
void DXGLhandOverLoads();
// Releases a finished load still waiting for the hand-over (the slot is being freed).
void DXGLdropFinishedLoad(int32_t slot);
// Borrowing a slot for a passing surface: the loader stays parked and the slot's finished
// load is handed over first, so neither is lost with the passing surface. The return
// releases what the slot holds then and puts the kept record back.
Surface* DXGLborrowSurf(int32_t slot);
void DXGLreturnSurf(int32_t slot, Surface* kept);

// Resolves a picture name under "Graph" and reads the whole file (up to four attempts).
// A buffer for FILfreeBuffer, or null; resolved receives the path found.
uint8_t* DXGLreadPicture(const char* name, char (&resolved)[LOAD_NAME_CAPACITY], uint32_t& size);
// The diagnostic line of a picture that is not there (resolved null) or that does not decode.
void DXGLreportPicture(const char* name, const char* resolved);
// The resolved path without its extension and dot, for the file-registry search.
void DXGLpictureBase(const char* resolved, char (&base)[LOAD_NAME_CAPACITY]);

// The file registry lies above this layer: the stored key of the entry a picture's base name
// finds, 0 for none. Installed from above; unset, no picture has a key.
using PictureKeyLookup = int32_t (*)(const char* base);
extern PictureKeyLookup DXGLpictureKeyHook;
// The key the surface log notes for a picture loaded from the resolved path; 0 for none.
uint32_t DXGLpictureKey(const char* resolved);
