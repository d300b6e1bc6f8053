// FBX packed images: a 16-byte header and an LZ77-style stream of blocks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

enum : uint32_t { FBX_HEADER_BYTES = 16, FBX_MAX_DISTANCE = 2048 };

// One unpacking's positions; each unpacking keeps its own, so threads may unpack at once.
struct FbxDecoder {
  const uint8_t* In = nullptr;
  size_t InPos = 0;
  size_t InLen = 0;
  uint8_t* Out = nullptr;
  size_t OutPos = 0;
  size_t OutLen = 0;
  bool Failed = false;
};

// The unpacked size when data begins with "FBX" and version 1, else 0.
uint32_t FBXgetSize(const void* data);
// The same, 0 also when fewer than the 16 header bytes are given.
uint32_t FBXgetSize(const void* data, size_t length);
// The most bytes a stream of length bytes, header included, can unpack to: a header that
// claims more is damaged, and the readers refuse it before allocating what it claims.
uint64_t FBXmostUnpacked(size_t length);
// Unpacks the whole stream into destination (which holds the unpacked size); 1, or 0 when the
// header is wrong or the stream is damaged (destination then holds what was produced).
int FBXdecompress(void* destination, const void* data, uint32_t length);
// Decodes one block; the bytes produced (state.Failed tells a damaged stream).
size_t FBXdecodeBlock(FbxDecoder& state);
// The forward byte-by-byte copy of back-references (overlap repeats a pattern).
void FBXcopyBytes(uint8_t* destination, const uint8_t* source, size_t count);
// Our packer: a valid stream with back-references; ext is the informative 3-byte extension.
std::vector<uint8_t> FBXpack(std::span<const uint8_t> data, const char ext[3]);
