// Installed Japanese faces, fonts at a cell size, their text metrics and monochrome glyphs.
//
// Faces come from fontconfig and are named in Shift-JIS under every family name fontconfig
// knows for them. A font of height H and width W scales its face so that the Windows ascent
// plus descent is H pixels and a half-width character advances W pixels, which is how the
// text engine's fonts were sized; glyphs are drawn without anti-aliasing.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One installed face under one of its family names.
struct HostFontFace {
  std::string name;      // Shift-JIS, at most 31 bytes, cut on a character boundary
  std::string file;      // UTF-8 path, symbolic links resolved
  int32_t index = 0;     // face index within the file
  bool outline = false;  // TrueType or OpenType outlines
  bool fixedPitch = false;
  uint8_t charSet = 0;  // 128 for faces with Japanese coverage
};

// Every face with Japanese coverage, ordered by name bytes, then file, then index, so that a
// first-match search over the list gives the same face on every run.
std::vector<HostFontFace> HOSTenumFontFaces();

// What can tell a fixed-pitch face. fontconfig gives a monospaced CJK face no spacing when some
// glyph is neither one cell nor two wide, so the file's own marks and the advances count too.
struct HostPitchEvidence {
  int32_t spacing = -1;          // fontconfig's spacing; -1 when it reports none
  uint8_t panoseProportion = 0;  // OS/2 panose proportion of a Latin text face; 9 is monospaced
  bool postFixedPitch = false;   // post.isFixedPitch
  bool uniformAdvances = false;  // half-width probe glyphs one cell wide, full-width ones two
};
bool HOSTisFixedPitch(const HostPitchEvidence& evidence);
// The font file's part of the evidence (spacing stays -1); nothing when it cannot be read.
HostPitchEvidence HOSTreadPitchEvidence(const std::string& file, int32_t index);

struct HostFontSpec {
  int32_t height = 0;  // cell height in pixels (ascent + descent)
  int32_t width = 0;   // half-width advance in pixels; 0 or less: the face's own aspect
  int32_t weight = 0;  // 0 or 400 normal; 600 and above are drawn emboldened
  bool italic = false;
  int32_t orientation = 0;  // tenths of a degree, counter-clockwise
};

struct HostTextMetrics {
  int32_t height = 0;  // cell height: ascent + descent
  int32_t ascent = 0;  // baseline, from the cell top
  int32_t descent = 0;
  int32_t aveCharWidth = 0;  // half-width advance
  int32_t maxCharWidth = 0;  // the face's widest advance at this scale
};

class HostFont;
struct HostFontDeleter {
  void operator()(HostFont* font) const;
};
using HostFontHandle = std::unique_ptr<HostFont, HostFontDeleter>;

// Null when the face cannot be opened or the height is 0 or less.
HostFontHandle HOSTcreateFont(const HostFontFace& face, const HostFontSpec& request);
bool HOSTfontMetrics(const HostFont* font, HostTextMetrics& out);
HostFontSpec HOSTfontSpec(const HostFont* font);

// A caller's 32-bit B,G,R,A image; pitch in bytes.
struct HostPixels {
  uint8_t* pixels = nullptr;
  int32_t width = 0, height = 0, pitch = 0;
};

// Draws one Shift-JIS character (the first one of sjisChar: a lead byte with its trail byte,
// or one byte) with its cell's top-left at (x, y) and the baseline at the ascent. Colours are
// 0x00RRGGBB and are written as the bytes B, G, R with the alpha byte 0, as GDI writes text.
// With a background, the box of the character's advance by the cell height is filled first.
// Pixels outside the image are skipped. Returns the advance in pixels (0 for no character).
int32_t HOSTdrawGlyph(const HostFont* font, const HostPixels& target, int32_t x, int32_t y,
                      std::string_view sjisChar, uint32_t colour, std::optional<uint32_t> background);

// The advance of that character without drawing it.
int32_t HOSTglyphAdvance(const HostFont* font, std::string_view sjisChar);
