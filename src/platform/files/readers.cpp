// File readers: whole files or slices, from the archives or the folders.
#include "platform/files/readers.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/diag.h"
#include "platform/files/archive.h"
#include "platform/files/fbx.h"
#include "platform/files/paths.h"
#include "platform/files/scrambler.h"

namespace {

// Loads data by engine name into a new buffer or the caller's, as a whole or as a slice.
// FILreadFile and FILreadFileInto send names with the extension "FBX", in any case, to the FBX
// routes, which read and unpack everything and then move the slice to the front; other data is
// skipped to the offset and read directly. FILopenData supplies the handle and the stored size,
// while the scrambled flag comes from the shared FILfound(), so no other lookup may come between
// the open and that test.
bool isFbxName(const char* name) {
  const char* ext = FILfindExt(name);
  return std::strlen(ext) == 3 && (ext[0] | 0x20) == 'f' && (ext[1] | 0x20) == 'b' && (ext[2] | 0x20) == 'x';
}

// The slice of size bytes: the byte count from offset, at most length when length is given.
// An offset past the end delivers nothing.
uint32_t sliceCount(uint32_t size, uint32_t offset, uint32_t length) {
  // For 100 bytes, offset 40 gives 60 with length 0, 30 with length 30 and 60 with length 80.
  // Since offset is below size from here on, the subtraction cannot wrap.
  if (offset >= size) return offset == 0 ? size : 0;
  const uint32_t rest = size - offset;
  if (length == 0) return offset ? rest : size;
  return length < rest ? length : rest;
}

// The stored bytes of the data, unscrambled when the entry is flagged; null on failure.
uint8_t* readStored(FileHandle& h, uint32_t stored, uint32_t* count) {
  // Empty data still gets 1 byte, so that null means failure only.
  auto* buf = static_cast<uint8_t*>(std::calloc(stored ? stored : 1, 1));
  if (!buf) return nullptr;
  if (!h.readExact(buf, stored)) {
    std::free(buf);
    return nullptr;
  }
  *count = stored;
  // A trailer that does not check gives the transformed bytes and the stored count.
  if (FILfound().FoundScrambled) SCMunscramble(buf, count);
  return buf;
}

// Unpacks into dest (allocated when null); the unpacked size, 0 on failure. The name (Shift-JIS)
// is for the report.
uint8_t* unpack(FileHandle& h, uint32_t stored, uint8_t* dest, uint32_t* unpacked, const std::string& name) {
  uint32_t count = 0;
  uint8_t* packed = readStored(h, stored, &count);
  if (!packed) return nullptr;
  const uint32_t size = FBXgetSize(packed, count);
  // The claimed size comes from the file, so it is compared with what count packed bytes can yield
  // before anything is allocated or unpacked.
  if (size > FBXmostUnpacked(count)) {
    DIAGreportSjis("files", "FBX file \"%s\" refused: it claims %u bytes, more than %u packed bytes can hold",
                   name.c_str(), size, count);
    std::free(packed);
    return nullptr;
  }
  uint8_t* out = dest;
  // A given dest is used as it is; its room is not known here, so the caller must provide for the
  // whole unpacked size, even when only a slice is wanted.
  if (size != 0 && !out) out = static_cast<uint8_t*>(std::malloc(size));
  const bool ok = size != 0 && out && FBXdecompress(out, packed, count);
  std::free(packed);
  if (!ok) {
    // Only a buffer allocated here is released; dest stays with the caller.
    if (out != dest) std::free(out);
    return nullptr;
  }
  *unpacked = size;
  return out;
}

void moveSlice(uint8_t* buf, uint32_t size, uint32_t offset, uint32_t length, uint32_t* outSize) {
  const uint32_t n = sliceCount(size, offset, length);
  // The ranges can overlap, hence memmove: with offset 10 and n 50, bytes 10 to 59 move to 0 to
  // 49. The block keeps its full size, and bytes after the slice are leftovers.
  if (offset && n) std::memmove(buf, buf + offset, n);
  if (outSize) *outSize = n;
}

// Takes the handle by value, so the file is closed on return, whatever the outcome.
uint8_t* readFbx(FileHandle h, uint32_t stored, uint32_t* outSize, uint32_t offset, uint32_t length,
                 const std::string& name) {
  if (!h) return nullptr;
  uint32_t size = 0;
  uint8_t* buf = unpack(h, stored, nullptr, &size, name);
  if (!buf) return nullptr;
  moveSlice(buf, size, offset, length, outSize);
  return buf;
}

void readFbxInto(FileHandle h, uint32_t stored, void* buffer, uint32_t* outSize, uint32_t offset,
                 uint32_t length, const std::string& name) {
  if (!h || !buffer) return;
  uint32_t size = 0;
  if (!unpack(h, stored, static_cast<uint8_t*>(buffer), &size, name)) return;
  moveSlice(static_cast<uint8_t*>(buffer), size, offset, length, outSize);
}

}  // namespace

