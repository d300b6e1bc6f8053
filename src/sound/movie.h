// Movie slots: up to 8 MPEG movies, each with up to 4 mixed sources, shown by the movie layer
// itself over the last game frame while the compositor is suspended, their sound an input of
// the mixer beside the 32 voices.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

enum : int32_t { MOV_SLOTS = 8, MOV_SOURCES = 4, MOV_STACK_DEPTH = 4, MOV_NAME_MAX = 260, MOV_TEMP_FILES = 256 };
// Source flags: a whole copy kept in memory, played from a temporary file.
enum : int32_t { MOV_SRC_MEMORY = 1, MOV_SRC_TEMPFILE = 2 };

// A temporary copy of an archive member on disk; the file goes with its last owner, and the
// copy's entry leaves the TempFileList with it.
class MovieTempFile {
 public:
  explicit MovieTempFile(std::string path) : path_(std::move(path)) {}
  ~MovieTempFile();
  MovieTempFile(const MovieTempFile&) = delete;
  MovieTempFile& operator=(const MovieTempFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct MovieSlot {
  int32_t slotIndex = 0;
  char requestNames[MOV_SOURCES][MOV_NAME_MAX] = {};
  // The names given to the decoder: engine names, or host paths of temporary copies.
  char openedNames[MOV_SOURCES][MOV_NAME_MAX] = {};
  int32_t sourceFlags[MOV_SOURCES] = {};
  // A pushed copy of the slot owns its temporary files as the live slot does.
  std::shared_ptr<MovieTempFile> tempFiles[MOV_SOURCES];
  int32_t visible = 0;
  int32_t id = 0;
  int32_t x = 0, y = 0, w = 0, h = 0;
  int32_t loop = 0;
  int32_t playing = 0;
  int32_t paused = 0;
  int32_t pushed = 0;
  int32_t pushedPaused = 0;
  int32_t built = 0;  // the slot has its decoders (a graph)
  int32_t shown = 0;  // its picture is on the screen
  int32_t sourceCount = 0;
  float outputRects[MOV_SOURCES][4] = {};
  float alphas[MOV_SOURCES] = {};
  int64_t savedPosition = 0;  // 100 ns units
  // The movie clock: ms at the last start or pause, and the clock reading then.
  int64_t clockMs = 0;
  uint32_t runningSince = 0;
};

// Set while MOVrelease tears a slot down.
extern int32_t MovieReleasing;

void MOVinit();
void MOVshutdown();
int MOVbuildGraph(int slot, const char* name, int32_t sourceFlags);
int MOVaddSource(int slot, const char* name, int32_t sourceFlags, int32_t x, int32_t y, int32_t w, int32_t h,
                 float alpha);
// Releases one slot, or every slot with a negative number (result 1); 0 for a slot without a graph.
int MOVrelease(int slot);
int MOVsetRect(int slot, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t visible);
int MOVsetLoop(int slot, int32_t loop);
int MOVplay(int slot);
int MOVstop(int slot);
int MOVpause(int slot, int32_t pause);
int MOVanyPlaying();
// Advances every playing movie to its clock, handles its end (rewind or release) and shows
// the frame; 1 when a slot plays unpaused (the frame step then asks for a full redraw).
int MOVpollEvents();
int MOVafterModeSwitch();
// The lowest built, playing slot with that id; -1 when none.
int MOVfindById(int32_t id);
// 1 when the slot's lock was taken (a built slot); MOVunlockSlot leaves a lock so taken.
int MOVlockSlot(int slot);
void MOVunlockSlot(int slot);
// Around popup menus and display-mode switches: pause and keep every playing movie, then
// rebuild and resume them. Four levels; a fifth push does nothing.
int MOVpushState();
int MOVpopState();

// The slot's record as it stands (null outside 0 to 7), for the command and the tests.
MovieSlot* MOVslot(int slot);
int MOVstackDepth();
// The slot's clock in ms.
int64_t MOVposition(int slot);
// The builds of the requests, which hand the slot the owner of a temporary copy; and the
// removal of every listed temporary file (shutdown).
int MOVbuildGraphOwned(int slot, const char* name, int32_t sourceFlags, std::shared_ptr<MovieTempFile> temp);
int MOVaddSourceOwned(int slot, const char* name, int32_t sourceFlags, int32_t x, int32_t y, int32_t w, int32_t h,
                      float alpha, std::shared_ptr<MovieTempFile> temp);
void MOVclearTempFiles();
// The TempFileList: add puts a path in the first free entry of 256 (0 when all are used);
// remove deletes the listed file equal to path (any case) and frees its entry (0 when none).
int MOVaddTempFile(const std::string& path);
int MOVremoveTempFile(const std::string& path);
