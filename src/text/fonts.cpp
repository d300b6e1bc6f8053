// Font slots and size rows turned into font pairs (normal and double height) on installed faces;
// the picture-glyph surface loaded on demand.
#include "text/fonts.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "host/diag.h"
#include "platform/display/surface.h"

// Turns the settings tables held in Fonts into host fonts that the text code can fetch. A rebuild
// drops the old fonts and faces, lists the acceptable installed faces, then walks every slot and
// size row: it picks a face by the slot's own patterns or a fallback's, notes its FaceList index
// in ChosenFace and creates the pair on it. The pair step reads that index back from the table, so
// the index has to be stored first. The surface that holds the picture glyphs is loaded and freed
// separately, by the slot number in the settings.
FontState Fonts;

FontState::FontState() {
  // -1 stands for none in both tables, because 0 is a valid face index and a valid position in a
  // fallback list.
  for (auto& row : ChosenFace) std::fill(std::begin(row), std::end(row), -1);
  for (auto& row : FallbackUsed) std::fill(std::begin(row), std::end(row), -1);
}

// Besides the settings this drops the faces and the font pairs, and puts FaceSource back to
// HOSTenumFontFaces, so a replaced source must be set again after a reset.
void FontState::reset() { *this = FontState{}; }

namespace {

enum : uint8_t {
  SHIFTJIS_CHARSET = 128,
  OUT_TT_ONLY_PRECIS = 7,
  CLIP_EMBEDDED = 0x20,
  PROOF_QUALITY = 2,
  FIXED_PITCH = 1,
  VARIABLE_PITCH = 2,
  FF_MODERN = 0x30,
};
constexpr uint32_t kItalicBit = 1u << 24;
constexpr int32_t kNormalWeight = 400;

bool slotInRange(int32_t slot) { return slot >= 0 && slot < FONT_SLOTS; }
bool sizeInRange(int32_t row) { return row >= 0 && row < FONT_SIZES; }

// A pattern field need not hold its terminator when a script filled all 128 bytes.
std::string_view field(const char (&pattern)[FONT_PATTERN_BYTES]) {
  return {pattern, strnlen(pattern, FONT_PATTERN_BYTES)};
}

std::string_view faceName(const LogFontA& lf) { return {lf.faceName, strnlen(lf.faceName, FONT_FACE_BYTES)}; }

enum class FaceKind { None, Gothic, Mincho };

// The fixed-pitch Japanese faces every Windows machine has, as the game data spells them. The
// proportional ones (ＭＳ Ｐゴシック, MS UI Gothic) were never acceptable and get no stand-in.
struct WindowsFace {
  const char* name;
  FaceKind kind;
};
constexpr WindowsFace kWindowsFaces[] = {
    {"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", FaceKind::Gothic},  // ＭＳ ゴシック
    {"\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", FaceKind::Mincho},                  // ＭＳ 明朝
    {"MS Gothic", FaceKind::Gothic},
    {"MS Mincho", FaceKind::Mincho},
};

// Sans before serif: "Sans Serif" is a gothic.
FaceKind kindOf(std::string_view name) {
  for (const char* word : {"Gothic", "\x83\x53\x83\x56\x83\x62\x83\x4E", "Sans"})  // ゴシック
    if (FNTcontains(name, word)) return FaceKind::Gothic;
  for (const char* word : {"Mincho", "\x96\xBE\x92\xA9", "Serif"})  // 明朝
    if (FNTcontains(name, word)) return FaceKind::Mincho;
  return FaceKind::None;
}

void addStandIns() {
  const size_t installed = Fonts.FaceList.size();
  const auto listed = [&](std::string_view name) {
    for (size_t i = 0; i < installed; ++i)
      if (faceName(Fonts.FaceList[i].logFont) == name) return true;
    return false;
  };
  for (const WindowsFace& windows : kWindowsFaces) {
    if (listed(windows.name)) continue;
    for (size_t i = 0; i < installed; ++i) {
      if (kindOf(faceName(Fonts.FaceList[i].logFont)) != windows.kind) continue;
      // A copy, not a reference: push_back below may move the vector's storage. Only the name in
      // logFont changes; host still describes the real installed face, which is the one the fonts
      // are created on.
      FontFaceEntry entry = Fonts.FaceList[i];
      // The whole field is cleared first, so no tail of a longer name survives and the new name
      // ends in a zero.
      std::memset(entry.logFont.faceName, 0, FONT_FACE_BYTES);
      std::memcpy(entry.logFont.faceName, windows.name, std::strlen(windows.name));
      entry.standIn = true;
      Fonts.FaceList.push_back(std::move(entry));
      break;
    }
  }
}

// The first empty pattern ends the list, so a pattern placed after a gap is not looked at. The
// include lists are read the same way.
bool excluded(int32_t slot, std::string_view name) {
  for (const auto& pattern : Fonts.FontExcludePatterns[slot]) {
    const std::string_view p = field(pattern);
    if (p.empty()) break;
    if (FNTcontains(name, p)) return true;
  }
  return false;
}

// The result is in tenths of a degree: code 3 gives 2700, which is 270 degrees. Only the low byte
// is looked at, since the same word carries the italic bit higher up.
int32_t rotationTenths(uint32_t options) {
  switch (options & 0xFF) {
    case 1:
      return 900;
    case 2:
      return 1800;
    case 3:
      return 2700;
    default:
      return 0;
  }
}

HostFontSpec specOf(const LogFontA& lf) {
  HostFontSpec request;
  request.height = lf.height;
  request.width = lf.width;
  request.weight = lf.weight;
  request.italic = lf.italic != 0;
  request.orientation = lf.orientation;
  return request;
}

// Creates, measures and narrows one font: from startWidth down by step while the widest
// character is wider than limit, never below width 1. A font that cannot be created or
// measured ends the loop with the last one obtained.
HostFontHandle measureLoop(const HostFontFace& face, HostFontSpec request, int64_t startWidth, int32_t step,
                           int64_t limit) {
  HostFontHandle font;
  // For a normal font of wanted width 10, the caller passes start 16, step 1 and limit 20. If the
  // widest character measures 22 at width 16, width 15 is tried next, and so on until it measures
  // 20 or less.
  request.width = static_cast<int32_t>(std::max<int64_t>(1, startWidth));
  for (;;) {
    HostFontHandle next = HOSTcreateFont(face, request);
    if (!next) break;
    font = std::move(next);
    HostTextMetrics m;
    if (!HOSTfontMetrics(font.get(), m)) break;
    // Later rounds ask for the height that was measured, not the one first requested, so only the
    // width is varied from then on.
    request.height = m.height;
    if (m.maxCharWidth <= limit || request.width <= 1) break;
    // The clamp matters for step 2, which would otherwise go from width 2 to 0.
    request.width = std::max(1, request.width - step);
  }
  return font;
}

// A slot that asks for faces by name, itself or through its fallbacks, when none of them found
// one; the size row is left out so that the rows of one slot make one line.
void reportNoFace(int32_t slot, int32_t sizeRow) {
  const FontCreateRow& row = Fonts.FontCreateRows[sizeRow];
  // Such a row, or a disabled slot, is refused by FNTchooseFace before any pattern is tried, so
  // finding no face there is not worth a report.
  if (row.height < 0 || row.width < 0 || row.weight[0] < 0 || !Fonts.FontSlotEnable[slot]) return;
  std::vector<std::string_view> patterns;
  const auto ask = [&](int32_t s) {
    for (const auto& include : Fonts.FontIncludePatterns[s]) {
      const std::string_view pattern = field(include);
      if (pattern.empty()) break;
      // Slot and fallbacks may share patterns; each is named once, in the order it was first asked
      // for.
      if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end()) patterns.push_back(pattern);
    }
  };
  ask(slot);
  for (const int32_t f : Fonts.FontFallbackLists[slot]) {
    if (f == 0) break;
    // This follows the fallback walk of FNTrebuildAll, and leaves out disabled slots because
    // FNTchooseFace never searches their patterns.
    if (f >= 1 && f < FONT_SLOTS && Fonts.FontSlotEnable[f]) ask(f);
  }
  std::string asked;
  for (const std::string_view pattern : patterns)
    asked += (asked.empty() ? "\"" : ", \"") + std::string(pattern) + "\"";
  if (!asked.empty())
    DIAGreportSjis("text", "no installed face answers font slot %d asking for %s", slot, asked.c_str());
}

}  // namespace

