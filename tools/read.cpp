// tarvose-tool read: a name read from a game folder exactly as the runtime's readers read it.
#include <cstdio>

#include "host/codepage.h"
#include "host/mounts.h"
#include "platform/files/archive.h"
#include "platform/files/paths.h"
#include "platform/files/readers.h"
#include "platform/files/resolve.h"
#include "shell/app.h"
#include "tools/tool.h"

namespace {

// Reads one named file through the engine's own folder and archive lookup and copies its bytes to
// a file or to standard output. The arguments are parsed first, then the folders and archives are
// set up, since the lookup depends on them. With a kind given, the name is first resolved to a
// path; without one it is used as the path directly. Where the data was found is reported on
// standard error, which keeps standard output for the data alone.
bool knownKind(const std::string& kind) {
  for (const ResourceKindRow* r = ResourceKindTable; r->Kind; ++r)
    if (*r->Kind && FPKfoldKey(r->Kind) == FPKfoldKey(kind)) return true;
  return false;
}

// The kinds in table order, each once.
std::string kindList() {
  std::string list;
  const char* last = "";
  for (const ResourceKindRow* r = ResourceKindTable; r->Kind; ++r) {
    // Only the last kind listed is compared, so repeats are dropped when their rows are adjacent:
    // A, A, B gives "A, B".
    if (!*r->Kind || std::string_view(r->Kind) == last) continue;
    list += (list.empty() ? "" : ", ") + std::string(r->Kind);
    last = r->Kind;
  }
  return list;
}

}  // namespace

int TOOLread(std::span<const std::string_view> args) {
  std::string game, name, kind, out;
  bool haveKind = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--kind" || args[i] == "--out") {
      if (i + 1 >= args.size()) return TOOLfail(std::string(args[i]) + " needs a value");
      (args[i] == "--kind" ? kind : out) = std::string(args[i + 1]);
      // Remembered apart from the text, so an empty value still counts as a given kind.
      haveKind = haveKind || args[i] == "--kind";
      ++i;
    } else if (args[i].starts_with("--")) {
      return TOOLfail("read: unknown option " + std::string(args[i]));
    } else if (game.empty()) {
      game = TOOLabsolutePath(args[i]);
    } else if (name.empty()) {
      name = TOOLengineName(args[i]);
    } else {
      return TOOLfail("read: unexpected argument " + std::string(args[i]));
    }
  }
  if (game.empty() || name.empty())
    return TOOLfail("usage: tarvose-tool read GAME_DIR NAME [--kind KIND] [--out FILE]");
  if (!out.empty()) out = TOOLabsolutePath(out);

  APPfindDiscFolder(HOSTdiscMountPoints());
  FILsetFolders(game, App.AltFoldersUtf8);
  TOOLengineKeys();
  ArchiveTable.reset();
  int32_t rows = 0;
  // Each archive is told how many rows came before it: if the first returns 3 and the second 5,
  // the second is opened with 3 and the total becomes 8.
  for (const char* archive : ArchiveList) rows += FPKopen(archive, rows);

  // Checked ahead of the lookup, so a mistyped kind is answered with the list of kinds and not
  // with "not found".
  if (haveKind && !knownKind(kind))
    return TOOLfail("read: unknown kind " + kind + " (kinds: " + kindList() + ")");
  std::string path = name;
  if (haveKind) {
    char found[FIL_PATH_BYTES + 1];
    uint32_t flags = 0;
    if (!FILresolvePath(found, sizeof found, &flags, name.c_str(), TOOLengineName(kind).c_str(), RESOLVE_USUAL))
      return TOOLfail("not found: " + HOSTsjisToUtf8(name) + " (kind " + kind + ")");
    path = found;
  }
  uint32_t size = 0;
  uint8_t* data = FILreadFile(path.c_str(), &size, 0, 0);
  if (!data) return TOOLfail("cannot read " + HOSTsjisToUtf8(path));
  const FoundState found = FILfound();
  if (found.Place == FOUND_ARCHIVE) {
    std::fprintf(stderr, "%s: archive row %d (%s)%s\n", HOSTsjisToUtf8(path).c_str(), found.Row,
                 HOSTsjisToUtf8(ArchiveTable.Rows[found.Row].PathSjis).c_str(),
                 found.FoundScrambled ? " scrambled" : "");
  } else {
    std::fprintf(stderr, "%s: folder %s\n", HOSTsjisToUtf8(path).c_str(),
                 (found.Place == FOUND_ALT_FOLDER ? FileLayer.AltFolderUtf8 : FileLayer.GameFolderUtf8).c_str());
  }
  // Write failures are held in status so that the buffer is freed on every path from here.
  int status = 0;
  if (!out.empty()) {
    if (!FILwriteHostFile(out, data, size)) status = TOOLfail("cannot write " + out);
  } else if (std::fwrite(data, 1, size, stdout) != size || std::fflush(stdout) != 0) {
    status = TOOLfail("cannot write to standard output");
  }
  FILfreeBuffer(data);
  return status;
}
