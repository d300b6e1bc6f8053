// Test and sample movies: MPEG-1 program streams made by the ffmpeg command from generated
// frames, each carrying its number as eight bars, and a generated tone.
#pragma once
#include <cstdint>
#include <string>

struct MovieClipParams {
  int width = 160;
  int height = 128;
  int frames = 25;
  int fps = 25;
  double toneHz = 440.0;  // 0: no sound
  bool video = true;
};

// The bars: the top half of the picture is eight equal columns, column b white when bit b
// (from the left, most significant first) of the frame number is set, black otherwise; the
// bottom half is a fixed colour.
enum : uint32_t { MOVIE_CLIP_LOWER_RGB = 0x2060C0 };

// Writes the clip to path (scratch files beside it, removed again); false when ffmpeg fails.
bool TOOLwriteMovieClip(const std::string& path, const MovieClipParams& params);
// Reads the frame number from B,G,R,A pixels of a clip's picture shown at w x h.
int TOOLreadMovieBars(const uint8_t* pixels, int pitch, int w, int h);