int32_t FNTcontains(std::string_view name, std::string_view pattern) {
  // find would locate an empty pattern at position 0 of every name, so without this check an empty
  // pattern would match every face.
  if (name.empty() || pattern.empty()) return 0;
  return name.find(pattern) != std::string_view::npos ? 1 : 0;
}

void FNTfreeFaces() { Fonts.FaceList.clear(); }

int32_t FNTenumFaces() {
  FNTfreeFaces();
  const std::vector<HostFontFace> faces = Fonts.FaceSource ? Fonts.FaceSource() : std::vector<HostFontFace>{};
  for (const HostFontFace& face : faces) {
    // Vertical-writing variants carry an "@" before the family name.
    if (!face.outline || !face.fixedPitch || face.charSet < SHIFTJIS_CHARSET) continue;
    if (face.name.empty() || face.name[0] == '@') continue;
    FontFaceEntry entry{};
    entry.logFont.weight = kNormalWeight;
    entry.logFont.charSet = face.charSet;
    entry.logFont.outPrecision = OUT_TT_ONLY_PRECIS;
    entry.logFont.clipPrecision = CLIP_EMBEDDED;
    entry.logFont.quality = PROOF_QUALITY;
    entry.logFont.pitchAndFamily = face.fixedPitch ? (FIXED_PITCH | FF_MODERN) : VARIABLE_PITCH;
    // Names are cut to 31 bytes, which leaves the last byte of the zeroed field as terminator.
    // Patterns are matched against this cut name, while host keeps the full one.
    const size_t n = std::min<size_t>(face.name.size(), FONT_FACE_BYTES - 1);
    std::memcpy(entry.logFont.faceName, face.name.data(), n);
    entry.host = face;
    Fonts.FaceList.push_back(std::move(entry));
  }
  addStandIns();
  return static_cast<int32_t>(Fonts.FaceList.size());
}

