// tarvose-tool: writes B,G,R,A pixel rows as a PNG file.
#pragma once
#include <cstdint>
#include <string>

// Writes width x height pixels (pitch bytes per row) as an RGBA PNG; with opaque the alpha
// of every pixel is written as 255. False (and no file left) when the file cannot be written.
bool TOOLwritePng(const std::string& path, const uint8_t* bgra, int32_t width, int32_t height, int32_t pitch,
                  bool opaque);
