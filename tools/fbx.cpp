// tarvose-tool fbx unpack | pack: the FBX decoder, and our packer.
#include <filesystem>

#include "platform/files/fbx.h"
#include "platform/files/paths.h"
#include "tools/tool.h"

// Converts one host file to or from the FBX format. Input and result are held whole in memory, and
// the output is written only after the conversion has succeeded.
int TOOLfbx(std::span<const std::string_view> args) {
  if (args.size() != 3 || (args[0] != "unpack" && args[0] != "pack"))
    return TOOLfail("usage: tarvose-tool fbx unpack|pack IN OUT");
  const std::string in = TOOLabsolutePath(args[1]), out = TOOLabsolutePath(args[2]);
  std::vector<uint8_t> data;
  if (!TOOLreadHostFile(in, data)) return TOOLfail("cannot read " + in);
  std::vector<uint8_t> result;
  if (args[0] == "unpack") {
    if (data.size() < FBX_HEADER_BYTES || std::string_view(reinterpret_cast<const char*>(data.data()), 3) != "FBX" ||
        data[3] != 1 || data.size() > 0xFFFFFFFFu)
      return TOOLfail(in + " is not an FBX image");
    const uint32_t size = FBXgetSize(data.data(), data.size());
    // The size is the file's own claim, so it is held against the most this many packed bytes can
    // yield before memory is taken for it.
    if (size > FBXmostUnpacked(data.size())) return TOOLfail(in + ": damaged FBX stream");
    result.resize(size);
    if (!FBXdecompress(result.data(), data.data(), static_cast<uint32_t>(data.size())))
      return TOOLfail(in + ": damaged FBX stream");
  } else {
    if (data.size() > 0xFFFFFFFFu) return TOOLfail(in + " is larger than 4 GiB");
    char ext[3] = {0, 0, 0};
    const std::string e = std::filesystem::path(in).extension().string();
    // Starts at 1 to skip the dot: ".gz" leaves the last byte zero, and ".jpeg" is cut to "jpe".
    for (size_t i = 1; i < e.size() && i <= 3; ++i) ext[i - 1] = e[i];
    result = FBXpack(data, ext);
  }
  if (!FILwriteHostFile(out, result.data(), result.size())) return TOOLfail("cannot write " + out);
  return 0;
}
