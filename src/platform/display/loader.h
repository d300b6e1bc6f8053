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

struct LoaderState {
  LoadRequest LoadQueue[SURFACE_SLOTS];
  // The queue's names and flags are read and written under this lock; the loader holds it
  // only to take or clear a request, never while it loads.
  std::mutex QueueLock;
  std::atomic<int32_t> LoadQueuedCount{0};
  std::atomic<int32_t> LoadBudget{0};
  std::atomic<int32_t> LoaderPause{0};  // 0 run, 1 park requested, 2 parked
  std::atomic<int32_t> LoaderHold{0};   // a caller keeps the loader parked across its loads
  std::atomic<bool> LoaderStop{false};
  std::thread LoaderThread;
  // Ends the thread and empties the queue.
  void reset();
  // A thread still running at exit is ended first, never left to terminate the process.
  ~LoaderState();
};
extern LoaderState Loader;

// Nonzero parks the loader thread and returns once it is parked; 0 lets it run. Always 1.
int DXGLpauseLoader(int pause);
// Ends the loader thread (process shutdown); queued requests stay as they are.
void DXGLstopLoader();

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
