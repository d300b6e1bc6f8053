// File layer: FBX unpacking against a plain copy, scrambling, and name lookup over full rows.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/files/archive.h"
#include "platform/files/fbx.h"
#include "platform/files/scrambler.h"

namespace {

// About seven bytes in eight follow a ramp that rises by one every 64 bytes and wraps after
// 16,384; the rest are random. Packing thus finds runs, but broken ones. Byte 6400, for instance,
// is usually 100.
std::vector<uint8_t> pictureLike(size_t n) {
  std::mt19937 rng(3);
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t((rng() % 8) ? (i / 64) & 0xFF : rng());
  return v;
}

void BM_FbxUnpack(benchmark::State& state) {
  const std::vector<uint8_t> plain = pictureLike(800 * 600 * 4);
  // Packed once outside the loop, so only the unpacking is timed.
  const std::vector<uint8_t> packed = FBXpack(plain, "BMP");
  std::vector<uint8_t> out(plain.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(FBXdecompress(out.data(), packed.data(), uint32_t(packed.size())));
  }
  // Counts unpacked bytes, to compare directly with BM_PlainCopy over the same data.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plain.size()));
}
BENCHMARK(BM_FbxUnpack);

void BM_PlainCopy(benchmark::State& state) {
  const std::vector<uint8_t> plain = pictureLike(800 * 600 * 4);
  std::vector<uint8_t> out(plain.size());
  for (auto _ : state) {
    std::memcpy(out.data(), plain.data(), plain.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plain.size()));
}
BENCHMARK(BM_PlainCopy);

void BM_Unscramble(benchmark::State& state) {
  std::vector<uint8_t> buf(284132 + 8);
  SCMsetKeyMode(SCM_KEY_VALUE);
  SCMderiveKey(SCMengineKeyValue());
  for (auto _ : state) {
    // Set anew on each pass because both calls take the length by pointer and may change it; the
    // buffer has 8 bytes to spare beyond it.
    uint32_t n = 284132;
    SCMscramble(buf.data(), &n);
    SCMunscramble(buf.data(), &n);
  }
  // Each pass goes over the data twice, once in each direction.
  state.SetBytesProcessed(int64_t(state.iterations()) * 2 * 284132);
}
BENCHMARK(BM_Unscramble);

// A name missing from 64 rows of 2000 entries: the worst case of every lookup.
void BM_LookupMiss(benchmark::State& state) {
  ArchiveTable.reset();
  for (int r = 0; r < ARCHIVE_ROWS; ++r) {
    ArchiveRow& row = ArchiveTable.Rows[r];
    row.Filled = true;
    row.Prefix = "Graph\\";
    row.Count = 2000;
    row.Index.resize(2000);
    for (uint32_t i = 0; i < 2000; ++i) {
      char name[32];
      // Numbers run on from row to row, so no name repeats. From 100000 they take six digits: the
      // last, b127999.png, fills the 12 bytes copied below exactly, with its terminator.
      std::snprintf(name, sizeof name, "b%05u.png", i + uint32_t(r) * 2000);
      std::memcpy(row.Index[i].Name, name, 12);
      row.Lookup.emplace(FPKfoldKey(FPKentryKey(row, row.Index[i])), i);
    }
  }
  for (auto _ : state) {
    // One iteration is a miss in every row, so the time shown is for ARCHIVE_ROWS lookups, not
    // one.
    for (int r = 0; r < ARCHIVE_ROWS; ++r) benchmark::DoNotOptimize(FPKfind("Graph\\missing.png", nullptr, r));
  }
  ArchiveTable.reset();
}
BENCHMARK(BM_LookupMiss);

}  // namespace
