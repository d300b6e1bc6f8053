// Resource kinds and path resolution.
#include "platform/files/resolve.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "host/codepage.h"
#include "platform/files/archive.h"
#include "platform/files/paths.h"

// Finds the file meant by a loose name and a resource kind by trying candidates in a fixed order
// until one exists. FILresolvePath chooses the narrow or the wide route by FileLayer.UseWideApi;
// both run the same resolve template, which splits the name and tests it as given, then with the
// extensions and folders of the kind's rows, then in the alt folder if allowed. Row order is
// search order, so moving a row changes which file wins. A null extension keeps the name's own,
// and the row with a null Kind ends the table.
const ResourceKindRow ResourceKindTable[] = {
    {"Script", "", nullptr},        {"Script", "Script\\", nullptr}, {"Script", "Script\\", ".GKS"},
    {"Script", "Script\\", ".GKH"}, {"Script", "Script\\", ".GKI"},  {"Script", "Script\\", ".FBX"},
    {"ScrBin", "ScrBin\\", ".GKX"}, {"ScrBin", "ScrBin\\", ".IPT"},  {"ScrBin", "ScrBin\\", ".FBX"},
    {"Graph", "", nullptr},         {"Graph", "Graph\\", nullptr},   {"Graph", "Graph\\", ".BMP"},
    {"Graph", "Graph\\", ".PNG"},   {"Graph", "Graph\\", ".DDS"},    {"Graph", "Graph\\", ".FBX"},
    {"Sound", "", nullptr},         {"Sound", "Sound\\", nullptr},   {"Sound", "Sound\\", ".WAV"},
    {"Sound", "Sound\\", ".OGG"},   {"BGM", "", nullptr},            {"BGM", "Sound\\", nullptr},
    {"BGM", "Sound\\", ".WAV"},     {"BGM", "Sound\\", ".OGG"},      {"SE", "", nullptr},
    {"SE", "Sound\\", nullptr},     {"SE", "Sound\\", ".WAV"},       {"SE", "Sound\\", ".OGG"},
    {"Voice", "", nullptr},         {"Voice", "Sound\\", nullptr},   {"Voice", "Sound\\", ".WAV"},
    {"Voice", "Sound\\", ".OGG"},   {"Movie", "", nullptr},          {"Movie", "Movie\\", nullptr},
    {"Movie", "Movie\\", ".MPG"},   {"Movie", "Movie\\", ".MPE"},    {"Movie", "Movie\\", ".MPA"},
    {"Movie", "Movie\\", ".MPEG"},  {"Movie", "Movie\\", ".AVI"},    {"Movie", "Movie\\", ".WMV"},
    {"Dat", "", nullptr},           {"Dat", "Dat\\", nullptr},       {"Dat", "Dat\\", ".DAT"},
    {"Dat", "Dat\\", ".TXT"},       {"Dat", "Dat\\", ".CPD"},        {"Dat", "Dat\\", ".FBX"},
    {"", "", nullptr},              {nullptr, nullptr, nullptr},
};

