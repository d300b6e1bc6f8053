// Writes the sample game's start-up script until the sample is compiled from its sources.
#include <cstdio>

#include "tools/image_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write-idle-script OUT.gkx\n");
    return 1;
  }
  const std::vector<uint8_t> image = TOOLidleScriptImage();
  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(image.data(), 1, image.size(), f) != image.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "write-idle-script: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
