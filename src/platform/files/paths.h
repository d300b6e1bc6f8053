// Path and file primitives.
//
// Engine names are Shift-JIS (or UTF-16 for the W twins) with "\" or "/" as separators; the
// host sees UTF-8 paths. A relative name lies below the game folder and is matched there
// case-insensitively component by component, because Windows data keeps its files in any case.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum : uint32_t {
  FIL_PATH_UNITS = 519,  // UTF-16 path buffer without its terminator
  FIL_PATH_BYTES = 259,  // Shift-JIS path buffer without its terminator
};

// Drive kinds answered by FILgetDriveKind.
enum : int32_t {
  DRIVE_OTHER = 0,
  DRIVE_FIXED = 1,
  DRIVE_REMOTE = 2,
  DRIVE_CDROM = 3,
  DRIVE_RAMDISK = 4,
  DRIVE_REMOVABLE = 5,
};

// Heap flags FILheapResize honours.
enum : uint32_t {
  HEAP_ZERO = 0x08,
  HEAP_IN_PLACE_ONLY = 0x10,
};

// Steps of the durable writer, for the fault hook that tests use to interrupt it.
enum class WriteStep { Create, Write, Sync, Rename, SyncFolder };

// The folders the file layer reads, set once by start-up after the environment probe.
struct FileLayerState {
  std::string GameFolderUtf8;  // host form; empty: the current directory
  std::string GameFolder;      // engine forms, cut to the path buffers
  std::u16string GameFolderW;
  std::string AltFolderUtf8;  // the disc folder; empty without a disc
  std::string AltFolder;
  std::u16string AltFolderW;
  int32_t UseWideApi = 1;
  // Answers true to make that step of FILwriteFile fail as the system call would.
  bool (*WriteFault)(WriteStep step) = nullptr;
  void reset() { *this = FileLayerState{}; }
};
extern FileLayerState FileLayer;

// Sets the game folder and the disc folder (UTF-8 host paths; either may be empty).
void FILsetFolders(std::string_view gameUtf8, std::string_view altUtf8, int32_t useWideApi = 1);

// A read handle on an open file; closes it when it goes.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() { close(); }
  FileHandle(FileHandle&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  FileHandle& operator=(FileHandle&& o) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  explicit operator bool() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The file's size, or -1.
  int64_t size() const;
  bool seek(uint64_t offset);
  // Moves forward from the current position.
  bool skip(uint64_t count);
  // Reads up to n bytes; the count read (short at the end of the file), or -1 on an error.
  int64_t read(void* buffer, size_t n);
  // True when exactly n bytes were read.
  bool readExact(void* buffer, size_t n) { return read(buffer, n) == static_cast<int64_t>(n); }
  // Last-write time in Windows file-time units (100 ns since 1601).
  bool lastWriteTime(uint64_t* out) const;
  void close();

 private:
  int fd_ = -1;
};

// Conversions of engine text: Shift-JIS to UTF-16 cut to 519 units (a surrogate pair is never
// split) and UTF-16 to Shift-JIS cut to 259 bytes (a double-byte character is never split).
// A null argument converts to the empty text.
std::u16string FILtoWide(const char* sjis);
std::u16string FILtoWide(std::string_view sjis);
std::string FILtoSjis(const char16_t* wide);
std::string FILtoSjis(std::u16string_view wide);

// The host path (UTF-8) of an engine name. A name that begins with the game or the disc
// folder's engine form lies below that folder; a rooted name ("\x\y") lies below the game
// folder; a name with a drive letter, or one that climbs out with "..", has no host path
// (empty answer). Existing components are matched case-insensitively; a missing one is kept
// as written, so a writer creates it under that name.
std::string FILhostPath(std::u16string_view name);
// The same below an explicit host folder.
std::string FILhostPathBelow(const std::string& folderUtf8, std::u16string_view relative);

// Scanners over Shift-JIS text (double-byte aware) and their UTF-16 twins (pair aware).
const char* FILfindSep(const char* end, const char* start);
const char16_t* FILfindSepW(const char16_t* end, const char16_t* start);
const char* FILfindExt(const char* path);
const char16_t* FILfindExtW(const char16_t* path);
const char* FILfindName(const char* path);
const char16_t* FILfindNameW(const char16_t* path);

// Creates every missing folder along the path (the text after the last "\" is a file name);
// 1, or 0 at the first folder that cannot be created.
int FILmakeDirs(const char* path);
int32_t FILgetDriveKind(const char* path);
int32_t FILgetDriveKindW(const char16_t* path);
// 1 when the path names a plain file that opens for reading (archives are not consulted).
int FILexists(const char* path);
int FILexistsW(const char16_t* path);
FileHandle FILopenPlain(const char* path);
FileHandle FILopenPlainW(const char16_t* path);
FileHandle FILopenHost(const std::string& utf8);

// Writes the whole file durably: a temporary file in the same folder, every write checked,
// flushed to disk, renamed over the target, the folder flushed. 1 on success; 0 leaves the
// old file as it was.
// The temporary file is ".NAME.tarvose-tmp.XXXXXX", locked (flock) until the rename.
int FILwriteFile(const char* path, const void* data, uint32_t length);
// Removes a file below the game folder; 1 when it was there and is gone.
int FILdeleteFile(const char* path);
int FILwriteHostFile(const std::string& utf8, const void* data, size_t length);
// Removes the writer's temporary files that a killed run left in a folder below the game
// folder ("" is the game folder itself): only files with the writer's marker that no writer
// holds locked. The count removed.
int FILremoveLeftovers(const char* folder);

// Releases a buffer returned by the file readers; null is ignored.
void FILfreeBuffer(void* buffer);
// Resizes a heap block: the new block or null; the old block is released in every case
// except an in-place resize.
void* FILheapResize(void* block, uint32_t flags, size_t oldSize, size_t newSize);
