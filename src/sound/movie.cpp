// Movie slots: decoders per source, the movie clock, end and loop, push and pop, and the
// frame the movie layer shows in the compositor's place.
#include "sound/movie.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "host/clock.h"
#include "host/diag.h"
#include "host/movie.h"
#include "platform/display/display.h"
#include "platform/display/surface.h"
#include "platform/files/paths.h"
#include "script/frame_state.h"
#include "sound/mixer.h"
#include "sound/sound.h"

// Plays movies in numbered slots, each a set of decoders sharing one clock, with pictures drawn
// over a saved game frame and sound queued to the mixer. A slot is built, optionally given more
// sources, then played; from there MOVpollEvents must be called regularly to decode up to the
// clock, queue sound, loop or release finished slots and draw once if a picture changed. The clock
// is a stored position plus the time since it last started, so pausing, stopping and seeking all
// rewrite that pair. While a built slot is shown the compositor is suspended, and it gets the
// screen back when the last one goes. Push and pop save the slot records without their decoders,
// which are opened again from the saved names.
int32_t MovieReleasing = 0;

namespace {

// Sound is decoded this far ahead of the clock, so the mixer never runs dry between frames.
constexpr int64_t kSoundLeadMs = 120;
// Bounds the scratch picture: at most 4096 x 4096 x 4 bytes, 64 MiB per slot.
constexpr int32_t kMaxPictureSide = 4096;

// The part of a slot that cannot be copied onto the push stack, because it owns the decoders. A
// shownIndex of -1 means no picture has been noticed yet, so the first one that arrives asks for a
// redraw.
struct SlotMedia {
  std::unique_ptr<HostMovie> sources[MOV_SOURCES];
  std::vector<uint8_t> scratch;
  int64_t shownIndex[MOV_SOURCES] = {-1, -1, -1, -1};
};

// All slots, their locks and the push stack. suspendedByUs separates a suspension made here from
// one already in force, so only the former is undone. backdrop and canvas are tightly packed, 4
// bytes per pixel, screenW by screenH.
struct MovieState {
  MovieSlot slots[MOV_SLOTS];
  SlotMedia media[MOV_SLOTS];
  std::mutex locks[MOV_SLOTS];
  bool lockHeld[MOV_SLOTS] = {};
  MovieSlot stack[MOV_STACK_DEPTH][MOV_SLOTS];
  int depth = 0;
  bool suspendedByUs = false;
  bool presentDue = false;
  std::vector<uint8_t> backdrop, canvas;
  int screenW = 0, screenH = 0;
};
MovieState Mov;

bool validSlot(int slot) { return slot >= 0 && slot < MOV_SLOTS; }
// Gives each source its own mixer input: slot 2, source 3 is input 2 * 4 + 3 = 11.
int inputOf(int slot, int source) { return slot * MOV_SOURCES + source; }

uint8_t* pixelsOf(const Surface* s) { return s->pixels ? s->pixels : (s->bitmap ? s->bitmap : s->interface); }

// The file-name part of a name.
const char* namePart(const char* name) {
  const char* f = FILfindName(name);
  return f ? f : name;
}

std::string hostPathOf(const MovieSlot& s, int n) {
  if (s.sourceFlags[n] & MOV_SRC_TEMPFILE) return s.openedNames[n];  // already a host path
  return FILhostPath(FILtoWide(s.openedNames[n]));
}

// Returns null after reporting the failure under reportName; an empty path counts as a missing
// file and is not passed to the decoder.
std::unique_ptr<HostMovie> openSource(const char* reportName, const std::string& path) {
  std::string why;
  std::unique_ptr<HostMovie> m = path.empty() ? nullptr : HostMovie::open(path, &why);
  if (!m) DIAGreportSjis("movie", "movie \"%s\" cannot be played: %s", reportName, path.empty() ? "no such file" : why.c_str());
  return m;
}

// The size the slot is shown at: its own, or the video's where w or h is below 0.
void shownSize(int slot, int32_t& w, int32_t& h) {
  const MovieSlot& s = Mov.slots[slot];
  const HostMovie* m = Mov.media[slot].sources[0].get();
  w = s.w >= 0 ? s.w : (m ? m->width() : 0);
  h = s.h >= 0 ? s.h : (m ? m->height() : 0);
}

// The request name of source 0 picks the master levels for the whole slot: a file name starting
// with "ef" in either case follows the effects level, others the music level. The louder side sets
// the volume and the difference sets the balance. Left 80 and right 100 give volume 0 and balance
// 2000, which leaves the right side full and lowers the left by 20 dB.
void applyGain(int slot) {
  const MovieSlot& s = Mov.slots[slot];
  const char* f = namePart(s.requestNames[0]);
  const bool effect = (f[0] == 'e' || f[0] == 'E') && (f[1] == 'f' || f[1] == 'F');
  const int32_t* master = effect ? Sound.levels.seMaster : Sound.levels.bgmMaster;
  const int32_t volume = std::max(master[0] * 100 - 10000, master[1] * 100 - 10000);
  const int32_t balance = (master[1] - master[0]) * 100;
  for (int n = 0; n < MOV_SOURCES; ++n) MIXsetMovieGain(inputOf(slot, n), volume, balance);
}

// An input whose source is not open is kept stopped even when the slot is switched on.
void setSoundRunning(int slot, bool on) {
  for (int n = 0; n < MOV_SOURCES; ++n) MIXsetMovieRunning(inputOf(slot, n), on && Mov.media[slot].sources[n]);
}

void startClock(MovieSlot& s) { s.runningSince = HOSTnowMs(); }

// Folds the elapsed time into clockMs. It must run before playing is cleared or paused is set,
// since MOVposition then returns the stored clockMs and the time since the last start would be
// lost.
void freezeClock(int slot) {
  MovieSlot& s = Mov.slots[slot];
  s.clockMs = MOVposition(slot);
  s.runningSince = HOSTnowMs();
}

// Every source starts over at ms. A jump drops the sound already queued; a loop lets the
// last of it play out, the first sound of the next round following it.
void seekSlot(int slot, int64_t ms, bool dropQueued) {
  MovieSlot& s = Mov.slots[slot];
  for (int n = 0; n < MOV_SOURCES; ++n) {
    if (HostMovie* m = Mov.media[slot].sources[n].get()) m->seek(ms);
    if (dropQueued) MIXclearMovie(inputOf(slot, n));
    Mov.media[slot].shownIndex[n] = -1;
  }
  // MIXclearMovie drops the input's settings with its queue, so gain and running state are set
  // again after the loop.
  applyGain(slot);
  setSoundRunning(slot, s.playing && !s.paused);
  s.clockMs = ms;
  s.runningSince = HOSTnowMs();
  Mov.presentDue = true;
}

// Looks at shown, not playing: a stopped slot keeps its picture on screen until it is released.
bool anyShown() {
  for (const MovieSlot& s : Mov.slots)
    if (s.built && s.shown) return true;
  return false;
}

// The compositor stays suspended while any built slot shows its picture; the game frame
// under the first one is kept as the backdrop the movies are drawn on.
void updateSuspension() {
  if (anyShown()) {
    // The backdrop is taken only on the change to suspended; a second movie starting later reuses
    // it. If the compositor was already suspended by something else, suspendedByUs stays false and
    // present() draws nothing.
    if (!Display.CompositorSuspended) {
      const Surface* back = DXGLsurf(SURF_BACK);
      const Surface* primary = DXGLsurf(SURF_PRIMARY);
      const Surface* from = back && pixelsOf(back) ? back : nullptr;
      Mov.screenW = primary ? primary->width : (from ? from->width : 800);
      Mov.screenH = primary ? primary->height : (from ? from->height : 600);
      Mov.backdrop.assign(size_t(Mov.screenW) * size_t(Mov.screenH) * 4, 0);
      // A back buffer of another pixel size is not converted, which leaves the backdrop zeroed.
      // Rows are copied one by one because the surface's pitch may be wider than its visible row.
      if (from && from->bytesPerPixel == 4) {
        const int32_t rows = std::min(from->height, Mov.screenH);
        const size_t bytes = size_t(std::min(from->width, Mov.screenW)) * 4;
        for (int32_t y = 0; y < rows; ++y)
          std::memcpy(Mov.backdrop.data() + size_t(y) * size_t(Mov.screenW) * 4,
                      pixelsOf(from) + size_t(from->pitch) * size_t(y), bytes);
      }
      Display.CompositorSuspended = 1;
      Mov.suspendedByUs = true;
    }
    Mov.presentDue = true;
  } else if (Mov.suspendedByUs) {
    Display.CompositorSuspended = 0;
    Mov.suspendedByUs = false;
    Frame.FullRedrawRequest = 1;  // the game's frame goes back over the movie's
  }
}

// Draws source n of a slot at its place on the canvas.
void drawSource(int slot, int n) {
  MovieSlot& s = Mov.slots[slot];
  HostMovie* m = Mov.media[slot].sources[n].get();
  if (!m || !m->hasVideo()) return;
  int32_t W, H;
  shownSize(slot, W, H);
  const float* r = s.outputRects[n];
  // Each edge is rounded by itself, not the width, so two sources sharing an edge fraction meet
  // without a gap or overlap.
  const int32_t left = s.x + static_cast<int32_t>(std::lround(r[0] * W));
  const int32_t top = s.y + static_cast<int32_t>(std::lround(r[1] * H));
  const int32_t right = s.x + static_cast<int32_t>(std::lround(r[2] * W));
  const int32_t bottom = s.y + static_cast<int32_t>(std::lround(r[3] * H));
  const int32_t w = right - left, h = bottom - top;
  // A picture is scaled whole before it is clipped: sizes past this are not drawn.
  if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) return;
  // Clips to the screen while the picture keeps its full size: with left at -10, x0 is 0 and
  // reading starts at column 10 of the picture.
  const int32_t x0 = std::max(left, 0), y0 = std::max(top, 0);
  const int32_t x1 = std::min(right, Mov.screenW), y1 = std::min(bottom, Mov.screenH);
  if (x0 >= x1 || y0 >= y1) return;
  std::vector<uint8_t>& pic = Mov.media[slot].scratch;
  try {
    pic.resize(size_t(w) * size_t(h) * 4);
  } catch (const std::bad_alloc&) {
    return;
  }
  if (!m->picture(pic.data(), w * 4, w, h)) return;
  const float a = std::clamp(s.alphas[n], 0.0f, 1.0f);
  const int alpha = static_cast<int>(std::lround(a * 255));
  if (alpha == 0) return;
  for (int32_t y = y0; y < y1; ++y) {
    uint8_t* d = Mov.canvas.data() + (size_t(y) * size_t(Mov.screenW) + size_t(x0)) * 4;
    const uint8_t* p = pic.data() + (size_t(y - top) * size_t(w) + size_t(x0 - left)) * 4;
    const size_t bytes = size_t(x1 - x0) * 4;
    if (alpha == 255) {
      std::memcpy(d, p, bytes);
      continue;
    }
    // Blends all four bytes, with 127 added to round to nearest. Picture 200 over canvas 100 at
    // alpha 128 gives (25600 + 12700 + 127) / 255 = 150.
    for (size_t i = 0; i < bytes; ++i) d[i] = static_cast<uint8_t>((p[i] * alpha + d[i] * (255 - alpha) + 127) / 255);
  }
}

