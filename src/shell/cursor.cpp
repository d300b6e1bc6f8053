// Cursors: the Windows cursor files of the "Cursor" folder, and the engine cursor's frames.
#include "shell/cursor.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gamestate/global_data.h"
#include "host/codepage.h"
#include "host/diag.h"
#include "platform/files/paths.h"
#include "script/engine_flags.h"

namespace {

// Turns a cursor name into a host cursor handle, and decides on each update whether the pointer
// shows it. Loading walks a chain of extensions over two to four places and remembers the result
// in Cursor.CursorFile, so that a repeated request returns early. The update step hands the host
// the handle, or 0, only when forced or when the decision changes. Both halves share the handle in
// Cursor, which is freed before another is loaded.
bool sameText(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return *a == *b;
}

// Replaces an extension or adds one: with "ANI", both "hand.cur" and "hand" become "hand.ANI".
std::string withExtension(const char* name, const char* ext) {
  const char* e = FILfindExt(name);
  std::string base(name, static_cast<size_t>(e - name));
  if (*e == 0 && (base.empty() || base.back() != '.')) base += '.';
  return base + ext;
}

void setFile(const std::string& path) {
  std::string kept = path;
  HOSTcutSjis(kept, CURSOR_FILE_BYTES - 1);
  std::memset(Cursor.CursorFile, 0, sizeof Cursor.CursorFile);
  std::memcpy(Cursor.CursorFile, kept.data(), kept.size());
}

// The first of the candidate places that holds the file, for one extension.
bool findIn(const std::string& n, std::string& found) {
  std::vector<std::string> places{n, "Cursor\\" + n};
  if (!FileLayer.AltFolder.empty()) {
    places.push_back(FileLayer.AltFolder + "\\" + n);
    places.push_back(FileLayer.AltFolder + "\\Cursor\\" + n);
  }
  for (const std::string& p : places) {
    // Set before the test, so that after a miss it holds the last place tried, which the caller
    // still attempts to load.
    found = p;
    if (FILexists(p.c_str())) return true;
  }
  return false;
}

HostCursor loadFile(const std::string& path) {
  FileHandle f = FILopenPlain(path.c_str());
  if (!f) return 0;
  const int64_t size = f.size();
  // An empty file, or one above 16 MiB, yields 0 just as a missing file does.
  if (size <= 0 || size > (16 << 20)) return 0;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (!f.readExact(bytes.data(), bytes.size())) return 0;
  CursorData data;
  std::string error;
  if (!HOSTparseCursor(bytes, data, error)) {
    DIAGreport("shell", "cursor \"%s\" refused: %s", HOSTsjisToUtf8(path).c_str(), error.c_str());
    return 0;
  }
  return HOSTcreateCursor(data);
}

}  // namespace

void INPdropCursor() {
  if (Cursor.CursorHandle) HOSTfreeCursor(Cursor.CursorHandle);
  Cursor.CursorHandle = 0;
}

void INPloadCursor(const char* name) {
  if (!name || !*name) {
    INPdropCursor();
    // The already-loaded test compares names only, so the name must go too, or the same file could
    // not be loaded again.
    std::memset(Cursor.CursorFile, 0, sizeof Cursor.CursorFile);
    return;
  }
  // An extension given in name is replaced. With the flag set the chain is ANI, CUR, OVL; without
  // it OVL is the only one tried.
  std::string n = withExtension(name, SAVtestGlobalFlag(SAV_FLAG_CURSOR_SOURCE) ? "ANI" : "OVL");
  std::string path;
  while (!findIn(n, path)) {
    const char* ext = FILfindExt(n.c_str());
    const char* next = sameText(ext, "ANI") ? "CUR" : sameText(ext, "CUR") ? "OVL" : nullptr;
    if (!next) break;  // the chain ends: the last candidate is tried as it stands
    n = withExtension(n.c_str(), next);
  }
  // Cut as setFile cuts, so that an over-long path still matches its remembered form.
  std::string kept = path;
  HOSTcutSjis(kept, CURSOR_FILE_BYTES - 1);
  if (sameText(kept.c_str(), Cursor.CursorFile)) return;  // already loaded

  INPdropCursor();
  Cursor.CursorHandle = loadFile(path);
  if (Cursor.CursorHandle) {
    setFile(path);
  } else if (sameText(name, "_arrow_")) {
    // Reached only when no file could be loaded, so a cursor file of this name takes precedence.
    Cursor.CursorHandle = HOSTarrowCursor();
    setFile("_arrow_");
  } else {
    setFile(n);
  }
}

void INPupdateCursor(int force) {
  // The pointer over the window's frame is the window manager's: the engine never sees it there.
  const int32_t overFrame = 0;
  // CursorForced overrides the hide conditions but not a missing handle. Only the low byte of
  // CursorHideFlag counts: 0x100 does not hide the cursor.
  const int32_t shown = (Cursor.CursorForced || (Cursor.CursorWanted && (Engine.CursorHideFlag & 0xFF) == 0 &&
                                                 Engine.MsgHideState == 0)) &&
                                Cursor.CursorHandle
                            ? 1
                            : 0;
  // Comes before the early return, so that it also runs on updates where the decision stays the
  // same.
  HOSTanimateCursor();
  // shown is just 0 or 1, so swapping one cursor for another is no change here; force passes the
  // new handle on.
  if (!force && shown == Cursor.LastShown && overFrame == Cursor.LastOverFrame) return;
  Cursor.LastShown = shown;
  Cursor.LastOverFrame = overFrame;
  HOSTsetCursor(shown ? Cursor.CursorHandle : 0);
}