namespace {

template <class Ch>
using Str = std::basic_string<Ch>;

template <class Ch>
Str<Ch> widen(const char* ascii) {
  Str<Ch> s;
  // The step through uint8_t keeps a byte above 0x7F from being sign-extended into a wrong UTF-16
  // unit.
  for (const char* p = ascii; p && *p; ++p) s.push_back(static_cast<Ch>(static_cast<uint8_t>(*p)));
  return s;
}

int exists(const std::string& s) { return FILexists(s.c_str()); }
int exists(const std::u16string& s) { return FILexistsW(s.c_str()); }
int dataExists(const std::string& s) { return FILdataExists(s.c_str()); }
int dataExists(const std::u16string& s) { return FILdataExistsW(s.c_str()); }
// The unused argument only selects the narrow or the wide overload, so the template can call one
// name for both.
const std::string& gameFolder(const std::string&) { return FileLayer.GameFolder; }
const std::u16string& gameFolder(const std::u16string&) { return FileLayer.GameFolderW; }
const std::string& altFolder(const std::string&) { return FileLayer.AltFolder; }
const std::u16string& altFolder(const std::u16string&) { return FileLayer.AltFolderW; }

template <class Ch>
size_t charLen(const Str<Ch>& s, size_t i) {
  if constexpr (sizeof(Ch) == 1) {
    // Second bytes must be stepped over, as one of them can have the code of the backslash. A lead
    // byte at the very end counts as 1.
    return HOSTisLeadByte(static_cast<uint8_t>(s[i])) && i + 1 < s.size() ? 2 : 1;
  } else {
    return 1;  // surrogates never equal a separator or a dot
  }
}

template <class Ch>
struct SplitName {
  Str<Ch> drive, folder, base, ext;
};

// The standard split: drive "X:", folder up to the last separator, extension from the last
// dot of the file part (dot included).
template <class Ch>
SplitName<Ch> split(const Str<Ch>& name) {
  SplitName<Ch> out;
  size_t start = 0;
  if (name.size() >= 2 && name[1] == Ch(':')) {
    out.drive = name.substr(0, 2);
    start = 2;
  }
  size_t folderEnd = start, dot = Str<Ch>::npos;
  for (size_t i = start; i < name.size(); i += charLen<Ch>(name, i)) {
    if (name[i] == Ch('\\') || name[i] == Ch('/')) {
      folderEnd = i + 1;
      // A dot in a folder name is forgotten at the next separator: "v1.2\file" has no extension,
      // while "Graph\a.b.png" splits into "Graph\", "a.b" and ".png".
      dot = Str<Ch>::npos;
    } else if (name[i] == Ch('.')) {
      dot = i;
    }
  }
  out.folder = name.substr(start, folderEnd - start);
  const size_t extStart = dot == Str<Ch>::npos ? name.size() : dot;
  out.base = name.substr(folderEnd, extStart - folderEnd);
  out.ext = name.substr(extStart);
  return out;
}

bool sameKind(const char* a, const char* b) { return FPKfoldKey(a) == FPKfoldKey(b); }

template <class Ch>
int resolve(Str<Ch>& out, uint32_t* outFlags, const Str<Ch>& name, const char* kind, uint32_t flags) {
  uint32_t dummy = 0;
  // The reference gives the code below one place to write flags, even when the caller passed null.
  uint32_t& result = outFlags ? *outFlags : dummy;
  result = 0;
  const SplitName<Ch> parts = split<Ch>(name);
  const Str<Ch> sep = widen<Ch>("\\");

  if (!parts.drive.empty()) {
    // A name with a drive is tried as it stands, without kinds or folders. FILhostPath has no host
    // path for it, so the answer is 0 while out still carries the name.
    out = name;
    return exists(name) ? 1 : 0;
  }
  const Str<Ch>& module = gameFolder(name);
  const Str<Ch>& alt = altFolder(name);
  // Only the UTF-16 form can reach this limit of 260, as it is cut at 519 units; the Shift-JIS
  // form is cut at 259 bytes.
  if (module.size() >= FIL_PATH_BYTES + 1) return 0;

  if (!parts.folder.empty() && (parts.folder[0] == Ch('\\') || parts.folder[0] == Ch('/'))) {
    // The program's drive is the game folder's root on this host.
    out = module + name;
    if (exists(out)) return 1;
    if ((flags & RESOLVE_ALT) && !alt.empty()) {
      // Only the file part is looked for in the alt folder: "\Graph\a.png" becomes a.png directly
      // below it.
      out = alt + sep + parts.base + parts.ext;
      if (exists(out)) {
        result = RESOLVE_ALT;
        return 1;
      }
    }
    return 0;
  }

  std::vector<const ResourceKindRow*> rows;
  // A null kind selects no rows, which leaves just the plain name to be tested.
  for (const ResourceKindRow* r = ResourceKindTable; r->Kind; ++r)
    if (kind && sameKind(r->Kind, kind)) rows.push_back(r);

  const bool viaData = (flags & RESOLVE_ARCHIVE) != 0;
  auto test = [&](const Str<Ch>& candidate, uint32_t phaseFlag) {
    if (viaData) {
      // Data names go in without the game folder in front, and out receives them in that form.
      // FILfound() is read straight after the hit, before another lookup can change it.
      if (!dataExists(candidate)) return false;
      out = candidate;
      const FoundState& found = FILfound();
      result = phaseFlag | (found.FoundInArchive ? uint32_t(RESOLVE_ARCHIVE) : 0u) | (found.FoundScrambled ? uint32_t(RESOLVE_SCRAMBLED) : 0u);
      return true;
    }
    // With an empty game folder this begins with the separator, and FILhostPath places such a
    // rooted name below the game folder again.
    const Str<Ch> full = module + sep + candidate;
    if (!exists(full)) return false;
    out = full;
    result = phaseFlag;
    return true;
  };
  // A row's extension replaces the name's own, so "title.bmp" with ".PNG" is tested as
  // "title.PNG".
  auto rowExt = [&](const ResourceKindRow* r) { return r->Ext ? widen<Ch>(r->Ext) : parts.ext; };

  // For "title.bmp" of kind "Graph" the plain name comes first, then title with .BMP, .PNG, .DDS
  // and .FBX beside it, and only then the same series in "Graph\". A file next to the name
  // therefore wins over one in the kind's folder.
  if (test(parts.folder + parts.base + parts.ext, 0)) return 1;
  for (const ResourceKindRow* r : rows)
    if (test(parts.folder + parts.base + rowExt(r), RESOLVE_KIND)) return 1;
  // The name's own folder is kept below the row's: "sub\a.bmp" becomes "Graph\sub\a.bmp".
  for (const ResourceKindRow* r : rows)
    if (test(widen<Ch>(r->Folder) + parts.folder + parts.base + rowExt(r), RESOLVE_KIND)) return 1;

  // The alt folder is tested on disk only, so it plays no part in a search through the archives.
  if (!viaData && (flags & RESOLVE_ALT) && !alt.empty()) {
    auto testAlt = [&](const Str<Ch>& candidate, uint32_t phaseFlag) {
      if (!exists(candidate)) return false;
      out = candidate;
      result = phaseFlag;
      return true;
    };
    const Str<Ch> root = alt + sep;
    // The first two rounds drop the name's folder and look directly in the alt folder; the last
    // one puts it back behind the row's folder.
    if (testAlt(root + parts.base + parts.ext, RESOLVE_ALT)) return 1;
    for (const ResourceKindRow* r : rows)
      if (testAlt(root + parts.base + rowExt(r), RESOLVE_ALT | RESOLVE_KIND)) return 1;
    for (const ResourceKindRow* r : rows)
      if (testAlt(root + widen<Ch>(r->Folder) + parts.folder + parts.base + rowExt(r), RESOLVE_ALT | RESOLVE_KIND))
        return 1;
  }
  result = 0;
  return 0;
}

void writeOut(char* out, uint32_t capacity, std::string sjis) {
  // Capacity must be at least 1, which both callers check, since 0 would wrap round here. The cut
  // leaves room for the terminator.
  HOSTcutSjis(sjis, capacity - 1);
  std::memcpy(out, sjis.data(), sjis.size());
  out[sjis.size()] = 0;
}

}  // namespace