void present() {
  if (!Mov.suspendedByUs || Mov.backdrop.empty()) return;
  // Starts from the clean backdrop every time, otherwise translucent sources would build up over
  // the previous frame. Higher slots, and later sources within a slot, are drawn on top.
  Mov.canvas = Mov.backdrop;
  for (int slot = 0; slot < MOV_SLOTS; ++slot) {
    const MovieSlot& s = Mov.slots[slot];
    if (!s.built || !s.shown) continue;
    for (int n = 0; n < s.sourceCount; ++n) drawSource(slot, n);
  }
  // The frame goes through past the compositor; DXGLpresent refuses while it is suspended.
  DXGLpresentPixels(Mov.canvas.data(), Mov.screenW * 4);
}

// Decodes the slot's sources up to its clock and queues their sound; true at the end.
bool advanceSlot(int slot) {
  SlotMedia& media = Mov.media[slot];
  const int64_t t = MOVposition(slot);
  // In frames from the start of the movie: at t = 1000 ms the target is 1120 * 44100 / 1000 =
  // 49392.
  const int64_t soundTarget = (t + kSoundLeadMs) * MIX_RATE / 1000;
  bool ended = true;
  std::vector<int16_t> sound;
  for (int n = 0; n < MOV_SOURCES; ++n) {
    HostMovie* m = media.sources[n].get();
    if (!m) continue;
    m->advance(t, soundTarget);
    m->takeAudio(sound);
    // The samples are interleaved left and right, so two make one frame.
    if (!sound.empty()) MIXqueueMovie(inputOf(slot, n), sound.data(), static_cast<int>(sound.size() / 2));
    if (m->pictureIndex() != media.shownIndex[n]) {
      media.shownIndex[n] = m->pictureIndex();
      if (Mov.slots[slot].shown) Mov.presentDue = true;
    }
    // The slot ends only when each open source has ended; a shorter one waits for the longest.
    ended = ended && m->ended(t);
  }
  return ended;
}

