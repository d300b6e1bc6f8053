// tarvose-tool picture: decodes one picture file with the loader's own decoders and writes
// the surface as an RGBA PNG.
#include <cctype>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/display/picture.h"
#include "platform/files/fbx.h"
#include "platform/display/surface.h"
#include "tools/png_file.h"
#include "tools/tool.h"

namespace {

// Turns one picture file into a PNG through a heap surface. Input whose name ends in .fbx, in
// upper or lower case, is unpacked first, so the later steps see the contained BMP or PNG bytes
// either way. The header is then measured, a surface of that size is decoded into, and its pixels
// are written out. Each stage stops with its own message on failure.
bool endsWithFbx(std::string_view path) {
  if (path.size() < 4) return false;
  std::string ext(path.substr(path.size() - 4));
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".fbx";
}

}  // namespace

int TOOLpicture(std::span<const std::string_view> args) {
  if (args.size() != 2) return TOOLfail("usage: tarvose-tool picture IN OUT.png");
  const std::string in(args[0]), out(args[1]);
  std::ifstream f(in, std::ios::binary);
  if (!f) return TOOLfail("picture: cannot read " + in);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (endsWithFbx(in)) {
    const uint32_t size = FBXgetSize(data.data(), data.size());
    if (size == 0) return TOOLfail("picture: not an FBX file: " + in);
    // The size comes from the file itself, so it is checked before that much memory is allocated;
    // exactly 256 MiB still passes.
    if (size > (256u << 20)) return TOOLfail("picture: FBX file claims too large a picture: " + in);
    std::vector<uint8_t> unpacked(size);
    if (!FBXdecompress(unpacked.data(), data.data(), static_cast<uint32_t>(data.size())))
      return TOOLfail("picture: damaged FBX file: " + in);
    data.swap(unpacked);
  }
  int32_t width = 0, height = 0;
  bool png = false;
  if (!IMGpictureSize(data, width, height, png)) return TOOLfail("picture: not a readable BMP or PNG: " + in);
  if (width == 0 || height == 0) return TOOLfail("picture: the picture has no pixels: " + in);
  Surface* s = DXGLnewSurface(width, height, SURF_HEAP);
  if (!s) return TOOLfail("picture: picture too large: " + in);
  // Both results are kept until the surface is deleted, so failures release it too. A failed
  // decode also leaves written false, hence decoded is tested first.
  const bool decoded = IMGdecodePicture(*s, data, png) != 0;
  const bool written = decoded && TOOLwritePng(out, s->pixels, width, height, s->pitch, false);
  DXGLdeleteSurface(s);
  if (!decoded) return TOOLfail("picture: decoding failed: " + in);
  if (!written) return TOOLfail("picture: cannot write " + out);
  return 0;
}
