// Path and file primitives.
#include "platform/files/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/codepage.h"

// Turns the engine's Shift-JIS or UTF-16 names into UTF-8 host paths and does the plain file work
// on them: opening, testing, making folders, deleting and durable writing. Narrow names are
// widened by FILtoWide first; then FILhostPath picks the game or the alt folder and
// FILhostPathBelow matches the rest one component at a time. The folders come from the shared
// FileLayer, so FILsetFolders has to run before names are resolved. An empty host path means the
// name was refused, and callers treat it as a failure. The scanners work on text alone and touch
// no disk.
FileLayerState FileLayer;

namespace {

bool isSep(char16_t c) { return c == u'\\' || c == u'/'; }
bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

std::string engineFormSjis(std::string_view utf8) {
  std::string s = HOSTutf8ToSjis(utf8);
  HOSTcutSjis(s, FIL_PATH_BYTES);
  return s;
}

// startsWithFolder compares names with this cut form, while the host path is built from the uncut
// UTF-8 folder.
std::u16string engineFormWide(std::string_view utf8) {
  std::u16string w = HOSTutf8ToUtf16(utf8);
  HOSTcutUtf16(w, FIL_PATH_UNITS);
  return w;
}

char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Names on the host are UTF-8: only ASCII letters are folded, so "SAVE" meets "Save" but
// accented or full-width letters must match exactly.
bool sameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
  return true;
}

// The entry of folder that matches name: the exact name when it exists, else the smallest
// case-insensitive match so that the answer does not depend on directory order.
std::string matchComponent(const std::string& folder, const std::string& name) {
  // Without the "." an empty folder would turn the exact path into "/name", which starts at the
  // root.
  const std::string dir = folder.empty() ? std::string(".") : folder;
  struct stat st;
  const std::string exact = dir + "/" + name;
  // lstat does not follow links, so a link whose target is gone still counts as the exact name.
  if (lstat(exact.c_str(), &st) == 0) return name;
  DIR* d = opendir(dir.c_str());
  // A folder that does not exist yet leaves the name as asked, so the rest of a new path keeps its
  // spelling.
  if (!d) return name;
  std::string best;
  while (dirent* e = readdir(d)) {
    const std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    // With "SAVE" and "Save" on disk and "save" asked for, "SAVE" wins, because 'A' is 0x41 and
    // 'a' is 0x61.
    if (sameFolded(n, name) && (best.empty() || n < best)) best = n;
  }
  closedir(d);
  return best.empty() ? name : best;
}

// Sets rest to the units the folder covers, and only on a match. Letters must agree in case, but
// either separator matches the other, so "\game\a" begins with "/game".
bool startsWithFolder(std::u16string_view name, const std::u16string& folder, size_t& rest) {
  if (folder.empty() || name.size() < folder.size()) return false;
  for (size_t i = 0; i < folder.size(); ++i) {
    const char16_t a = name[i], b = folder[i];
    if (a == b || (isSep(a) && isSep(b))) continue;
    return false;
  }
  // The match has to end at a component border: with the folder "/game", "/game/a" passes and
  // "/gamedata/a" fails. A folder that ends in a separator brings the border with it.
  if (name.size() > folder.size() && !isSep(name[folder.size()]) && !isSep(folder.back())) return false;
  rest = folder.size();
  return true;
}