uint8_t* FILreadFbx(const char* name, uint32_t* outSize, uint32_t offset, uint32_t length) {
  uint32_t stored = 0;
  FileHandle h = FILopenData(name, &stored);
  return readFbx(std::move(h), stored, outSize, offset, length, name);
}

uint8_t* FILreadFbxW(const char16_t* name, uint32_t* outSize, uint32_t offset, uint32_t length) {
  uint32_t stored = 0;
  FileHandle h = FILopenDataW(name, &stored);
  return readFbx(std::move(h), stored, outSize, offset, length, FILtoSjis(name));
}

void FILreadFbxInto(const char* name, void* buffer, uint32_t* outSize, uint32_t offset, uint32_t length) {
  uint32_t stored = 0;
  FileHandle h = FILopenData(name, &stored);
  readFbxInto(std::move(h), stored, buffer, outSize, offset, length, name);
}

void FILreadFbxIntoW(const char16_t* name, void* buffer, uint32_t* outSize, uint32_t offset, uint32_t length) {
  uint32_t stored = 0;
  FileHandle h = FILopenDataW(name, &stored);
  readFbxInto(std::move(h), stored, buffer, outSize, offset, length, FILtoSjis(name));
}

uint8_t* FILreadFile(const char* name, uint32_t* outSize, uint32_t offset, uint32_t length) {
  if (!name) return nullptr;
  if (isFbxName(name)) return FILreadFbx(name, outSize, offset, length);
  uint32_t stored = 0;
  FileHandle h = FILopenData(name, &stored);
  if (!h) return nullptr;
  const uint32_t n = sliceCount(stored, offset, length);
  // The skip counts from where FILopenData left the handle, since data in an archive need not
  // begin at byte 0 of the open file.
  if (offset && !h.skip(offset)) return nullptr;
  // An offset past the end gives n = 0, and the caller gets a valid 1-byte buffer with a count of
  // 0, not null.
  auto* buf = static_cast<uint8_t*>(std::calloc(n ? n : 1, 1));
  if (!buf) return nullptr;
  if (!h.readExact(buf, n)) {
    std::free(buf);
    return nullptr;
  }
  // SCMunscramble takes the count by pointer, so outSize is filled afterwards with the value it
  // leaves.
  uint32_t count = n;
  if (FILfound().FoundScrambled) SCMunscramble(buf, &count);
  if (outSize) *outSize = count;
  return buf;
}

void FILreadFileInto(const char* name, void* buffer, uint32_t* outSize, uint32_t offset, uint32_t length) {
  if (!name || !buffer) return;
  if (isFbxName(name)) return FILreadFbxInto(name, buffer, outSize, offset, length);
  uint32_t stored = 0;
  FileHandle h = FILopenData(name, &stored);
  if (!h) return;
  const uint32_t n = sliceCount(stored, offset, length);
  if (offset && !h.skip(offset)) return;
  // After a failed read the buffer may hold part of the data, while outSize keeps its old value.
  if (!h.readExact(buffer, n)) return;
  uint32_t count = n;
  if (FILfound().FoundScrambled) SCMunscramble(static_cast<uint8_t*>(buffer), &count);
  if (outSize) *outSize = count;
}

int FILgetTime(uint64_t* outTime, const char* name) {
  if (!outTime || !name) return 0;
  FileHandle h = FILopenData(name, nullptr);
  if (!h) return 0;
  // outTime is written only when the answer is 1.
  return h.lastWriteTime(outTime) ? 1 : 0;
}
