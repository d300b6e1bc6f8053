// Movie requests: a script's movie found by name and built into a slot, archive members
// played through temporary copies, and the command MovieS.
#include "sound/movie_request.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "host/diag.h"
#include "platform/files/paths.h"
#include "platform/files/readers.h"
#include "platform/files/resolve.h"
#include "script/command_api.h"
#include "script/register_file.h"
#include "sound/movie.h"

namespace {

// An archive member larger than this is not copied out.
constexpr uint32_t kTempCopyLimit = 1u << 30;
// Temporary names tried before giving up, as many as the system's own temporary names allow.
constexpr unsigned kTempNames = 0xFFFF;

std::string TempFileList[MOV_TEMP_FILES];

struct BufferFree {
  void operator()(uint8_t* p) const { FILfreeBuffer(p); }
};

// The member's last extension, its dot included, if it is a short plain word; else ".tmp".
std::string lastExtension(const char* name) {
  const char* ext = FILfindExt(name);  // after the last dot of the file part, or its end
  if (!ext || !*ext || ext == name || ext[-1] != '.') return ".tmp";
  std::string out = ".";
  for (const char* p = ext; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (!std::isalnum(c) || out.size() > 8) return ".tmp";
    out.push_back(static_cast<char>(c));
  }
  return out.size() > 1 ? out : ".tmp";
}

bool writeAll(int fd, const uint8_t* data, uint32_t size) {
  uint32_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<uint32_t>(n);
  }
  return true;
}

// Copies the archive member to a new file of its own in the system's temporary folder:
// created exclusively, readable by this user only, removed by the last owner of the result.
std::shared_ptr<MovieTempFile> makeTempCopy(const char* resolved) {
  uint32_t size = 0;
  std::unique_ptr<uint8_t, BufferFree> data(FILreadFile(resolved, &size, 0, 0));
  if (!data) {
    DIAGreportSjis("movie", "movie \"%s\" cannot be read", resolved);
    return nullptr;
  }
  if (size > kTempCopyLimit) {
    DIAGreportSjis("movie", "movie \"%s\" is too large to copy out of its archive", resolved);
    return nullptr;
  }
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
  if (ec || folder.empty()) {
    DIAGreport("movie", "no temporary folder for a movie copy");
    return nullptr;
  }
  const std::string ext = lastExtension(resolved);
  for (unsigned n = 1; n <= kTempNames; ++n) {
    char base[32];
    std::snprintf(base, sizeof base, "KZR%X", n);
    const std::string path = (folder / (base + ext)).string();
    if (path.size() >= MOV_NAME_MAX) break;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    const bool written = writeAll(fd, data.get(), size);
    if (::close(fd) != 0 || !written) {
      ::unlink(path.c_str());
      DIAGreportSjis("movie", "movie \"%s\" cannot be copied to the temporary folder", resolved);
      return nullptr;
    }
    if (!MOVaddTempFile(path)) {
      ::unlink(path.c_str());
      DIAGreport("movie", "too many temporary movie copies");
      return nullptr;
    }
    return std::make_shared<MovieTempFile>(path);
  }
  DIAGreportSjis("movie", "movie \"%s\": no temporary file can be made for it", resolved);
  return nullptr;
}

struct Found {
  char name[MOV_NAME_MAX] = {};
  std::shared_ptr<MovieTempFile> temp;
};

// Resolves the name, records it as the slot's requested source (a new build starts the slot
// over at source 0, an added source is the next one) and makes the temporary copy where one
// is asked for; false when the movie cannot be had.
bool findMovie(int slot, const char* name, int32_t flags, bool adding, Found& out) {
  MovieSlot* s = MOVslot(slot);
  if (!s) {
    DIAGreportSjis("movie", "movie \"%s\": slot %d does not exist", name, slot);
    return false;
  }
  uint32_t how = 0;
  if (!name[0] || !FILresolvePath(out.name, sizeof out.name, &how, name, "Movie", RESOLVE_USUAL)) {
    DIAGreportSjis("movie", "Movie Load Error:[%s]", name);
    return false;
  }
  const int n = !adding ? 0 : s->sourceCount < MOV_SOURCES ? s->sourceCount : MOV_SOURCES - 1;
  std::snprintf(s->requestNames[n], MOV_NAME_MAX, "%s", out.name);
  // Only a file on disk can be played: an archive member needs its temporary copy. Without
  // one the decoder is given the member's name, which names no file, and the build fails.
  if ((how & RESOLVE_ARCHIVE) && (flags & MOV_REQ_TEMPFILE)) {
    out.temp = makeTempCopy(out.name);
    if (!out.temp) return false;
    std::snprintf(out.name, sizeof out.name, "%s", out.temp->path().c_str());
  }
  return true;
}

