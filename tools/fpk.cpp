// tarvose-tool fpk list | pack: the rows an archive fills, and a packer in the index order.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "host/bytes.h"
#include "host/codepage.h"
#include "platform/files/archive.h"
#include "platform/files/paths.h"
#include "platform/files/scrambler.h"
#include "tools/tool.h"

namespace {

// Lists an archive through the engine's own opening code, or builds one from host files. The list
// command fills the shared ArchiveTable and prints its rows. The pack command reads all its
// arguments first, then loads and optionally scrambles the files, sorts them, and lays out header,
// index and data in one buffer that is written last, so an earlier failure leaves no new archive.
int list(std::span<const std::string_view> args) {
  if (args.size() != 1) return TOOLfail("usage: tarvose-tool fpk list ARCHIVE");
  const std::filesystem::path path(TOOLabsolutePath(args[0]));
  // Opened as start-up opens a bare name: the folder on the command line is no prefix.
  FILsetFolders(path.parent_path().string(), "");
  // The loop below prints every filled row, so the table is reset before the open.
  ArchiveTable.reset();
  const std::string name = TOOLengineName(path.filename().string());
  const int32_t rows = FPKopen(name.c_str(), 0);
  for (int32_t r = 0; r < ARCHIVE_ROWS; ++r) {
    const ArchiveRow& row = ArchiveTable.Rows[r];
    if (!row.Filled) continue;
    for (const ArchiveEntry& e : row.Index)
      std::printf("%d\t%s\t%u\t%u\n", r, HOSTsjisToUtf8(FPKentryKey(row, e)).c_str(), e.Size,
                  (e.Flags & FPK_FLAG_SCRAMBLED) ? 1u : 0u);
  }
  std::fflush(stdout);
  if (rows == 0) {
    // No rows has two causes, told apart by row 0: unfilled, the archive itself failed; filled,
    // one nested in it did.
    if (!ArchiveTable.Rows[0].Filled) return TOOLfail("cannot open archive " + std::string(args[0]));
    return TOOLfail("a nested archive of " + std::string(args[0]) + " cannot be opened");
  }
  return 0;
}

// One file to be packed. The data are the bytes as stored, so after scrambling their size is the
// padded one.
struct PackItem {
  std::string name;  // Shift-JIS
  std::vector<uint8_t> data;
  uint32_t flags = 0;
};

// The first word that is neither an option nor a prefix value is the output; later ones are
// inputs, and options may stand anywhere among them.
int pack(std::span<const std::string_view> args) {
  std::string out, prefix;
  bool scramble = false;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--prefix") {
      if (i + 1 >= args.size()) return TOOLfail("--prefix needs a value");
      prefix = TOOLengineName(args[++i]);
    } else if (args[i] == "--scramble") {
      scramble = true;
    } else if (args[i].starts_with("--")) {
      return TOOLfail("fpk pack: unknown option " + std::string(args[i]));
    } else if (out.empty()) {
      out = TOOLabsolutePath(args[i]);
    } else {
      files.push_back(TOOLabsolutePath(args[i]));
    }
  }
  if (out.empty()) return TOOLfail("usage: tarvose-tool fpk pack OUT.fpk [--prefix P] [--scramble] FILE...");
  // The 21 bytes are the 20 of fixed fields and the zero that ends the prefix.
  if (prefix.size() > FPK_HEADER_MAX - 21) return TOOLfail("the prefix is longer than 259 bytes");
  if (scramble) TOOLengineKeys();

  std::vector<PackItem> items;
  for (const std::string& f : files) {
    PackItem item;
    item.name = TOOLengineName(std::filesystem::path(f).filename().string());
    // The length counts Shift-JIS bytes, so a two-byte character takes two of the twelve.
    if (item.name.empty() || item.name.size() > FPK_NAME_BYTES)
      return TOOLfail("entry name longer than 12 bytes: " + f);
    for (const PackItem& other : items)
      if (FPKfoldKey(other.name) == FPKfoldKey(item.name)) return TOOLfail("two entries named " + f);
    if (!TOOLreadHostFile(f, item.data)) return TOOLfail("cannot read " + f);
    // Nested archives stay raw: their headers are read as they are stored.
    const char* ext = FILfindExt(item.name.c_str());
    const bool nested = FPKfoldKey(ext) == "fpk";
    if (scramble && !nested) {
      // Leaves room for the padding below: 0xFFFFFFF0 + 8 still fits in 32 bits.
      if (item.data.size() > 0xFFFFFFF0u) return TOOLfail("file too large: " + f);
      uint32_t n = static_cast<uint32_t>(item.data.size());
      // Rounds up to whole 32-bit words and adds eight bytes: 10 bytes of data get 12 + 8 = 20.
      // The count n keeps the unpadded 10 for the call.
      item.data.resize(((n + 3) & ~3u) + 8);
      SCMscramble(item.data.data(), &n);
      item.flags = FPK_FLAG_SCRAMBLED;
    }
    items.push_back(std::move(item));
  }
  std::stable_sort(items.begin(), items.end(), [&](const PackItem& a, const PackItem& b) {
    return FPKcollate(prefix + a.name, prefix + b.name) < 0;
  });

  const size_t header = 20 + prefix.size() + 1;
  std::vector<uint8_t> bytes(header + items.size() * FPK_ENTRY_BYTES, 0);
  // The literal is split because "\0" run together with "0100" would be read as a longer octal
  // escape.
  std::copy_n("FPK\0" "0100", 8, bytes.begin());
  HOSTwriteU32(bytes.data() + 8, static_cast<uint32_t>(header));
  HOSTwriteU32(bytes.data() + 12, static_cast<uint32_t>(items.size()));
  std::copy(prefix.begin(), prefix.end(), bytes.begin() + 20);
  for (size_t i = 0; i < items.size(); ++i) {
    if (bytes.size() + items[i].data.size() > 0xFFFFFFFFu) return TOOLfail("archive larger than 4 GiB");
    const size_t at = header + i * FPK_ENTRY_BYTES;
    HOSTwriteU32(bytes.data() + at, items[i].flags);
    // The index space is already reserved, so the buffer's present end is where this item's data
    // will start. This must be read before the insert below.
    HOSTwriteU32(bytes.data() + at + 4, static_cast<uint32_t>(bytes.size()));
    HOSTwriteU32(bytes.data() + at + 8, static_cast<uint32_t>(items[i].data.size()));
    // No terminator is written; the buffer's zeros pad a shorter name.
    std::copy(items[i].name.begin(), items[i].name.end(), bytes.begin() + long(at) + 12);
    bytes.insert(bytes.end(), items[i].data.begin(), items[i].data.end());
  }
  if (!FILwriteHostFile(out, bytes.data(), bytes.size())) return TOOLfail("cannot write " + out);
  return 0;
}

}  // namespace

int TOOLfpk(std::span<const std::string_view> args) {
  if (!args.empty() && args[0] == "list") return list(args.subspan(1));
  if (!args.empty() && args[0] == "pack") return pack(args.subspan(1));
  return TOOLfail("usage: tarvose-tool fpk list ARCHIVE | fpk pack OUT.fpk [--prefix P] [--scramble] FILE...");
}
