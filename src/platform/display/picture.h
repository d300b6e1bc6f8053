// Picture decoding: BMP through the twelve row converters, PNG through libpng.
//
// Every decoder works from a memory buffer; nothing here reads files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

struct Surface;

// A row converter: height rows of width pixels, from the first source row (srcStep bytes to
// the next, negative for a bottom-up file) into the first destination row.
using IMGrowConverter = void (*)(const uint8_t* src, int32_t width, int32_t height, uint8_t* dst,
                                 ptrdiff_t srcStep, int32_t dstPitch, const uint8_t* palette);

void IMGconvPal8To16(const uint8_t*, int32_t, int32_t, uint8_t*, ptrdiff_t, int32_t, const uint8_t*);
void IMGconvPal8To24(const uint8_t*, int32_t, int32_t, uint8_t*, ptrdiff_t, int32_t, const uint8_t*);
void IMGconvPal8To32(const uint8_t*, int32_t, int32_t, uint8_t*, ptrdiff_t, int32_t, const uint8_t*);
void IMGconv16To16(const uint8_t*, int32_t, int32_t, uint8_t*, ptrdiff_t, int32_t, const uint8_t*);
void IMGconv16To24(const uint8_t*, int32_t, int32_t, uint8_t*, ptrdiff_t, int32_t, const uint8_t*);
void IMGconv16To32(const uint8_t*, int32_t, int32_t, uint8_t*, ptrdiff_t, int32_t, const uint8_t*);
void IMGconv24To16(const uint8_t*, int32_t, int32_t, uint8_t*, ptrdiff_t, int32_t, const uint8_t*);
void IMGconv24To24(const uint8_t*, int32_t, int32_t, uint8_t*, ptrdiff_t, int32_t, const uint8_t*);
void IMGconv24To32(const uint8_t*, int32_t, int32_t, uint8_t*, ptrdiff_t, int32_t, const uint8_t*);
void IMGconv32To16(const uint8_t*, int32_t, int32_t, uint8_t*, ptrdiff_t, int32_t, const uint8_t*);
void IMGconv32To24(const uint8_t*, int32_t, int32_t, uint8_t*, ptrdiff_t, int32_t, const uint8_t*);
void IMGconv32To32(const uint8_t*, int32_t, int32_t, uint8_t*, ptrdiff_t, int32_t, const uint8_t*);

// The converter for a file depth (8, 16, 24, 32) and a surface depth (16, 24, 32), or null.
IMGrowConverter IMGfindConverter(int32_t fileBits, int32_t surfaceBits);

// 1 with the size and 32 bits when the data is a PNG whose header libpng reads; 0 otherwise.
int IMGprobePng(const uint8_t* data, size_t length, int32_t* outBits, int32_t* outWidth, int32_t* outHeight);
// Decodes into top-down rows of B,G,R,A; 1 or 0. A decode that fails part-way leaves the
// rows zero-filled.
int IMGdecodePng(uint8_t* pixels, int32_t bytesPerPixel, int32_t pitch, const uint8_t* data, size_t length);

struct BmpInfo {
  uint32_t dataOffset = 0;
  int32_t width = 0;
  int32_t height = 0;  // as stored: negative for top-down rows
  int32_t bits = 0;
};
// Reads the header fields a BMP load uses; 0 when the data is too short for them or for
// the pixels of the stored rows (the last row's padding may be missing).
int IMGreadBmpInfo(std::span<const uint8_t> data, BmpInfo& info);
// Converts the stored rows into the surface; a depth without a converter leaves it zeroed.
void IMGdecodeBmp(Surface& surface, std::span<const uint8_t> data, const BmpInfo& info);

// The picture's size (PNG or BMP); 0 when it is neither readable.
int IMGpictureSize(std::span<const uint8_t> data, int32_t& width, int32_t& height, bool& isPng);
// Decodes a picture into a surface of its size; 0 when a PNG failed to decode.
int IMGdecodePicture(Surface& surface, std::span<const uint8_t> data, bool isPng);