int FILresolvePathA(char* out, uint32_t capacity, uint32_t* outFlags, const char* name, const char* kind,
                    uint32_t flags) {
  if (outFlags) *outFlags = 0;
  if (!name || !out || capacity == 0) return 0;
  std::string n = name;
  HOSTcutSjis(n, FIL_PATH_BYTES);
  std::string found;
  const int r = resolve<char>(found, outFlags, n, kind, flags);
  // Written on failure too: empty text when no candidate was found, or the last path tried for a
  // rooted name.
  writeOut(out, capacity, found);
  if (!r && outFlags) *outFlags = 0;
  return r;
}

int FILresolvePathW(std::u16string& out, uint32_t* outFlags, const char16_t* name, const char* kind,
                    uint32_t flags) {
  if (outFlags) *outFlags = 0;
  out.clear();
  if (!name) return 0;
  std::u16string n = name;
  HOSTcutUtf16(n, FIL_PATH_UNITS);
  const int r = resolve<char16_t>(out, outFlags, n, kind, flags);
  // A folder joined with a name can exceed 519 units although each was cut before, so the result
  // is cut again.
  HOSTcutUtf16(out, FIL_PATH_UNITS);
  if (!r && outFlags) *outFlags = 0;
  return r;
}

int FILresolvePath(char* out, uint32_t capacity, uint32_t* outFlags, const char* name, const char* kind,
                   uint32_t flags) {
  if (outFlags) *outFlags = 0;
  // Null has to be caught before FILtoWide, which would turn it into an empty name and let the
  // search run.
  if (!name || !out || capacity == 0) return 0;
  if (!FileLayer.UseWideApi) return FILresolvePathA(out, capacity, outFlags, name, kind, flags);
  std::u16string wide;
  const int r = FILresolvePathW(wide, outFlags, FILtoWide(name).c_str(), kind, flags);
  // The wide result returns to Shift-JIS and is then cut to the caller's capacity, so a long path
  // can arrive shortened even when the answer is 1.
  writeOut(out, capacity, HOSTutf16ToSjis(wide));
  return r;
}
