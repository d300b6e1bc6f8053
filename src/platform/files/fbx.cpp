// FBX packed images: a 16-byte header and an LZ77-style stream of blocks.
#include "platform/files/fbx.h"

#include <algorithm>
#include <cstring>

#include "host/bytes.h"

namespace {

// Unpacks and builds streams of literal runs and back-references behind a 16-byte header that
// holds the unpacked size at offset 12. FBXdecompress checks the header and calls FBXdecodeBlock
// until the output is full; one FbxDecoder carries the positions from block to block, and output
// is written through literals and backCopy, which check the room first. FBXpack goes the other way
// by greedy matching, with TagWriter placing control bytes where the decoder looks for them. The
// length and distance biases of the two sides must change together.
bool takeByte(FbxDecoder& s, uint8_t& b) {
  if (s.InPos >= s.InLen) return false;
  b = s.In[s.InPos++];
  return true;
}

// InPos and OutPos stay within their lengths, so these subtractions cannot wrap.
bool literals(FbxDecoder& s, size_t n) {
  if (n > s.InLen - s.InPos || n > s.OutLen - s.OutPos) return false;
  std::memcpy(s.Out + s.OutPos, s.In + s.InPos, n);
  s.InPos += n;
  s.OutPos += n;
  return true;
}

// Distance counts back over all output so far, so a copy may reach into an earlier block. A length
// above the distance is valid and repeats the pattern.
bool backCopy(FbxDecoder& s, size_t length, size_t distance) {
  if (distance > s.OutPos || length > s.OutLen - s.OutPos) return false;
  FBXcopyBytes(s.Out + s.OutPos, s.Out + s.OutPos - distance, length);
  s.OutPos += length;
  return true;
}

}  // namespace

// Reads as far as offset 15 with no length to check, so the caller must hold 16 bytes; the
// overload below tests that first.
uint32_t FBXgetSize(const void* data) {
  if (!data) return 0;
  const auto* p = static_cast<const uint8_t*>(data);
  if (std::memcmp(p, "FBX", 3) != 0 || p[3] != 1) return 0;
  return HOSTreadU32(p + 12);
}

uint32_t FBXgetSize(const void* data, size_t length) { return length < FBX_HEADER_BYTES ? 0 : FBXgetSize(data); }

uint64_t FBXmostUnpacked(size_t length) {
  // The longest copy, 2083 bytes, takes three input bytes besides its share of a control byte.
  return length > FBX_HEADER_BYTES ? uint64_t(length - FBX_HEADER_BYTES) * 2083 / 3 : 0;
}

void FBXcopyBytes(uint8_t* destination, const uint8_t* source, size_t count) {
  // Apart regions copy in one go; an overlap must go byte by byte to repeat its pattern.
  if (destination >= source + count) {
    std::memcpy(destination, source, count);
    return;
  }
  // With distance 1 and count 5, each byte written is the source of the next, so one byte is
  // repeated five times.
  for (size_t i = 0; i < count; ++i) destination[i] = source[i];
}

