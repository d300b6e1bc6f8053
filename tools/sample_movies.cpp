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
  MovieClipParams params;
  params.width = 160;
  params.height = 120;
  params.frames = 75;
  params.toneHz = 523.25;
  if (!TOOLwriteMovieClip((dir / "sample_clip.mpg").string(), params)) {
    std::fprintf(stderr, "sample-movies: ffmpeg could not write the clip\n");
    return 1;
  }
  return 0;
}
