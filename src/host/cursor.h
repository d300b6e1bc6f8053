// Cursor files (static and animated) read into frames, and the system cursor they become.
//
// A file is recognised by its content, whatever its extension: a RIFF "ACON" file is animated,
// a cursor or icon directory is static. Pixels are B,G,R,A bytes, top row first.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct CursorImage {
  int32_t width = 0, height = 0;
  int32_t hotX = 0, hotY = 0;
  std::vector<uint8_t> pixels;  // width * height * 4
};

struct CursorStep {
  int32_t frame = 0;     // index into frames
  int32_t jiffies = 0;   // duration in 1/60 s
};

struct CursorData {
  std::vector<CursorImage> frames;
  std::vector<CursorStep> steps;  // one step for a static cursor
  bool animated = false;
};

// Reads a cursor file held in memory; false with a reason for anything it cannot take.
bool HOSTparseCursor(std::span<const uint8_t> file, CursorData& out, std::string& error);

// The system cursor: a parsed cursor, the standard arrow, or none (hidden).
using HostCursor = int32_t;  // 0: none
HostCursor HOSTcreateCursor(const CursorData& data);
HostCursor HOSTarrowCursor();
void HOSTfreeCursor(HostCursor cursor);
// Shows that cursor (0 hides the pointer); an animated one steps with the clock.
void HOSTsetCursor(HostCursor cursor);
// Advances an animated cursor shown by HOSTsetCursor; called once a frame.
void HOSTanimateCursor();
