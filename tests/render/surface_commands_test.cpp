// Surface commands with their name table, and the two surface copies.
#include <strings.h>

#include <utility>

#include "platform/files/resolve.h"
#include "script/math.h"
#include "script/register_file.h"
#include "render_fixture.h"

namespace {

using namespace rtest;

// Every test gets a clean engine from SetUp. A test that needs a second start state within its own
// body calls resetRender again, which also drops the script it ran before.
class SurfaceCommands : public ::testing::Test {
 protected:
  void SetUp() override { resetRender(); }
};

// Builds a one-colour 24-bit picture. Pixels are stored blue, green, red.
std::vector<uint8_t> bmp24(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  // Bitmap rows are padded to a multiple of four bytes: a width of 8 needs 24 and gets no padding,
  // a width of 1 needs 3 and takes 4. The padding stays zero.
  const int stride = (w * 3 + 3) & ~3;
  std::vector<uint8_t> rows(size_t(stride) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      rows[size_t(y) * stride + x * 3] = b;
      rows[size_t(y) * stride + x * 3 + 1] = g;
      rows[size_t(y) * stride + x * 3 + 2] = r;
    }
  return fixtures::bmp(w, h, 24, {}, rows);
}

TEST_F(SurfaceCommands, LoadPicRecordsTheNameAndSizeReportsIt) {
  // The key has a backslash and an extension while the script asks for "Graph/bg01", so the load
  // succeeds only if the name is adapted on the way to the store.
  fixtures::store()["Graph\\bg01.BMP"] = bmp24(8, 6, 1, 2, 3);
  ImageWriter w = script();
  w.stmt("LoadPic", {Int(5), Str("Graph/bg01")})
      .stmt("SSize", {Int(5), Int(60), Int(61)})
      .stmt("SSize", {Int(6), Int(62), Int(-1)})
      .stmt("SChk", {Int(63), Int(5)})
      .stmt("SChk", {Int(64), Int(6)})
      .stmt("SChk", {Int(65), Int(5), Str("bg01")})
      .stmt("SChk", {Int(66), Int(5), Str("other")})
      .stmt("LoadPic", {Int(7), Str("a_name_longer_than_fifteen.png")})
      .stmt("LoadPic", {Int(1200), Str("x")});
  // Slot 6 holds no surface. The 99 makes sure that the 0 read back later was written by SSize and
  // was not just the register's earlier value.
  REGset(62, 99);
  runStatements(w);
  EXPECT_STREQ(SurfaceNames.SurfaceNameTable[5][0], "bg01");
  EXPECT_EQ(REGget(60), 8);
  EXPECT_EQ(REGget(61), 6);
  EXPECT_EQ(REGget(62), 0);
  EXPECT_EQ(REGget(63), 1);
  EXPECT_EQ(REGget(64), 0);
  EXPECT_EQ(REGget(65), 1);
  EXPECT_EQ(REGget(66), 0);
  // A failed load still records its name, cut to the part's 15 bytes.
  EXPECT_STREQ(SurfaceNames.SurfaceNameTable[7][0], "a_name_longer_t");
  // Blue 1, green 2 and red 3 read back as 0x030201. The mask leaves the top byte out of the
  // comparison.
  EXPECT_EQ(fixtures::pixel(5, 0, 0) & 0xFFFFFFu, 0x030201u);
}

// A resolver with the phases of the real one: the name as given (no flag), then under the
// kind's folder (RESOLVE_KIND), with ".BMP" added; archive entries match their spelling
// exactly, loose files any case. The answer is the candidate as spelled.
struct FakeFile {
  const char* path;
  uint32_t where;  // RESOLVE_ARCHIVE, RESOLVE_SCRAMBLED
};
// Order matters: "apic" leads to the candidate Graph\apic.BMP, which fits the archive entry
// exactly and the loose Graph\APIC.bmp in any case. The archive entry wins because it is listed
// first.
constexpr FakeFile kFakeFiles[] = {
    {"Graph\\apic.BMP", RESOLVE_ARCHIVE},
    {"Graph\\spic.BMP", RESOLVE_ARCHIVE | RESOLVE_SCRAMBLED},
    {"Graph\\pic.BMP", 0},
    {"Graph\\APIC.bmp", 0},
    {"Graph\\SPIC.bmp", 0},
    {"Graph\\other.BMP", 0},
};
// Returns 1 with the path and flags filled in, or 0 with both left untouched. Candidates form the
// outer loop, so an earlier spelling wins over a later one wherever its file stands in the table.
int fakeResolve(char* out, uint32_t cap, uint32_t* flags, const char* name, const char*, uint32_t) {
  const std::string n = name;
  const std::pair<std::string, uint32_t> candidates[] = {
      {n, 0}, {n + ".BMP", 0}, {"Graph\\" + n, RESOLVE_KIND}, {"Graph\\" + n + ".BMP", RESOLVE_KIND}};
  for (const auto& [candidate, phase] : candidates)
    for (const FakeFile& f : kFakeFiles) {
      const bool hit = f.where ? candidate == f.path : strcasecmp(candidate.c_str(), f.path) == 0;
      // A candidate as long as the buffer is passed over too, since the copy below needs one more
      // byte for the terminator.
      if (!hit || candidate.size() >= cap) continue;
      std::strcpy(out, candidate.c_str());
      *flags = phase | f.where;
      return 1;
    }
  return 0;
}

struct NameCheckCase {
  const char* loaded;  // the LoadPic name
  const char* checked;
  int32_t same;
};

// Each case stores a name as a load would and lets SChk compare it with another. The phase flag
// must not count, as "pic" is found under the kind's folder and "Graph/pic.BMP" as given, but the
// archive flag must.
TEST_F(SurfaceCommands, ChkWithAFileComparesWhereTheNamesLead) {
  const NameCheckCase cases[] = {
      {"pic", "pic", 1},
      {"pic", "Graph/pic.BMP", 1},        // found in another phase: the same file
      {"Graph/PIC.bmp", "Graph/PIC.bmp", 1},  // the name that loaded it, with its folder
      {"pic", "other", 0},
      {"pic", "missing", 0},
      {"apic", "Graph/APIC.bmp", 0},       // an archive entry against a loose file
      {"spic", "Graph/apic.BMP", 0},
      {"apic", "Graph/apic.BMP", 1},
  };
  for (const NameCheckCase& c : cases) {
    resetRender();
    // Installed after the reset, so that the fake is the resolver in force when the script runs.
    PictureFiles.resolve = fakeResolve;
    solid(5, 2, 2, 0);
    char kept[260];
    std::strcpy(kept, c.loaded);
    SCRnormalizePath(kept);
    SURsetName(5, 0, kept);
    ImageWriter w = script();
    w.stmt("SChk", {Int(70), Int(5), Str(c.checked)});
    // SChk answers 0 or 1 here, so -1 would show that it never wrote its register.
    REGset(70, -1);
    runStatements(w);
    EXPECT_EQ(REGget(70), c.same) << c.loaded << " / " << c.checked;
  }
}

// The folder is dropped and at most 15 bytes are kept. Thirteen letters and a two-byte character
// fill them exactly; with fourteen letters the pair would be split, so it goes entirely and 14
// bytes remain.
TEST_F(SurfaceCommands, NamePartsAreCutOnACharacterBoundary) {
  const std::pair<const char*, const char*> cases[] = {
      {"a_name_longer_than_fifteen.png", "a_name_longer_t"},
      {"abcdefghijklm\x82\xA0.png", "abcdefghijklm\x82\xA0"},  // the pair ends at byte 15
      {"abcdefghijklmn\x82\xA0.png", "abcdefghijklmn"},         // it would end at byte 16
      {"\x94\x77\x8C\x69\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x82\xA9", "\x94\x77\x8C\x69\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8"},
      // Half-width katakana are single bytes.
      {"\xB1\xB2\xB3\xB4\xB5\xB1\xB2\xB3\xB4\xB5\xB1\xB2\xB3\xB4\xB5\xB6", "\xB1\xB2\xB3\xB4\xB5\xB1\xB2\xB3\xB4\xB5\xB1\xB2\xB3\xB4\xB5"},
      {"Graph\\ev\\\x8A\x47.bmp", "\x8A\x47.bmp"},
  };
  // All cases reuse slot 3, so a short name must also end properly over a longer one left by the
  // case before.
  for (const auto& [path, kept] : cases) {
    SURsetName(3, 0, path);
    EXPECT_STREQ(SurfaceNames.SurfaceNameTable[3][0], kept) << path;
  }
}

TEST_F(SurfaceCommands, MakeEraseAndInit) {
  SURsetName(3, 0, "three.png");
  SURsetName(995, 0, "kept.png");
  ImageWriter w = script();
  w.stmt("SMake", {Int(3), Int(10), Int(12)})
      .stmt("SMake", {Int(4), Int(2), Int(2), Int(1)})
      .stmt("SMake", {Int(995), Int(2), Int(2)})
      .stmt("SSize", {Int(3), Int(70), Int(71)});
  runStatements(w);
  EXPECT_EQ(REGget(70), 10);
  // Making a surface anew clears the name recorded for its slot.
  EXPECT_EQ(SurfaceNames.SurfaceNameTable[3][0][0], 0);
  EXPECT_TRUE(DXGLsurf(4)->flags & SURF_SYSMEM);
  SURsetName(995, 0, "kept.png");
  ImageWriter v = script();
  v.stmt("SInit").stmt("SErase", {Int(4)});
  resetRender();
  ASSERT_TRUE(DXGLcreateSurf(3, 1, 1, 0));
  ASSERT_TRUE(DXGLcreateSurf(995, 1, 1, 0));
  ASSERT_TRUE(DXGLcreateSurf(998, 1, 1, 0));
  SURsetName(995, 0, "kept.png");
  ImageWriter init = script();
  init.stmt("SInit");
  runStatements(init);
  EXPECT_EQ(DXGLsurf(3), nullptr);
  EXPECT_NE(DXGLsurf(995), nullptr);  // 994 to 999 stay
  // SInit spares the surface in slot 995 but still forgets its name.
  EXPECT_EQ(SurfaceNames.SurfaceNameTable[995][0][0], 0);
  resetRender();
  ASSERT_TRUE(DXGLcreateSurf(997, 1, 1, 0));
  ASSERT_TRUE(DXGLcreateSurf(999, 1, 1, 0));
  ASSERT_TRUE(DXGLcreateSurf(SURF_BACK, 1, 1, 0));
  ImageWriter erase = script();
  // Without a slot SErase reaches further than SInit: 997 and 999 go as well, and the back surface
  // stays.
  erase.stmt("SErase");
  runStatements(erase);
  EXPECT_EQ(DXGLsurf(997), nullptr);
  EXPECT_EQ(DXGLsurf(999), nullptr);
  EXPECT_NE(DXGLsurf(SURF_BACK), nullptr);
}

TEST_F(SurfaceCommands, FillIsCutToItsSurface) {
  solid(3, 40, 30, 0);
  solid(SURF_BACK, 20, 20, 0);
  ImageWriter w = script();
  w.stmt("SFillR", {Int(3), Int(10), Int(20), Int(-1), Int(-1), Int(0x11223344)})
      .stmt("SFillR", {Int(3), Int(-5), Int(-5), Int(8), Int(8), Int(0x55)})
      .stmt("SFillR", {Int(3), Int(35), Int(0), Int(100000), Int(2), Int(0x66)})
      .stmt("SFillR", {Int(1001), Int(0), Int(0), Int(2), Int(2), Int(0x77)});
  runStatements(w);
  // A size of -1 reaches to the surface's edge, here columns 10 to 39 and rows 20 to 29.
  EXPECT_EQ(px(3, 10, 20), 0x11223344u);
  EXPECT_EQ(px(3, 39, 29), 0x11223344u);
  EXPECT_EQ(px(3, 9, 29), 0u);
  // The 8 x 8 fill starting at -5 ends before 3, so only columns and rows 0 to 2 are coloured.
  EXPECT_EQ(px(3, 2, 2), 0x55u);
  EXPECT_EQ(px(3, 3, 3), 0u);
  EXPECT_EQ(px(3, 39, 1), 0x66u);
  EXPECT_EQ(px(SURF_BACK, 1, 1), 0x77u);
}

TEST_F(SurfaceCommands, ModeChangesOnlyTheScriptBitsOfTheWord) {
  solid(3, 2, 2, 0);
  // Taken after creation, so the test compares changes and does not depend on the flags a new
  // surface starts with.
  const uint32_t before = DXGLsurf(3)->flags;
  ImageWriter w = script();
  w.stmt("SMode", {Int(3), Int(0x30), Int(1)})
      .stmt("SMode", {Int(3), Int(0x10), Int(2)})
      .stmt("SMode", {Int(3), Int(80), Int(-1)})
      .stmt("SMode", {Int(3), Int(int32_t(SURF_DIB | SURF_LOADED)), Int(2)})
      .stmt("SMode", {Int(3), Int(0x20), Int(0)})
      .stmt("SMode", {Int(3), Int(81), Int(-1)});
  runStatements(w);
  // Mode 1 added 0x30 and mode 2 took 0x10 away, which leaves 0x20.
  EXPECT_EQ(uint32_t(REGget(80)), before | 0x20u);
  // The loader's own bits passed with mode 2 changed nothing, and mode 0 removed the remaining
  // 0x20.
  EXPECT_EQ(uint32_t(REGget(81)), before);
}

TEST_F(SurfaceCommands, AsyncControlBudgetAndStatus) {
  solid(3, 2, 2, 0);
  // The flags are set by hand, so slot 3 stays pending and slot 4 counts as loaded without a
  // loader having to run.
  DXGLsurf(3)->flags |= SURF_ASYNC;
  solid(4, 2, 2, 0);
  DXGLsurf(4)->flags |= SURF_ASYNC | SURF_LOADED;
  ImageWriter w = script();
  w.stmt("SAsyncCtrl", {Int(1), Int(5)})
      .stmt("SAsyncCtrl", {Int(2), Int(90), Int(3)})
      .stmt("SAsyncCtrl", {Int(2), Int(91), Int(4)})
      .stmt("SAsyncCtrl", {Int(2), Int(92), Int(1500)})
      .stmt("SChk", {Int(93), Int(3)})
      .stmt("SChk", {Int(94), Int(4)});
  runStatements(w);
  EXPECT_EQ(Loader.LoadBudget.load(), 5);
  EXPECT_EQ(REGget(90), 0);
  EXPECT_EQ(REGget(91), 1);
  EXPECT_EQ(REGget(92), 0);
  EXPECT_EQ(REGget(93), 0);  // still waiting for the loader
  EXPECT_EQ(REGget(94), 1);
}

TEST_F(SurfaceCommands, CopiesWholeAndByRectangle) {
  solid(3, 1024, 768, 0xFF0000AA);
  solid(4, 800, 600, 0);
  solid(5, 10, 10, 0);
  // Marks the far corner: a copy scaled down to 800 x 600 would bring this white to (799, 599),
  // while a cut one shows the plain colour there.
  setPx(3, 1023, 767, 0xFFFFFFFF);
  ImageWriter w = script();
  w.stmt("SCopy", {Int(4), Int(3)})
      .stmt("SCopyR", {Int(5), Int(8), Int(8), Int(3), Int(0), Int(0), Int(100), Int(100)})
      .stmt("SCopyR", {Int(5), Int(0), Int(0), Int(3), Int(5000), Int(0), Int(4), Int(4)});
  runStatements(w);
  EXPECT_EQ(px(4, 799, 599), 0xFF0000AAu);
  // Of the 100 x 100 pixels asked for, only the 2 x 2 from (8, 8) to (9, 9) fit into the 10 x 10
  // surface.
  EXPECT_EQ(px(5, 8, 8), 0xFF0000AAu);
  EXPECT_EQ(px(5, 9, 9), 0xFF0000AAu);
  EXPECT_EQ(px(5, 7, 7), 0u);
  EXPECT_EQ(px(5, 0, 0), 0u);  // a source rectangle outside the source copies nothing
}

TEST_F(SurfaceCommands, CopyRectClipsAndKeysWithTheOpaqueCopyCell) {
  // The half-set alpha byte tells a copy from a blend: the value must arrive unchanged over
  // 0x11111111.
  solid(3, 4, 4, 0x80102030);
  setPx(3, 1, 1, 0xFF00FF00);
  solid(4, 4, 4, 0x11111111);
  // Even after a kernel left the shared record in another state, copies stay exact.
  CopyCell.blend = BLEND_ADD;
  CopyCell.drawFlags = 0;
  DXGLcopyRect(3, Rect{-2, 0, 4, 4}, 4, Rect{0, 0, 6, 4}, 0xFF00FF00);
  // The kernel moves the destination by the source's clip: source column 0 lands at column 2.
  EXPECT_EQ(px(4, 2, 0), 0x80102030u);
  // Source column 1 lands at column 3, so this is the green pixel at (1, 1), left out because it
  // equals the key.
  EXPECT_EQ(px(4, 3, 1), 0x11111111u);  // the keyed pixel
  EXPECT_EQ(px(4, 0, 0), 0x11111111u);
  // The copy must not leave its own cell behind as the current one for later drawing.
  EXPECT_EQ(Kernels.CurrentDrawCell, nullptr);
  // Nothing is drawn when a surface is missing or nothing is left.
  DXGLcopyRect(77, Rect{0, 0, 4, 4}, 4, Rect{0, 0, 4, 4}, COLORKEY_NONE);
  DXGLcopyRect(3, Rect{0, 0, 4, 4}, 4, Rect{10, 10, 14, 14}, COLORKEY_NONE);
  EXPECT_EQ(px(4, 0, 0), 0x11111111u);
  DXGLcopySurf(3, Rect{0, 0, 2, 2}, 4, Rect{2, 2, 4, 4}, COLORKEY_NONE);
  EXPECT_EQ(px(4, 2, 2), 0x80102030u);
  // The same green pixel is copied this time, because no colour key is given.
  EXPECT_EQ(px(4, 3, 3), 0xFF00FF00u);
}

}  // namespace
