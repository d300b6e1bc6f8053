// The sample game's picture writers: the shared BMP writer and the pictures of each scene.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>

// B, G, R, A of pixel (x, y).
using SamplePainter = std::function<void(int x, int y, uint8_t (&px)[4])>;

// A 32-bit top-down BMP of w x h pixels; false when it cannot be written.
bool SAMPLEwriteBmp32(const std::filesystem::path& path, int w, int h, const SamplePainter& paint);
// A colour value rounded and kept within 0 to 255.
uint8_t SAMPLEbyte(double v);
// The cells scene: a frame sheet of a turning star and the parts of a framed box.
bool SAMPLEdrawCellPictures(const std::filesystem::path& dir);
// The town scene's pictures: map, hit mask, icons and their mask, day boxes, digits, bars and
// the location pictures.
bool SAMPLEwriteTownPictures(const std::filesystem::path& dir);
// The system menu's popup frame and items and the backlog's panel, indicators and buttons.
bool SAMPLEwriteMenuPictures(const std::filesystem::path& dir);