// Resets the record to its defaults, which also gives up its share of the temporary files. The
// request names are carried across when asked, because a caller may have set them before building.
void clearSlot(int slot, bool keepRequests) {
  MovieSlot& s = Mov.slots[slot];
  char names[MOV_SOURCES][MOV_NAME_MAX];
  std::memcpy(names, s.requestNames, sizeof names);
  s = MovieSlot{};
  if (keepRequests) std::memcpy(s.requestNames, names, sizeof names);
  s.slotIndex = slot;
}

// Does nothing and returns 0 for an unbuilt slot. MovieReleasing is 1 for the whole teardown. The
// caller must not hold the slot through MOVlockSlot, since the mutex is not recursive and the wait
// would not end.
int releaseOne(int slot, bool keepRequests) {
  if (!Mov.slots[slot].built) return 0;
  MovieReleasing = 1;
  MOVstop(slot);
  {
    // Orders the teardown after a cell draw that reads the slot.
    std::lock_guard<std::mutex> g(Mov.locks[slot]);
    for (int n = 0; n < MOV_SOURCES; ++n) {
      Mov.media[slot].sources[n].reset();
      MIXclearMovie(inputOf(slot, n));
    }
    Mov.media[slot] = SlotMedia{};
  }
  // The temporary files go with the last owner: a pushed copy may still hold them.
  clearSlot(slot, keepRequests);
  // Runs after the record is cleared, so this slot no longer counts as shown and the compositor
  // can resume.
  updateSuspension();
  MovieReleasing = 0;
  return 1;
}

}  // namespace