void FNTmakeLogFont(FontRequest& request, int32_t slot, int32_t sizeRow, int32_t face) {
  // Cleared before the checks, so a rejected call leaves an empty face name, which FNTcreatePair
  // takes as nothing to create.
  request = FontRequest{};
  if (!slotInRange(slot) || !sizeInRange(sizeRow)) return;
  if (face < 0 || face >= static_cast<int32_t>(Fonts.FaceList.size())) return;
  const FontCreateRow& row = Fonts.FontCreateRows[sizeRow];
  const LogFontA& found = Fonts.FaceList[face].logFont;
  const uint32_t options = Fonts.FontSlotOptions[slot];
  LogFontA& lf = request.logFont;
  lf.height = row.height;
  lf.width = row.width;
  lf.escapement = 0;
  lf.orientation = rotationTenths(options);
  // Each row holds one weight per slot. When a face comes through a fallback, slot is the
  // fallback's number, so weight, italic and rotation are the fallback's and not those of the slot
  // being filled.
  lf.weight = row.weight[slot];
  lf.italic = (options & kItalicBit) ? 1 : 0;
  lf.underline = 0;
  lf.strikeOut = 0;
  lf.charSet = found.charSet;
  lf.outPrecision = OUT_TT_ONLY_PRECIS;
  lf.clipPrecision = CLIP_EMBEDDED;
  lf.quality = PROOF_QUALITY;
  lf.pitchAndFamily = found.pitchAndFamily;
  std::memcpy(lf.faceName, found.faceName, FONT_FACE_BYTES);
  lf.faceName[FONT_FACE_BYTES - 1] = '\0';
  request.wantedWidth = row.width;
  request.wantedHeight = row.height;
}