// A control byte holds four 2-bit tags, lowest bits first, and their operands follow in the same
// order. Two separators with no data between them end the block.
size_t FBXdecodeBlock(FbxDecoder& s) {
  const size_t start = s.OutPos;
  int separators = 0;
  uint8_t control = 0;
  int tagsLeft = 0;
  for (;;) {
    // A stream may end right after its last data once everything is unpacked.
    if (s.InPos >= s.InLen && s.OutPos == s.OutLen && s.OutPos > start) return s.OutPos - start;
    if (tagsLeft == 0) {
      if (!takeByte(s, control)) break;
      tagsLeft = 4;
    }
    const int tag = control & 3;
    control >>= 2;
    --tagsLeft;
    uint8_t b = 0, k = 0, hi = 0, lo = 0;
    bool ok = true;
    switch (tag) {
      case 0:
        ok = literals(s, 1);
        separators = 0;
        break;
      case 1:
        ok = takeByte(s, k) && literals(s, size_t(k) + 2);
        separators = 0;
        break;
      case 2: {
        ok = takeByte(s, hi) && takeByte(s, lo);
        const uint32_t w = uint32_t(hi) * 256 + lo;
        // The big-endian word keeps length - 4 in its low 5 bits and distance - 1 in the 11 above:
        // 0x0046 gives length 6 + 4 = 10 and distance 2 + 1 = 3.
        ok = ok && backCopy(s, (w & 0x1F) + 4, ((w >> 5) & 0x7FF) + 1);
        separators = 0;
        break;
      }
      default:
        if (!takeByte(s, b)) {
          ok = false;
          break;
        }
        switch (b & 0xC0) {
          case 0x00:
            // Fourteen bits over a base of 258 give 258 to 16641 literals, going on where tag 1
            // stops at 257.
            ok = takeByte(s, k) && literals(s, size_t(b & 0x3F) * 256 + k + 258);
            separators = 0;
            break;
          case 0x40: {
            ok = takeByte(s, hi) && takeByte(s, lo);
            const uint32_t w = uint32_t(hi) * 256 + lo;
            ok = ok && backCopy(s, size_t(b & 0x3F) * 32 + (w & 0x1F) + 36, ((w >> 5) & 0x7FF) + 1);
            separators = 0;
            break;
          }
          // Writes nothing and leaves the separator count alone, so separators on either side of
          // it still end the block.
          case 0x80:
            break;
          default: {
            const size_t skip = b & 0x3F;
            if (skip > s.InLen - s.InPos) {
              ok = false;
              break;
            }
            s.InPos += skip;
            // Tags left in this control byte are dropped; the next operation starts with a new
            // one.
            tagsLeft = 0;
            if (++separators == 2) return s.OutPos - start;
            break;
          }
        }
    }
    if (!ok) break;
  }
  s.Failed = true;
  return s.OutPos - start;
}

int FBXdecompress(void* destination, const void* data, uint32_t length) {
  if (!data || length < FBX_HEADER_BYTES) return 0;
  const auto* in = static_cast<const uint8_t*>(data);
  if (std::memcmp(in, "FBX", 3) != 0 || in[3] != 1) return 0;
  FbxDecoder s;
  s.In = in;
  s.InLen = length;
  s.InPos = FBX_HEADER_BYTES;
  s.Out = static_cast<uint8_t*>(destination);
  s.OutLen = HOSTreadU32(in + 12);
  if (s.OutLen && !destination) return 0;
  // A block that yields nothing while output is still owed counts as damage. A size of 0 skips the
  // loop and succeeds without reading the stream.
  while (s.OutPos < s.OutLen) {
    const size_t produced = FBXdecodeBlock(s);
    if (s.Failed || produced == 0) return 0;
  }
  return 1;
}

// ---- the packer ----

namespace {

// Writes tags into control bytes as the decoder reads them: a control byte precedes the
// operands of its four operations.
struct TagWriter {
  std::vector<uint8_t>& out;
  // An index rather than a pointer, because out may move its storage as operands are appended.
  size_t controlAt = 0;
  // Four means no control byte is open, so the first tag creates one.
  int used = 4;
  void tag(int t) {
    if (used == 4) {
      controlAt = out.size();
      out.push_back(0);
      used = 0;
    }
    out[controlAt] = static_cast<uint8_t>(out[controlAt] | (t << (2 * used)));
    ++used;
  }
  void separator() {
    tag(3);
    out.push_back(0xC0);
    used = 4;
  }
};

void emitLiterals(TagWriter& w, const uint8_t* p, size_t n) {
  while (n > 0) {
    if (n == 1) {
      w.tag(0);
      w.out.push_back(p[0]);
      return;
    }
    size_t take = n;
    if (take <= 257) {
      w.tag(1);
      w.out.push_back(static_cast<uint8_t>(take - 2));
    } else {
      // A run of 16642 goes out as 16641 and then a single literal. The cap keeps v within 0x3FFF,
      // so the top two bits of its high byte stay 0, the decoder's mark for long literals.
      if (take > 16641) take = 16641;
      const size_t v = take - 258;
      w.tag(3);
      w.out.push_back(static_cast<uint8_t>(v >> 8));
      w.out.push_back(static_cast<uint8_t>(v & 0xFF));
    }
    w.out.insert(w.out.end(), p, p + take);
    p += take;
    n -= take;
  }
}

// Needs length 4 to 2083 and distance 1 to 2048, or the bit fields would overlap. For length 100,
// v is 64: the first byte is 0x42 and the word's low five bits are 0.
void emitCopy(TagWriter& w, size_t length, size_t distance) {
  const uint32_t d = static_cast<uint32_t>(distance - 1) << 5;
  if (length <= 35) {
    const uint32_t word = d | uint32_t(length - 4);
    w.tag(2);
    w.out.push_back(static_cast<uint8_t>(word >> 8));
    w.out.push_back(static_cast<uint8_t>(word & 0xFF));
    return;
  }
  const size_t v = length - 36;
  const uint32_t word = d | uint32_t(v & 0x1F);
  w.tag(3);
  w.out.push_back(static_cast<uint8_t>(0x40 | (v >> 5)));
  w.out.push_back(static_cast<uint8_t>(word >> 8));
  w.out.push_back(static_cast<uint8_t>(word & 0xFF));
}

}  // namespace