// Slots and their pushed copies share this object, so the file is removed when the last of them
// lets go.
MovieTempFile::~MovieTempFile() { MOVremoveTempFile(path_); }

void MOVinit() {
  MOVshutdown();
  for (int slot = 0; slot < MOV_SLOTS; ++slot) Mov.slots[slot].slotIndex = slot;
}

void MOVshutdown() {
  for (int slot = 0; slot < MOV_SLOTS; ++slot) releaseOne(slot, false);
  // The first pass skips unbuilt slots; this one also clears request names left in them.
  for (int slot = 0; slot < MOV_SLOTS; ++slot) clearSlot(slot, false);
  for (auto& level : Mov.stack)
    for (MovieSlot& s : level) s = MovieSlot{};
  // The stack was emptied first, so pushed copies have given up their files before the general
  // clean-up.
  Mov.depth = 0;
  MOVclearTempFiles();
  if (Mov.suspendedByUs) {
    Display.CompositorSuspended = 0;
    Mov.suspendedByUs = false;
  }
  Mov.backdrop.clear();
  Mov.canvas.clear();
  Mov.presentDue = false;
}

// Replaces whatever the slot held but keeps its request names, which are used for reports and for
// choosing the master level. built is set only once source 0 is open, and other functions rely on
// that when they use sources[0] without a check.
int MOVbuildGraphOwned(int slot, const char* name, int32_t sourceFlags, std::shared_ptr<MovieTempFile> temp) {
  if (!validSlot(slot) || !name) return 0;
  releaseOne(slot, true);
  MovieSlot& s = Mov.slots[slot];
  s.slotIndex = slot;
  std::snprintf(s.openedNames[0], MOV_NAME_MAX, "%s", name);
  s.sourceFlags[0] = sourceFlags;
  std::unique_ptr<HostMovie> m = openSource(s.requestNames[0][0] ? s.requestNames[0] : name, hostPathOf(s, 0));
  // On failure the slot stays unbuilt with its request names, and temp is dropped on return, which
  // deletes the file if nobody else owns it.
  if (!m) {
    clearSlot(slot, true);
    return 0;
  }
  Mov.media[slot] = SlotMedia{};
  Mov.media[slot].sources[0] = std::move(m);
  s.tempFiles[0] = std::move(temp);
  s.x = s.y = 0;
  s.loop = s.playing = s.paused = 0;
  s.visible = 1;
  s.outputRects[0][0] = s.outputRects[0][1] = 0.0f;
  s.outputRects[0][2] = s.outputRects[0][3] = 1.0f;
  s.alphas[0] = 1.0f;
  s.sourceCount = 1;
  s.clockMs = 0;
  s.built = 1;
  return 1;
}

