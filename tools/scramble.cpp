// tarvose-tool scramble | unscramble: the engine's scrambler with the keys start-up sets.
#include "platform/files/paths.h"
#include "platform/files/scrambler.h"
#include "tools/tool.h"

namespace {

// Both commands take one path: read all of IN into memory, set the engine's keys, transform the
// buffer in place and write OUT. The flag picks the direction, and input that fails a check
// returns before OUT is written.
int run(std::span<const std::string_view> args, bool forward) {
  if (args.size() != 2) return TOOLfail(forward ? "usage: tarvose-tool scramble IN OUT" : "usage: tarvose-tool unscramble IN OUT");
  const std::string in = TOOLabsolutePath(args[0]), out = TOOLabsolutePath(args[1]);
  std::vector<uint8_t> data;
  if (!TOOLreadHostFile(in, data)) return TOOLfail("cannot read " + in);
  // Keeps the rounding and the eight extra bytes below within 32 bits.
  if (data.size() > 0xFFFFFFF0u) return TOOLfail(in + " is too large");
  TOOLengineKeys();
  uint32_t n = static_cast<uint32_t>(data.size());
  if (forward) {
    // Room must exist before the call: 5 bytes round up to 8, plus 8 makes 16.
    data.resize(((n + 3) & ~3u) + 8);
    SCMscramble(data.data(), &n);
  } else if (!SCMunscramble(data.data(), &n)) {
    return TOOLfail(in + ": the trailer does not check (not scrambled with these keys)");
  }
  if (!FILwriteHostFile(out, data.data(), n)) return TOOLfail("cannot write " + out);
  return 0;
}

}  // namespace

int TOOLscramble(std::span<const std::string_view> args) { return run(args, true); }
int TOOLunscramble(std::span<const std::string_view> args) { return run(args, false); }