std::vector<uint8_t> FBXpack(std::span<const uint8_t> data, const char ext[3]) {
  std::vector<uint8_t> out(FBX_HEADER_BYTES, 0);
  std::memcpy(out.data(), "FBX", 3);
  out[3] = 1;
  if (ext) std::memcpy(out.data() + 4, ext, 3);
  const uint32_t size = static_cast<uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) out[12 + i] = static_cast<uint8_t>(size >> (8 * i));
  if (data.empty()) return out;

  // Greedy matching over hash chains of 3-byte prefixes, limited to the 2048-byte window.
  constexpr size_t kHashSize = 1 << 15, kMaxLength = 2083, kMaxChain = 64;
  // head has the newest position for each hash and prev the one before it; -1 ends a chain.
  std::vector<int32_t> head(kHashSize, -1), prev(data.size(), -1);
  auto hash = [&](size_t i) {
    return ((uint32_t(data[i]) << 10) ^ (uint32_t(data[i + 1]) << 5) ^ data[i + 2]) & (kHashSize - 1);
  };
  TagWriter w{out};
  size_t literalStart = 0, i = 0;
  auto insert = [&](size_t at) {
    // The hash reads three bytes, so the last two positions are not entered.
    if (at + 3 > data.size()) return;
    const uint32_t h = hash(at);
    prev[at] = head[h];
    head[h] = static_cast<int32_t>(at);
  };
  while (i < data.size()) {
    size_t bestLen = 0, bestDist = 0;
    if (i + 4 <= data.size()) {
      int32_t cand = head[hash(i)];
      for (size_t chain = 0; cand >= 0 && chain < kMaxChain; ++chain, cand = prev[size_t(cand)]) {
        const size_t dist = i - size_t(cand);
        // Chains run from newest to oldest, so the remaining candidates are farther still.
        if (dist > FBX_MAX_DISTANCE) break;
        size_t len = 0;
        const size_t limit = std::min(kMaxLength, data.size() - i);
        while (len < limit && data[size_t(cand) + len] == data[i + len]) ++len;
        // The strict comparison keeps the nearest of equally long matches.
        if (len > bestLen) {
          bestLen = len;
          bestDist = dist;
        }
      }
    }
    // Shorter matches have no encoding; their bytes stay in the pending literals from literalStart
    // on.
    if (bestLen >= 4) {
      emitLiterals(w, data.data() + literalStart, i - literalStart);
      emitCopy(w, bestLen, bestDist);
      // Positions inside the copy are entered too, so later matches can start there.
      for (size_t j = 0; j < bestLen; ++j) insert(i + j);
      i += bestLen;
      literalStart = i;
    } else {
      insert(i);
      ++i;
    }
  }
  emitLiterals(w, data.data() + literalStart, data.size() - literalStart);
  w.separator();
  w.separator();
  return out;
}