int MOVbuildGraph(int slot, const char* name, int32_t sourceFlags) {
  return MOVbuildGraphOwned(slot, name, sourceFlags, nullptr);
}

// The rectangle comes in pixels of the slot's current shown size and is stored as fractions, so
// the source scales when the slot is resized. x 160 and w 320 in a 640 wide slot become 0.25 to
// 0.75; at 1280 wide that is 320 to 960.
int MOVaddSourceOwned(int slot, const char* name, int32_t sourceFlags, int32_t x, int32_t y, int32_t w, int32_t h,
                      float alpha, std::shared_ptr<MovieTempFile> temp) {
  if (!validSlot(slot) || !name || !Mov.slots[slot].built) return 0;
  MovieSlot& s = Mov.slots[slot];
  const int n = s.sourceCount;
  if (n >= MOV_SOURCES) return 0;
  int32_t W, H;
  shownSize(slot, W, H);
  if (W <= 0 || H <= 0) {
    DIAGreportSjis("movie", "movie \"%s\" not added: slot %d has no size to place it in", name, slot);
    return 0;
  }
  std::snprintf(s.openedNames[n], MOV_NAME_MAX, "%s", name);
  s.sourceFlags[n] = sourceFlags;
  s.outputRects[n][0] = static_cast<float>(x) / W;
  s.outputRects[n][1] = static_cast<float>(y) / H;
  s.outputRects[n][2] = static_cast<float>(x + w) / W;
  s.outputRects[n][3] = static_cast<float>(y + h) / H;
  s.alphas[n] = alpha;
  std::unique_ptr<HostMovie> m = openSource(s.requestNames[n][0] ? s.requestNames[n] : name, hostPathOf(s, n));
  // A source that cannot be opened still returns 1. sourceCount is unchanged, so the next source
  // added takes this same place.
  if (!m) return 1;
  Mov.media[slot].sources[n] = std::move(m);
  Mov.media[slot].shownIndex[n] = -1;
  s.tempFiles[n] = std::move(temp);
  s.sourceCount = n + 1;
  // The slot may already be playing, and the new source's mixer input needs the gain and running
  // state the others got earlier.
  applyGain(slot);
  setSoundRunning(slot, s.playing && !s.paused);
  if (s.shown) Mov.presentDue = true;
  return 1;
}

int MOVaddSource(int slot, const char* name, int32_t sourceFlags, int32_t x, int32_t y, int32_t w, int32_t h,
                 float alpha) {
  return MOVaddSourceOwned(slot, name, sourceFlags, x, y, w, h, alpha, nullptr);
}

// A negative slot releases all of them and returns 1 even if none was built. Request names are
// dropped too.
int MOVrelease(int slot) {
  if (slot < 0) {
    for (int i = 0; i < MOV_SLOTS; ++i) releaseOne(i, false);
    return 1;
  }
  return validSlot(slot) ? releaseOne(slot, false) : 0;
}

// A w or h below 0 means the video's own size. Visibility takes effect at once only while playing;
// otherwise MOVplay works it out from visible.
int MOVsetRect(int slot, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t visible) {
  if (!validSlot(slot) || !Mov.slots[slot].built) return 0;
  MovieSlot& s = Mov.slots[slot];
  s.id = id;
  s.x = x;
  s.y = y;
  s.w = w;
  s.h = h;
  s.visible = visible;
  if (s.playing) {
    s.shown = visible && Mov.media[slot].sources[0]->hasVideo();
    updateSuspension();
  }
  return 1;
}

