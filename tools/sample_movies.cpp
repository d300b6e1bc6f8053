// Writes the sample game's movie: three seconds of numbered frames with a tone, MPEG-1.
#include <cstdio>
#include <filesystem>

#include "tools/movie_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sample-movies GAME_DIR\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "Movie";
  std::filesystem::create_directories(dir);
  MovieClipSpec spec;
  spec.width = 160;
  spec.height = 120;
  spec.frames = 75;
  spec.toneHz = 523.25;
  if (!TOOLwriteMovieClip((dir / "sample_clip.mpg").string(), spec)) {
    std::fprintf(stderr, "sample-movies: ffmpeg could not write the clip\n");
    return 1;
  }
  return 0;
}