std::string joinHost(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

void FILsetFolders(std::string_view gameUtf8, std::string_view altUtf8, int32_t useWideApi) {
  FileLayer.GameFolderUtf8 = std::string(gameUtf8);
  // Trailing slashes go before the engine forms are derived, so that the three forms agree. The
  // size test keeps "/" itself.
  while (FileLayer.GameFolderUtf8.size() > 1 && FileLayer.GameFolderUtf8.back() == '/')
    FileLayer.GameFolderUtf8.pop_back();
  FileLayer.GameFolder = engineFormSjis(FileLayer.GameFolderUtf8);
  FileLayer.GameFolderW = engineFormWide(FileLayer.GameFolderUtf8);
  // The alt folder is kept as given, a closing slash included; startsWithFolder and joinHost both
  // allow for one.
  FileLayer.AltFolderUtf8 = std::string(altUtf8);
  FileLayer.AltFolder = engineFormSjis(altUtf8);
  FileLayer.AltFolderW = engineFormWide(altUtf8);
  FileLayer.UseWideApi = useWideApi;
}

// ---- handles ----

FileHandle& FileHandle::operator=(FileHandle&& o) noexcept {
  // Without this test a handle moved onto itself would close its own file.
  if (this != &o) {
    close();
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

int64_t FileHandle::size() const {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

bool FileHandle::seek(uint64_t offset) {
  return fd_ >= 0 && lseek(fd_, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

// Moving past the end of a file still succeeds; the next read then delivers 0 bytes.
bool FileHandle::skip(uint64_t count) { return fd_ >= 0 && lseek(fd_, static_cast<off_t>(count), SEEK_CUR) >= 0; }

int64_t FileHandle::read(void* buffer, size_t n) {
  if (fd_ < 0) return -1;
  size_t done = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  // One call may deliver less than asked, so the loop runs until n bytes are in or the file ends.
  // An error after some bytes still answers -1, with the earlier bytes left in the buffer.
  while (done < n) {
    const ssize_t r = ::read(fd_, p + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<int64_t>(done);
}

bool FileHandle::lastWriteTime(uint64_t* out) const {
  struct stat st;
  if (fd_ < 0 || !out || fstat(fd_, &st) != 0) return false;
  constexpr int64_t kEpochDelta = 11644473600LL;  // seconds from 1601 to 1970
  // The start of 1970 gives 11644473600 seconds, that is 116444736000000000 units; the nanoseconds
  // divided by 100 add the part below a second.
  const int64_t secs = static_cast<int64_t>(st.st_mtim.tv_sec) + kEpochDelta;
  // A time before 1601 does not fit the unsigned format; out stays untouched.
  if (secs < 0) return false;
  *out = static_cast<uint64_t>(secs) * 10000000ULL + static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100;
  return true;
}

void FileHandle::close() {
  if (fd_ >= 0) ::close(fd_);
  // The reset makes a second close do nothing, so the destructor can follow an explicit close.
  fd_ = -1;
}

// ---- conversions and host paths ----

std::u16string FILtoWide(std::string_view sjis) {
  std::u16string w = HOSTsjisToUtf16(sjis);
  HOSTcutUtf16(w, FIL_PATH_UNITS);
  return w;
}
// Null becomes the empty text, which FILhostPath refuses, so FILopenPlain needs no null test of
// its own.
std::u16string FILtoWide(const char* sjis) { return sjis ? FILtoWide(std::string_view(sjis)) : std::u16string(); }

std::string FILtoSjis(std::u16string_view wide) {
  std::string s = HOSTutf16ToSjis(wide);
  HOSTcutSjis(s, FIL_PATH_BYTES);
  return s;
}
std::string FILtoSjis(const char16_t* wide) { return wide ? FILtoSjis(std::u16string_view(wide)) : std::string(); }

std::string FILhostPathBelow(const std::string& folderUtf8, std::u16string_view relative) {
  // Each component is looked up in the path found so far, so a folder's spelling is settled before
  // its entries are searched. "graph\A.bmp" below "/g" becomes "/g/Graph/a.bmp" when the disk
  // spells it that way.
  std::string path = folderUtf8;
  size_t i = 0;
  while (i < relative.size()) {
    while (i < relative.size() && isSep(relative[i])) ++i;
    size_t j = i;
    while (j < relative.size() && !isSep(relative[j])) ++j;
    if (j == i) break;
    const std::u16string_view part = relative.substr(i, j - i);
    i = j;
    if (part == u".") continue;
    // Data names never climb out of the folder they are looked for in.
    if (part == u"..") return std::string();
    const std::string name = HOSTutf16ToUtf8(part);
    path = joinHost(path, matchComponent(path, name));
  }
  if (path.empty()) path = ".";
  // The closing separator is carried over, which lets FILwriteHostFile refuse a target that names
  // a folder.
  if (!relative.empty() && isSep(relative.back())) path += "/";
  return path;
}

std::string FILhostPath(std::u16string_view name) {
  // Without this test an empty name would come out as the game folder itself.
  if (name.empty()) return std::string();
  if (name.size() >= 2 && name[1] == u':') return std::string();  // a drive of another system
  size_t rest = 0;
  // The longer folder first: the disc folder may lie below the game folder.
  const bool altFirst = FileLayer.AltFolderW.size() > FileLayer.GameFolderW.size();
  for (int pass = 0; pass < 2; ++pass) {
    // True for altFirst gives alt then game, false gives game then alt. An empty folder matches
    // nothing, so its pass falls through.
    const bool alt = (pass == 0) == altFirst;
    const std::u16string& folder = alt ? FileLayer.AltFolderW : FileLayer.GameFolderW;
    if (startsWithFolder(name, folder, rest))
      return FILhostPathBelow(alt ? FileLayer.AltFolderUtf8 : FileLayer.GameFolderUtf8, name.substr(rest));
  }
  // Relative and rooted names both end here, since FILhostPathBelow skips leading separators.
  return FILhostPathBelow(FileLayer.GameFolderUtf8, name);
}

// ---- scanners ----

namespace {

// The length of the character at p, 1 or 2 units. A Shift-JIS second byte can be 0x5C, the code of
// the backslash, so stepping by single bytes would find separators inside characters. p must stand
// before the terminator, because p[1] is read too.
template <class Ch>
size_t charLen(const Ch* p) {
  if constexpr (sizeof(Ch) == 1) {
    return HOSTisLeadByte(static_cast<uint8_t>(p[0])) && p[1] != 0 ? 2 : 1;
  } else {
    return isHighSurrogate(p[0]) && p[1] >= 0xDC00 && p[1] <= 0xDFFF ? 2 : 1;
  }
}

template <class Ch>
bool isScanSep(Ch c) {
  return c == Ch('.') || c == Ch(':') || c == Ch('\\') || c == Ch('/');
}

// Finds the last separator before end that still has text after it; of a run it takes the last
// character. "a\b.c" and "a\b.c\" both answer the dot, as a closing run is passed over. start
// doubles as the answer for none.
template <class Ch>
const Ch* findSep(const Ch* end, const Ch* start) {
  const Ch* result = start;
  const Ch* p = start;
  while (p < end && *p != 0) {
    if (!isScanSep(*p)) {
      p += charLen(p);
      continue;
    }
    const Ch* last = p;
    while (p < end && *p != 0 && isScanSep(*p)) last = p++;
    if (p < end && *p != 0) result = last;
  }
  return result;
}

template <class Ch>
const Ch* strEnd(const Ch* p) {
  while (*p) ++p;
  return p;
}

// "a.txt" gives "txt", without the dot. With no extension the answer is the terminator, not null,
// so callers can measure it at once. A leading dot, as in ".txt", starts no extension.
template <class Ch>
const Ch* findExt(const Ch* path) {
  const Ch* end = strEnd(path);
  const Ch* sep = findSep(end, path);
  if (sep > path && *sep == Ch('.')) return sep + 1;
  return end;
}

// Dots belong to the name, so the end moves back to each dot found and the search repeats. In
// "d\a.b.c" it meets the dots at 5 and 3, then the backslash at 1, and answers "a.b.c".
template <class Ch>
const Ch* findName(const Ch* path) {
  const Ch* end = strEnd(path);
  for (;;) {
    const Ch* sep = findSep(end, path);
    if (sep == path) return path;
    if (*sep != Ch('.')) return sep + 1;
    end = sep;
  }
}

}  // namespace

const char* FILfindSep(const char* end, const char* start) { return findSep(end, start); }
const char16_t* FILfindSepW(const char16_t* end, const char16_t* start) { return findSep(end, start); }
const char* FILfindExt(const char* path) { return findExt(path); }
const char16_t* FILfindExtW(const char16_t* path) { return findExt(path); }
const char* FILfindName(const char* path) { return findName(path); }
const char16_t* FILfindNameW(const char16_t* path) { return findName(path); }

// ---- folders, drives, plain files ----

int FILmakeDirs(const char* path) {
  if (!path) return 0;
  const std::u16string wide = FILtoWide(path);
  // Each separator closes a prefix that must be a folder: "Save\a\x.dat" handles "Save", then
  // "Save\a", and leaves "x.dat" alone. Starting at 1 passes over a leading separator.
  for (size_t i = 1; i < wide.size(); i += charLen(wide.c_str() + i)) {
    if (!isSep(wide[i]) || wide[i - 1] == u':') continue;
    const std::string host = FILhostPath(std::u16string_view(wide).substr(0, i));
    // Folders made for earlier prefixes stay when a later one fails.
    if (host.empty()) return 0;
    struct stat st;
    if (stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    if (mkdir(host.c_str(), 0777) != 0) return 0;
  }
  return 1;
}

int32_t FILgetDriveKindW(const char16_t* path) {
  if (!path) return DRIVE_OTHER;
  std::u16string root = path;
  // Only the first component is asked about: "Graph\a.bmp" becomes "Graph\". Starting at 1 keeps
  // "\x\y" from shrinking to a lone separator.
  for (size_t i = 1; i < root.size(); ++i) {
    if (isSep(root[i])) {
      root.resize(i + 1);
      break;
    }
  }
  const std::string host = FILhostPath(root);
  struct statfs fs;
  if (host.empty() || statfs(host.c_str(), &fs) != 0) return DRIVE_OTHER;
  switch (static_cast<uint64_t>(fs.f_type)) {
    case 0x9660:      // iso9660
    case 0x15013346:  // udf
      return DRIVE_CDROM;
    case 0x6969:      // nfs
    case 0xFF534D42:  // cifs
    case 0xFE534D42:  // smb2
    case 0x65735546:  // fuse (sshfs and friends)
      return DRIVE_REMOTE;
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
      return DRIVE_RAMDISK;
    default:
      return DRIVE_FIXED;
  }
}
int32_t FILgetDriveKind(const char* path) {
  if (!path) return DRIVE_OTHER;
  return FILgetDriveKindW(FILtoWide(path).c_str());
}

FileHandle FILopenHost(const std::string& utf8) {
  if (utf8.empty()) return FileHandle();
  const int fd = open(utf8.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return FileHandle();
  // The handle owns the descriptor from here on, so the return below closes it.
  FileHandle h(fd);
  struct stat st;
  // A read-only open also succeeds on folders, so the type is checked on the open descriptor.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return FileHandle();
  return h;
}

FileHandle FILopenPlainW(const char16_t* path) {
  if (!path) return FileHandle();
  std::u16string w = path;
  HOSTcutUtf16(w, FIL_PATH_UNITS);
  return FILopenHost(FILhostPath(w));
}
FileHandle FILopenPlain(const char* path) { return FILopenHost(FILhostPath(FILtoWide(path))); }
int FILexists(const char* path) { return FILopenPlain(path) ? 1 : 0; }
int FILexistsW(const char16_t* path) { return FILopenPlainW(path) ? 1 : 0; }

// ---- the durable writer ----

namespace {

constexpr std::string_view kTempMarker = ".tarvose-tmp.";
constexpr size_t kTempUnique = 6;  // the characters mkstemp chooses

// The writer asks before the real call and leaves that call out when the answer is true. Without a
// hook no step is interrupted.
bool fault(WriteStep step) { return FileLayer.WriteFault && FileLayer.WriteFault(step); }

// An inode number is unique only within one device, so both have to agree.
bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// ".NAME.tarvose-tmp.XXXXXX": nothing but the writer names a file so.
bool isTemporaryName(std::string_view name) {
  // The 2 covers the leading dot and at least one character of NAME.
  if (name.size() < 2 + kTempMarker.size() + kTempUnique || name[0] != '.') return false;
  return name.substr(0, name.size() - kTempUnique).ends_with(kTempMarker);
}

// The temporary file, created and locked; the lock tells a sweep at another start that the
// file is being written. A sweep may take the file between its creation and the lock: then
// the name no longer leads to it and another is made. -1 on failure.
int createTemporary(const std::string& folder, const std::string& base, std::string& temp) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    // Rebuilt for each attempt, because mkostemp overwrites the XXXXXX. The file is made in the
    // target's folder since rename cannot cross file systems.
    temp = folder + "/." + base + std::string(kTempMarker) + "XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // A file system without locks leaves the file unlocked, and no sweep can take it either.
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat mine, named;
    if (fstat(fd, &mine) == 0 && stat(temp.c_str(), &named) == 0 && sameFile(mine, named)) return fd;
    close(fd);
  }
  return -1;
}

}  // namespace

int FILremoveLeftovers(const char* folder) {
  const std::string host = FILhostPathBelow(FileLayer.GameFolderUtf8, FILtoWide(folder));
  if (host.empty()) return 0;
  DIR* dir = opendir(host.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* e = readdir(dir)) {
    if (!isTemporaryName(e->d_name)) continue;
    const std::string path = host + "/" + e->d_name;
    // O_NOFOLLOW refuses a link, and O_NONBLOCK keeps a FIFO from stalling the sweep before its
    // type can be tested.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    // Only a plain file that no writer holds, and still under that name once locked.
    struct stat mine, named;
    // The order matters: LOCK_NB gives up at once on a file a writer holds, and the name is
    // compared after the lock because a writer may have renamed the file since the open.
    if (fstat(fd, &mine) == 0 && S_ISREG(mine.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        lstat(path.c_str(), &named) == 0 && sameFile(mine, named) && unlink(path.c_str()) == 0)
      ++removed;
    close(fd);
  }
  closedir(dir);
  return removed;
}

int FILwriteHostFile(const std::string& target, const void* data, size_t length) {
  if (target.empty() || target.back() == '/') return 0;
  const size_t slash = target.rfind('/');
  // "a.sav" gives ".", "/a.sav" gives "/" and "/g/a.sav" gives "/g".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

  std::string temp;
  const int fd = fault(WriteStep::Create) ? -1 : createTemporary(folder, base, temp);
  if (fd < 0) return 0;
  // The new file keeps the old one's permissions; a new file gets the usual ones.
  struct stat st;
  // mkostemp opens the file to its owner alone, so the mode has to be set here in both cases.
  if (stat(target.c_str(), &st) == 0) {
    fchmod(fd, st.st_mode & 07777);
  } else {
    // The mask can only be read by setting it, so it is put back at once. With a mask of 022 the
    // file gets 0644.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
  }
  bool ok = true;
  const auto* p = static_cast<const uint8_t*>(data);
  size_t done = 0;
  // Length 0 skips the loop and produces an empty file, so data may be null then.
  while (ok && done < length) {
    if (fault(WriteStep::Write)) {
      ok = false;
      break;
    }
    const ssize_t w = write(fd, p + done, length - done);
    if (w < 0 && errno == EINTR) continue;
    // A result of 0 counts as a failure, or the loop could turn forever without progress.
    if (w <= 0) ok = false;
    else done += static_cast<size_t>(w);
  }
  // The data must reach the disk before the rename, or a power loss could leave the target's name
  // on an incomplete file.
  if (ok && (fault(WriteStep::Sync) || fsync(fd) != 0)) ok = false;
  // The lock is held until the rename; the data is on disk, so a late close error changes nothing.
  if (ok && (fault(WriteStep::Rename) || rename(temp.c_str(), target.c_str()) != 0)) ok = false;
  if (!ok) unlink(temp.c_str());
  close(fd);
  if (!ok) return 0;
  // The rename is only durable once the folder is on disk too.
  const int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return 0;
  const bool synced = !fault(WriteStep::SyncFolder) && fsync(dfd) == 0;
  close(dfd);
  return synced ? 1 : 0;
}

int FILwriteFile(const char* path, const void* data, uint32_t length) {
  // Null data is accepted only with length 0. A refused path arrives as an empty target, which
  // FILwriteHostFile turns down.
  if (!path || (!data && length)) return 0;
  return FILwriteHostFile(FILhostPath(FILtoWide(path)), data, length);
}

int FILdeleteFile(const char* path) {
  if (!path || !*path) return 0;
  const std::string host = FILhostPath(FILtoWide(path));
  return !host.empty() && unlink(host.c_str()) == 0 ? 1 : 0;
}

// ---- heap ----

void FILfreeBuffer(void* buffer) { std::free(buffer); }

void* FILheapResize(void* block, uint32_t flags, size_t oldSize, size_t newSize) {
  // Growing in place is never promised by the allocator; shrinking keeps the block.
  if (flags & HEAP_IN_PLACE_ONLY) return block && newSize <= oldSize ? block : nullptr;
  // Size 0 is requested as 1 byte, so null means only that the allocation failed. With HEAP_ZERO,
  // a block grown from 4 to 10 bytes has zeros in its last 6.
  void* fresh = (flags & HEAP_ZERO) ? std::calloc(newSize ? newSize : 1, 1) : std::malloc(newSize ? newSize : 1);
  if (fresh && block) std::memcpy(fresh, block, oldSize < newSize ? oldSize : newSize);
  std::free(block);
  return fresh;
}