int MOVsetLoop(int slot, int32_t loop) {
  if (!validSlot(slot) || !Mov.slots[slot].built) return 0;
  Mov.slots[slot].loop = loop;
  return 1;
}

int MOVplay(int slot) {
  if (!validSlot(slot) || !Mov.slots[slot].built) return 0;
  MovieSlot& s = Mov.slots[slot];
  applyGain(slot);
  s.shown = s.visible && Mov.media[slot].sources[0]->hasVideo();
  // A clock already running is left alone; restarting it without folding in the elapsed time would
  // throw the movie back to clockMs.
  if (!s.playing || s.paused) startClock(s);
  s.playing = 1;
  s.paused = 0;
  setSoundRunning(slot, true);
  updateSuspension();
  // The first picture is there at once, for a frame drawn before the next poll.
  advanceSlot(slot);
  return 1;
}

// Keeps the position and the picture, so a later MOVplay goes on from here; only a release frees
// the slot. A negative slot stops all.
int MOVstop(int slot) {
  if (slot < 0) {
    for (int i = 0; i < MOV_SLOTS; ++i) MOVstop(i);
    return 1;
  }
  if (!validSlot(slot) || !Mov.slots[slot].built) return 0;
  if (Mov.slots[slot].playing && !Mov.slots[slot].paused) freezeClock(slot);
  Mov.slots[slot].playing = 0;
  setSoundRunning(slot, false);
  return 1;
}

// Acts only on a change of state, so a repeated pause does not touch the frozen clock. playing
// stays 1 while paused, which MOVfindById and the push stack depend on.
int MOVpause(int slot, int32_t pause) {
  if (slot < 0) {
    for (int i = 0; i < MOV_SLOTS; ++i) MOVpause(i, pause);
    return 1;
  }
  if (!validSlot(slot) || !Mov.slots[slot].built) return 0;
  MovieSlot& s = Mov.slots[slot];
  if (pause && s.playing && !s.paused) {
    freezeClock(slot);
    s.paused = 1;
    setSoundRunning(slot, false);
  } else if (!pause && s.playing && s.paused) {
    startClock(s);
    s.paused = 0;
    setSoundRunning(slot, true);
  }
  return 1;
}

int MOVanyPlaying() {
  for (const MovieSlot& s : Mov.slots)
    if (s.playing) return 1;
  return 0;
}

// Returns 1 while a slot is running; paused and stopped slots do not count. Sound is decoded only
// 120 ms ahead, so longer gaps between calls can let the mixer inputs run dry.
int MOVpollEvents() {
  int running = 0;
  for (int slot = 0; slot < MOV_SLOTS; ++slot) {
    MovieSlot& s = Mov.slots[slot];
    if (!s.built || !s.playing || s.paused) continue;
    if (!advanceSlot(slot)) {
      running = 1;
      continue;
    }
    if (s.loop) {
      // The queued tail of this round is kept, and the advance that follows queues the first sound
      // of the next round behind it.
      seekSlot(slot, 0, false);
      advanceSlot(slot);
      running = 1;
    } else {
      MOVstop(slot);
      MOVrelease(slot);
    }
  }
  if (Mov.presentDue) {
    Mov.presentDue = false;
    present();
  }
  return running;
}

int MOVafterModeSwitch() { return 1; }

// Paused movies are found too, stopped ones are not. With duplicate ids the lowest slot wins; -1
// means none.
int MOVfindById(int32_t id) {
  for (int slot = 0; slot < MOV_SLOTS; ++slot) {
    const MovieSlot& s = Mov.slots[slot];
    if (s.built && s.playing && s.id == id) return slot;
  }
  return -1;
}

// Returns 0 for a slot already held instead of waiting. Each successful call needs one
// MOVunlockSlot from the same thread, as std::mutex requires.
int MOVlockSlot(int slot) {
  if (!validSlot(slot) || !Mov.slots[slot].built || Mov.lockHeld[slot]) return 0;
  Mov.locks[slot].lock();
  Mov.lockHeld[slot] = true;
  return 1;
}

void MOVunlockSlot(int slot) {
  if (!validSlot(slot) || !Mov.lockHeld[slot]) return;
  // Cleared before the mutex is let go, so it cannot overwrite the flag set by the next holder.
  Mov.lockHeld[slot] = false;
  Mov.locks[slot].unlock();
}