int32_t FNTchooseFace(FontRequest& request, int32_t slot, int32_t sizeRow) {
  if (!slotInRange(slot) || !sizeInRange(sizeRow)) return -1;
  const FontCreateRow& row = Fonts.FontCreateRows[sizeRow];
  // A negative height, width or first weight switches the whole row off; weight[0] is tested
  // whichever slot is asked for.
  if (row.height < 0 || row.width < 0 || row.weight[0] < 0) return -1;
  if (!Fonts.FontSlotEnable[slot]) return -1;
  // The earliest include pattern wins over the order of the faces.
  for (const auto& include : Fonts.FontIncludePatterns[slot]) {
    const std::string_view pattern = field(include);
    if (pattern.empty()) break;
    for (size_t i = 0; i < Fonts.FaceList.size(); ++i) {
      const std::string_view name = faceName(Fonts.FaceList[i].logFont);
      if (!FNTcontains(name, pattern) || excluded(slot, name)) continue;
      FNTmakeLogFont(request, slot, sizeRow, static_cast<int32_t>(i));
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

void FNTcreatePair(const FontRequest& request, int32_t slot, int32_t sizeRow) {
  if (!slotInRange(slot) || !sizeInRange(sizeRow)) return;
  FontPair& pair = Fonts.FontPairTable[slot][sizeRow];
  // Both fonts are released before any check, so each early return below leaves the pair empty
  // instead of keeping fonts of an earlier setting.
  pair.normal.reset();
  pair.doubleHeight.reset();
  // 64-bit, so that the doublings below cannot overflow.
  const int64_t w = request.wantedWidth;
  const int64_t h = request.wantedHeight;
  if (h <= 0 || w <= 0 || faceName(request.logFont).empty()) return;
  const int32_t chosen = Fonts.ChosenFace[slot][sizeRow];
  if (chosen < 0 || chosen >= static_cast<int32_t>(Fonts.FaceList.size())) return;
  const HostFontFace& face = Fonts.FaceList[chosen].host;

  const HostFontSpec base = specOf(request.logFont);
  // Both size tests come to the same bound: width 511 is the largest that gets fonts, and 512
  // leaves both null. For width 12 the double font starts at 36 with limit 48, the normal one at
  // 18 with limit 24.
  if (2 * (2 * w) < 2048) {
    // Hides the parameter of the same name; only this copy gets the doubled height, and base stays
    // as it is for the normal font.
    HostFontSpec request = base;
    request.height = static_cast<int32_t>(std::min<int64_t>(2 * h, INT32_MAX));
    pair.doubleHeight = measureLoop(face, request, 2 * w + 12, 2, 2 * (2 * w));
  }
  if (2 * w < 1024) pair.normal = measureLoop(face, base, w + 6, 1, 2 * w);
}

// The settings tables are untouched, so FNTrebuildAll can make everything again from them.
void FNTdeleteAll() {
  for (auto& row : Fonts.FontPairTable)
    for (FontPair& pair : row) {
      pair.normal.reset();
      pair.doubleHeight.reset();
    }
  FNTfreeFaces();
}

void FNTrebuildAll() {
  FNTdeleteAll();
  FNTenumFaces();
  for (int32_t s = 0; s < FONT_SLOTS; ++s) {
    for (int32_t z = 0; z < FONT_SIZES; ++z) {
      Fonts.ChosenFace[s][z] = -1;
      Fonts.FallbackUsed[s][z] = -1;
      FontRequest request{};
      int32_t face = FNTchooseFace(request, s, z);
      // Slot 0 cannot be a fallback: it ends the list. Other numbers outside 1-15 (such as
      // the -1 a reset leaves) find nothing and the walk goes on.
      for (int32_t k = 0; face < 0 && k < FONT_FALLBACKS; ++k) {
        const int32_t f = Fonts.FontFallbackLists[s][k];
        if (f == 0) break;
        if (f < 1 || f >= FONT_SLOTS) continue;
        // Only the fallback's own patterns are tried, not its fallbacks in turn, so lists that
        // name each other cannot loop.
        face = FNTchooseFace(request, f, z);
        // Stores the position in the list, not the slot: with the list 3, 5, 0 and a face found
        // through slot 5, the value is 1.
        if (face >= 0) Fonts.FallbackUsed[s][z] = k;
      }
      if (face < 0) {
        reportNoFace(s, z);
        continue;
      }
      if (const FontFaceEntry& entry = Fonts.FaceList[face]; entry.standIn)
        DIAGreportSjis("text", "face \"%s\" is not installed: \"%s\" stands in for it",
                       request.logFont.faceName, entry.host.name.c_str());
      // Must come before FNTcreatePair, which takes the face from this table. Index and pair are
      // filed under s even when the request was filled for a fallback.
      Fonts.ChosenFace[s][z] = face;
      FNTcreatePair(request, s, z);
    }
  }
}

void FNTloadGlyphSurface() {
  const int32_t slot = Fonts.PictGlyphSurface;
  // Only an empty slot is filled, so a surface the script made there is never replaced.
  if (slot <= 0 || slot >= SURFACE_SLOTS || DXGLsurf(slot) || !Fonts.PictGlyphFile[0]) return;
  // The extra byte keeps the name terminated when all 260 bytes of the setting are in use.
  char name[sizeof Fonts.PictGlyphFile + 1] = {};
  std::memcpy(name, Fonts.PictGlyphFile, strnlen(Fonts.PictGlyphFile, sizeof Fonts.PictGlyphFile));
  DXGLloadSurf(slot, name, 0);
}

void FNTfreeGlyphSurface() {
  // The slot is read from the current settings, so the surface has to be freed before
  // PictGlyphSurface is changed, or the old one stays loaded.
  const int32_t slot = Fonts.PictGlyphSurface;
  if (slot <= 0 || slot >= SURFACE_SLOTS || !DXGLsurf(slot)) return;
  DXGLfreeSurf(slot);
}

// The table keeps ownership. The pointer holds only until the pair is created again, deleted or
// reset, so fetch it anew after a rebuild.
const HostFont* FNTfont(int32_t slot, int32_t sizeRow, bool doubleHeight) {
  if (!slotInRange(slot) || !sizeInRange(sizeRow)) return nullptr;
  const FontPair& pair = Fonts.FontPairTable[slot][sizeRow];
  return doubleHeight ? pair.doubleHeight.get() : pair.normal.get();
}