int32_t sourceFlagsOf(int32_t flags, const Found& f) {
  // A copy kept in memory would be read by nothing: only the temporary-file route is taken.
  return f.temp ? MOV_SRC_TEMPFILE : ((flags >> 16) & MOV_SRC_MEMORY);
}

}  // namespace

int MOVaddTempFile(const std::string& path) {
  for (std::string& e : TempFileList)
    if (e.empty()) {
      e = path;
      return 1;
    }
  return 0;
}

int MOVremoveTempFile(const std::string& path) {
  for (std::string& e : TempFileList)
    if (!e.empty() && strcasecmp(e.c_str(), path.c_str()) == 0) {
      ::unlink(e.c_str());
      e.clear();
      return 1;
    }
  return 0;
}

void MOVclearTempFiles() {
  for (std::string& e : TempFileList)
    if (!e.empty()) {
      ::unlink(e.c_str());
      e.clear();
    }
}

int MOVload(int slot, const char* name, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t flags,
            int32_t loop) {
  Found f;
  if (!name || !findMovie(slot, name, flags, false, f)) return 0;
  MOVbuildGraphOwned(slot, f.name, sourceFlagsOf(flags, f), f.temp);
  MOVsetRect(slot, id, x, y, w, h, flags & 0xFFFF);
  MOVsetLoop(slot, loop);
  MOVplay(slot);
  return 1;
}

int MOVloadSource(int slot, const char* name, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, int32_t flags,
                  int32_t loop, float alpha) {
  Found f;
  const MovieSlot* s = MOVslot(slot);
  if (!name || !findMovie(slot, name, flags, s && s->built, f)) return 0;
  if (!s->built) {
    MOVbuildGraphOwned(slot, f.name, sourceFlagsOf(flags, f), f.temp);
    MOVsetRect(slot, id, x, y, w, h, flags & 0xFFFF);
    MOVsetLoop(slot, loop);
  } else {
    MOVaddSourceOwned(slot, f.name, sourceFlagsOf(flags, f), x, y, w, h, alpha, f.temp);
  }
  return 1;
}

void MOVrunMovieS(ArgCursor* cursor) {
  int32_t sub = 0, slot = 0;
  char name[MOV_NAME_MAX] = {};
  int32_t v[7] = {};
  SCRreadArgs(cursor, sub, slot, SCRtext(name), v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
  if (SCRreplayGuard()) return;
  // A negative slot means every slot to stop, release and pause; no other number outside the
  // eight slots reaches them.
  if (slot >= MOV_SLOTS || (slot < 0 && sub != 1 && sub != 4)) return;
  const auto answer = [&](int32_t value) {
    if (v[0] >= 0 && v[0] < REG_COUNT) REGset(v[0], value);
  };
  switch (sub) {
    case 0:
      MOVload(slot, name, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
      break;
    case 1:
      MOVstop(slot);
      MOVrelease(slot);
      break;
    case 2:
      MOVsetRect(slot, v[0], v[1], v[2], v[3], v[4], v[5]);
      break;
    case 3:
      MOVsetLoop(slot, v[0]);
      break;
    case 4:
      MOVpause(slot, v[0]);
      break;
    case 16:
      // The seventh number is a first source's loop flag and an added source's alpha divisor.
      MOVloadSource(slot, name, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[6] != 0 ? 1.0f / v[6] : 1.0f);
      break;
    case 32:
      MOVplay(slot);
      break;
    case 128:
      answer(MOVslot(slot)->playing);
      break;
    case 129:
      answer(MOVslot(slot)->loop);
      break;
    case 130:
      answer(MOVslot(slot)->paused);
      break;
    default:
      break;
  }
}