// Pauses the playing slots and copies all records to the next stack level. With the stack full it
// does nothing and still returns 1.
int MOVpushState() {
  if (Mov.depth >= MOV_STACK_DEPTH) return 1;
  for (int slot = 0; slot < MOV_SLOTS; ++slot) {
    MovieSlot& s = Mov.slots[slot];
    if (!s.built || !s.playing) continue;
    // Stored in units of 100 ns: 1500 ms becomes 15000000, and MOVpopState divides by 10000 again.
    // A slot still marked pushed keeps its first saved position.
    if (!s.pushed) s.savedPosition = MOVposition(slot) * 10000;
    // Read before the pause below, so the pop can tell a movie the game had paused from one paused
    // by the push.
    s.pushedPaused = s.paused;
    MOVpause(slot, 1);
    s.pushed = 1;
  }
  for (int slot = 0; slot < MOV_SLOTS; ++slot) Mov.stack[Mov.depth][slot] = Mov.slots[slot];
  ++Mov.depth;
  return 1;
}

// Rebuilds each slot that was playing at the push, reopening its sources from the saved names.
// Slots that were not playing then are left as they are now, and an empty stack changes nothing.
int MOVpopState() {
  if (Mov.depth <= 0) return 1;
  --Mov.depth;
  MovieSlot* S = Mov.stack[Mov.depth];
  for (int slot = 0; slot < MOV_SLOTS; ++slot) {
    const MovieSlot& saved = S[slot];
    if (!saved.built || !saved.playing || !saved.pushed) continue;
    // The saved copy owns its temporary files, so releasing the live slot deletes none.
    MOVrelease(slot);
    MovieSlot& s = Mov.slots[slot];
    std::memcpy(s.requestNames, saved.requestNames, sizeof s.requestNames);
    // If the main source no longer opens, the slot stays released and the others are still
    // restored.
    if (!MOVbuildGraphOwned(slot, saved.openedNames[0], saved.sourceFlags[0], saved.tempFiles[0])) continue;
    MOVsetRect(slot, saved.id, saved.x, saved.y, saved.w, saved.h, saved.visible);
    MOVsetLoop(slot, saved.loop);
    int32_t W, H;
    shownSize(slot, W, H);
    for (int n = 1; n < saved.sourceCount; ++n) {
      const float* r = saved.outputRects[n];
      std::memcpy(s.requestNames[n], saved.requestNames[n], MOV_NAME_MAX);
      MOVaddSourceOwned(slot, saved.openedNames[n], saved.sourceFlags[n], static_cast<int32_t>(r[0] * W),
                        static_cast<int32_t>(r[1] * H), static_cast<int32_t>((r[2] - r[0]) * W),
                        static_cast<int32_t>((r[3] - r[1]) * H), saved.alphas[n], saved.tempFiles[n]);
    }
    MOVplay(slot);
    // MOVplay has just queued sound from the start of the movie, so the jump drops it. The slot
    // must be playing by now for the seek to leave its inputs running.
    seekSlot(slot, saved.savedPosition / 10000, true);
    // Decodes at the restored position before any pause, because MOVpollEvents skips paused slots
    // and would not fetch this picture.
    advanceSlot(slot);
    if (saved.pushedPaused) MOVpause(slot, 1);
    s.pushed = 0;
  }
  // Gives up this level's share of the temporary files; the rebuilt slots hold their own.
  for (int slot = 0; slot < MOV_SLOTS; ++slot) S[slot] = MovieSlot{};
  return 1;
}

// The records live in static storage and are reset in place, so the pointer stays valid across
// releases while its contents change.
MovieSlot* MOVslot(int slot) { return validSlot(slot) ? &Mov.slots[slot] : nullptr; }

int MOVstackDepth() { return Mov.depth; }

// With clockMs 2000 and a start 500 ms ago the position is 2500. The result is not limited to the
// movie's length.
int64_t MOVposition(int slot) {
  if (!validSlot(slot)) return 0;
  const MovieSlot& s = Mov.slots[slot];
  if (!s.playing || s.paused) return s.clockMs;
  return s.clockMs + static_cast<int32_t>(HOSTnowMs() - s.runningSince);
}
