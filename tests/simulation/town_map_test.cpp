// The town map: items built from queue 2, the phase table, the pictures growing and shrinking,
// icon animation and heights, the hit test by cell and by hit-mask colour, and the click.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gamestate/global_data.h"
#include "platform/display/pattern.h"
#include "render/kernels/effect_records.h"
#include "render/kernels/kernels.h"
#include "script/cells.h"
#include "script/input_state.h"
#include "script/math.h"
#include "script/register_file.h"
#include "simulation/event_queues.h"
#include "simulation/event_tables.h"
#include "simulation/town_map.h"
#include "support/diag_capture.h"
#include "support/pictures.h"

namespace {

// Drives the town map through its public calls and checks the items, cells and registers that
// result. The fixture fills the global event tables, picture store and surfaces; each test then
// calls EVTbuildMap, which turns queue 2 and those tables into items and cells. After that,
// EVTmapStep advances the phase held in a register and redraws the cells, while EVTmapHitTest
// reads the pointer and sets which item is pointed at. Both work on the same global map, so a test
// must build before it steps or hits, and must set phase and input before the call that reads
// them.
constexpr int32_t kState = 50, kMode = 60, kOut = 61;

std::vector<uint8_t> picture(int w, int h) {
  fixtures::PngSpec p;
  p.width = w;
  p.height = h;
  p.rows.assign(size_t(w) * h * 3, 0x40);
  return fixtures::png(p);
}

// Locations 10 and 11 are defined in that order and so get table indexes 0 and 1. Items carry the
// index, not the id, which is why the tests expect location 0 for the park and 1 for the cafe.
class TownMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixtures::servePictures();
    fixtures::store()["mppos010.PNG"] = picture(200, 100);
    fixtures::store()["mppos011.PNG"] = picture(100, 50);
    fixtures::store()["mppos999.PNG"] = picture(2, 2);
    ASSERT_TRUE(DXGLcreateSurf(EVT_SURF_ICONS, 64, 32, 0));
    PatternRect sheet[] = {{0, 0, 32, 32, 0, 0}, {32, 0, 32, 32, 0, 0}, {}};  // the run ends at an empty entry
    ASSERT_TRUE(DXGLsetPatterns(EVT_SURF_ICONS, sheet, 1));
    ASSERT_TRUE(DXGLcreateSurf(EVT_SURF_HITMASK, 800, 600, 0));
    SAVsetGlobalValue(SAV_VAL_MAP_ANIM, 1);
    EVTdefineCharacter(0);
    EventCharacter* aya = EVTdefineCharacter(1);
    // Each pair is a pattern number and a duration in calls; a negative first number is a jump
    // back by that many frames. Here patterns 0 and 1 show for two calls each, then -2 at frame 2
    // returns to frame 0. Set 0 plays normally and set 1 while the icon is pointed at.
    const int32_t normal[3][2] = {{0, 2}, {1, 2}, {-2, 1}};
    const int32_t pointed[2][2] = {{1, 1}, {-1, 1}};
    std::memcpy(aya->anim[0], normal, sizeof normal);
    std::memcpy(aya->anim[1], pointed, sizeof pointed);
    // The three key pairs are a divisor and the quotient wanted, the first tested on red and the
    // second on green. The pair 1, -1 can't match, as no channel value gives a negative quotient,
    // and one matching pair is enough to select the location.
    EventLocation* a = EVTdefineLocation(10);
    *a = EventLocation{10, "Park", 100, 200, 5, 400, 300, 0, {{16, 3}, {1, -1}, {1, -1}}};
    EventLocation* b = EVTdefineLocation(11);
    *b = EventLocation{11, "Cafe", 600, 200, 6, 300, 250, 0, {{1, -1}, {8, 2}, {1, -1}}};
    // Event 0 is defined but not queued, so it must get no icon. Events 1 and 2 share location 10,
    // so only the first of them gets one.
    addEvent(0, 10, 0, 10);
    addEvent(1, 10, 1, 10);
    addEvent(2, 10, 1, 10);
    addEvent(3, 11, 1, 10);
    for (int32_t i : {1, 2, 3}) EVTaddEvent(2, -1, i);
  }
  static void addEvent(int32_t id, int32_t location, int32_t character, int32_t iconLimit) {
    EventDef* e = EVTdefineEvent(id);
    e->locationId = location;
    e->characterId = character;
    e->iconLimit = iconLimit;
  }
  // Writes one opaque pixel. The row offset uses the surface's pitch, which is in bytes, and the
  // second lock call with 0 ends the access, so it must follow the write.
  static void maskPixel(int32_t x, int32_t y, uint32_t rgb) {
    uint8_t* px = DXGLlockSurf(EVT_SURF_HITMASK, 1);
    const Surface* s = DXGLsurf(EVT_SURF_HITMASK);
    const uint32_t v = rgb | 0xFF000000u;
    std::memcpy(px + size_t(s->pitch) * y + size_t(x) * 4, &v, 4);
    DXGLlockSurf(EVT_SURF_HITMASK, 0);
  }
  // The phase sits in the upper 16 bits and its call counter in the lower 16: phase 0x201 with
  // counter 5 is 0x02010005.
  static void phase(int32_t p, int32_t counter = 0) { REGset(kState, p << 16 | counter); }
  static void step(int32_t selected = -1) { EVTmapStep(kState, selected); }
  // The mode goes in through a register, and a click comes back in the five registers from kOut:
  // item code, event, item index, x and y.
  static void hit(int32_t mode) {
    REGset(kMode, mode);
    EVTmapHitTest(kMode, kOut, kOut + 1, kOut + 2, kOut + 3, kOut + 4);
  }
  static MapItem& item(int32_t i) { return TownMap.map.items[i]; }
  // Dereferences without a check, so use it only for cells that exist; a test for a missing cell
  // has to call SCRcell itself.
  static Cell& cell(int32_t n) { return *SCRcell(n); }
};

TEST_F(TownMapTest, BuildingPlacesOneIconPerLocation) {
  EVTbuildMap();
  ASSERT_EQ(TownMap.map.count, 6);
  EXPECT_EQ(item(0).code, MAP_BACKGROUND);
  EXPECT_EQ(item(3).code, MAP_PICTURE2);
  EXPECT_EQ(item(3).location, -1);
  EXPECT_EQ(item(4).code, MAP_ICON);
  EXPECT_EQ(item(4).event, 1);
  EXPECT_EQ(item(5).code, MAP_ICON + 1);
  EXPECT_EQ(item(5).event, 3);
  EXPECT_EQ(item(5).location, 1);
  EXPECT_EQ(item(5).cell, 521);
  const Cell& icon = cell(521);
  EXPECT_EQ(icon.x, 600);
  EXPECT_EQ(icon.z, 6);
  EXPECT_EQ(icon.source, EVT_SURF_ICONS);
  EXPECT_EQ(icon.srcW, 32);
  EXPECT_EQ(icon.visible, 0);
  EXPECT_EQ(icon.effect, EFFECT_MASK + 1);
  EXPECT_EQ(EFPrecord(icon.effectHandle)->params[0], EVT_SURF_ICON_MASK);
  EXPECT_EQ(EFPrecord(icon.effectHandle)->params[1], 1);
  // Before anything is pointed at, the picture cell has the size of the 2 x 2 mppos999 picture,
  // with its origin at half the width.
  EXPECT_EQ(cell(515).srcW, 2);
  EXPECT_EQ(cell(515).originX, 1);
  EXPECT_EQ(cell(515).z, 951);
  EXPECT_EQ(cell(502).groupBits, 18u);
  EXPECT_EQ(cell(503).srcW, 800);
  // A first member with icon limit 1 leaves room for no further icon.
  EventTables.events[1].iconLimit = 1;
  // A second build starts afresh instead of appending: the count falls to 5 and the cell of the
  // dropped icon is gone.
  EVTbuildMap();
  EXPECT_EQ(TownMap.map.count, 5);
  EXPECT_EQ(SCRcell(521), nullptr);
}

TEST_F(TownMapTest, BackgroundFadesOverNinetyCalls) {
  EVTbuildMap();
  phase(0x100);
  for (int call = 0; call < 90; ++call) {
    ASSERT_EQ(REGget(kState), 0x100 << 16 | call);
    step();
    const Cell& bg = cell(502);
    // Thirty calls of waiting, 45 of fading, then 15 at full. The fade is quadratic, with 2025 =
    // 45 x 45: at call 45, t is 15 and alpha is 225 x 255 / 2025 = 28.
    const int32_t t = call - 30;
    const int32_t alpha = t < 0 ? 0 : t < 45 ? t * t * 255 / 2025 : 255;
    EXPECT_EQ(bg.alpha, alpha) << call;
    EXPECT_EQ(bg.blend, t < 45 ? BLEND_ALPHA : BLEND_OPAQUE) << call;
    EXPECT_EQ(bg.z, 999999);
    EXPECT_EQ(bg.visible, 1);
  }
  EXPECT_EQ(REGget(kState), 0x101 << 16);
  step();
  EXPECT_EQ(cell(502).z, 0);
  EXPECT_EQ(REGget(kState), 0x101 << 16);  // no step: the counter stands
  // Skipped, the phase moves on after one call.
  phase(0x100);
  Input.BtnPressed = 1;
  step();
  EXPECT_EQ(REGget(kState), 0x101 << 16);
}

TEST_F(TownMapTest, PhaseTable) {
  EVTbuildMap();
  struct Case {
    int32_t from, calls, to;
  } cases[] = {{0, 1, 1}, {2, 1, 3}, {4, 1, 3}, {0x102, 1, 0x103}, {0x104, 1, 0x103}, {0x200, 30, 0x201},
               {0x202, 10, 0x203}, {0x205, 1, 0x203}, {0x300, 1, 0x301}, {0x304, 1, 0x303}, {0x400, 1, 0x401},
               {0x402, 1, 0x403}};
  // All but the last call must leave the phase as it is, whatever the counter reads. The last one
  // must change the phase and clear the counter, hence the comparison of the whole register.
  for (const Case& c : cases) {
    phase(c.from);
    for (int k = 0; k < c.calls - 1; ++k) step();
    EXPECT_EQ(REGget(kState) >> 16, c.from) << std::hex << c.from;
    step();
    EXPECT_EQ(REGget(kState), c.to << 16) << std::hex << c.from;
  }
  EXPECT_EQ(EVTmapShowWord(0x201), 0x4001);
  EXPECT_EQ(EVTmapShowWord(0x999), 0);
}

TEST_F(TownMapTest, PointingGrowsThePictureAndMovingOnShrinksIt) {
  EVTbuildMap();
  cell(503).colourKey = 0;
  phase(0x201);
  Input.MousePos[0] = 10;
  Input.MousePos[1] = 10;
  maskPixel(10, 10, 50 << 16);  // red 50: 50 / 16 = 3, the park's key
  hit(0);
  EXPECT_EQ(item(4).wantedSet, 1);
  EXPECT_EQ(item(5).wantedSet, 0);
  EXPECT_EQ(item(2).state, MAP_GROWING);
  EXPECT_EQ(item(2).location, 0);
  EXPECT_EQ(item(2).event, 1);
  for (int c = 1; c <= 8; ++c) {
    step();
    const Cell& p = cell(515);
    EXPECT_EQ(p.visible, 1);
    // The picture travels from the icon's place (100, 200) to its own (400, 300) in eighths: at c
    // = 2 it stands at x = 175, y = 225.
    EXPECT_EQ(p.x, (100 * (8 - c) + 400 * c) / 8) << c;
    EXPECT_EQ(p.y, (200 * (8 - c) + 300 * c) / 8) << c;
    EXPECT_FLOAT_EQ(p.scaleX, c < 8 ? c * 0.125f : 1.0f);
  }
  EXPECT_EQ(item(2).state, MAP_SHOWN);
  EXPECT_EQ(cell(515).srcW, 200);
  EXPECT_EQ(cell(515).originX, 100);
  // To the cafe: green 20, 20 / 8 = 2.
  maskPixel(10, 10, 20 << 8);
  // Item 2 always takes the newly pointed picture, so the park's picture is handed to item 3 to
  // shrink there while item 2 starts on the cafe.
  hit(0);
  EXPECT_EQ(item(5).wantedSet, 1);
  EXPECT_EQ(item(4).wantedSet, 0);
  EXPECT_EQ(item(3).state, MAP_SHRINKING);
  EXPECT_EQ(item(3).location, 0);
  EXPECT_EQ(item(2).location, 1);
  // Shrinking goes two eighths per call, twice as fast as growing: sizes 6, 4 and 2 are drawn, and
  // the fourth call hides the cell.
  for (int c : {6, 4, 2}) {
    step();
    EXPECT_EQ(cell(516).visible, 1);
    EXPECT_EQ(cell(516).x, (100 * (8 - c) + 400 * c) / 8) << c;
  }
  step();
  EXPECT_EQ(cell(516).visible, 0);
  EXPECT_EQ(item(3).state, MAP_IDLE);
}

TEST_F(TownMapTest, TheCellUnderThePointerOutranksTheMaskAndAClickReportsIt) {
  EVTbuildMap();
  cell(503).colourKey = 0;
  maskPixel(610, 210, 50 << 16);  // the park's colour under the cafe's icon
  Input.MousePos[0] = 610;
  Input.MousePos[1] = 210;
  Input.BtnReleased = MAP_DECIDE_BUTTON;
  // No step has run since the build, so the icon's cell is still hidden, yet the hit test finds it
  // by its rectangle.
  hit(0x100);
  EXPECT_EQ(item(5).wantedSet, 1);
  EXPECT_EQ(REGget(kMode), 0x100);
  EXPECT_EQ(REGget(kOut), MAP_ICON + 1);
  EXPECT_EQ(REGget(kOut + 1), 3);
  EXPECT_EQ(REGget(kOut + 2), 5);
  EXPECT_EQ(REGget(kOut + 3), 600);
  EXPECT_EQ(REGget(kOut + 4), 200);
  // Nothing under the pointer: all five read -1.
  Input.MousePos[0] = 300;
  hit(0x100);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(REGget(kOut + k), -1) << k;
  // A mode with high bits points at nothing; the mode comes back.
  Input.MousePos[0] = 610;
  hit(0x1000100);
  EXPECT_EQ(item(5).wantedSet, 0);
  EXPECT_EQ(REGget(kMode), 0x1000100);
}

TEST_F(TownMapTest, HitMaskKeys) {
  EVTbuildMap();
  Input.MousePos[0] = 5;
  Input.MousePos[1] = 5;
  // With no colour key on the mask cell the pixel is taken as read.
  for (uint32_t red : {47u, 48u, 63u, 64u}) {
    maskPixel(5, 5, red << 16);
    hit(0);
    EXPECT_EQ(item(4).wantedSet, red >= 48 && red <= 63 ? 1 : 0) << red;
  }
  // A key with divisor 0 never matches.
  EventTables.locations[0].keys[0][0] = 0;
  maskPixel(5, 5, 50 << 16);
  hit(0);
  EXPECT_EQ(item(4).wantedSet, 0);
}

TEST_F(TownMapTest, IconsAnimateAndSinkWhileOneIsChosen) {
  EVTbuildMap();
  phase(0x201);
  step();
  EXPECT_EQ(cell(520).visible, 1);
  EXPECT_EQ(cell(520).srcX, 0);
  step();
  EXPECT_EQ(cell(520).srcX, 32);  // frame 1 after two calls
  step();
  step();
  EXPECT_EQ(item(4).frame, 0);  // frame 2 sends it back two frames
  EXPECT_EQ(cell(520).srcX, 0);
  // Choosing item 5: the others sink over eight calls.
  phase(0x202);
  for (int c = 0; c < 10; ++c) {
    step(5);
    // The icon loses 4 rows per call and moves down by as many, so its bottom edge stays at 232:
    // at c = 3 the height is 20 and y is 212. It is gone at c = 8, two calls before the phase
    // ends.
    const int32_t cut = c >= 8 ? 32 : c * 32 / 8;
    EXPECT_EQ(cell(520).srcH, 32 - cut) << c;
    EXPECT_EQ(cell(520).y, 200 + cut) << c;
    EXPECT_EQ(cell(521).srcH, 32) << c;
  }
  EXPECT_EQ(REGget(kState), 0x203 << 16);
  step(5);
  EXPECT_EQ(cell(520).srcH, 0);
  phase(0x101);
  step();
  EXPECT_EQ(cell(520).visible, 0);
}

TEST_F(TownMapTest, IconsRiseAfterTheirDelay) {
  EVTbuildMap();
  Math.RandState = 99;
  uint32_t state = 99;
  int32_t delays[2];
  // Works out the delays in advance by drawing from a private copy of the generator's state, then
  // puts the real state back so that the map draws the same numbers. This relies on one draw per
  // icon, in item order, made by the step and not by the build.
  for (int32_t& d : delays) {
    const uint32_t saved = Math.RandState;
    Math.RandState = state;
    d = static_cast<int32_t>(MTHrandom(6)) * 5;
    state = Math.RandState;
    Math.RandState = saved;
  }
  phase(0x200);
  for (int c = 0; c < 30; ++c) {
    step();
    for (int k = 0; k < 2; ++k) {
      const int32_t t = c - delays[k];
      // Each icon rises over 15 calls once its delay is over: at t = 3 the cut is 12 x 32 / 15 =
      // 25, leaving 7 rows.
      const int32_t cut = t < 0 ? 32 : t < 15 ? (15 - t) * 32 / 15 : 0;
      EXPECT_EQ(cell(520 + k).srcH, 32 - cut) << c << " " << k;
    }
  }
}

TEST_F(TownMapTest, FramesOfDurationZeroHoldAndBackJumpsStayInTheSet) {
  EventCharacter& aya = EventTables.characters[1];
  std::memset(aya.anim, 0, sizeof aya.anim);
  aya.anim[0][0][0] = 1;  // duration 0
  aya.anim[1][0][1] = 1;
  aya.anim[1][1][0] = -9;  // back beyond the first frame
  aya.anim[1][1][1] = 1;
  EVTbuildMap();
  phase(0x201);
  for (int k = 0; k < 5; ++k) step();
  EXPECT_EQ(item(4).frame, 0);
  EXPECT_EQ(cell(520).srcX, 32);
  // Set directly, without a hit test, so that the next step switches to the set whose jump of -9
  // from frame 1 would land at -8.
  item(4).wantedSet = 1;
  for (int k = 0; k < 5; ++k) {
    step();
    EXPECT_GE(item(4).frame, 0);
    EXPECT_LT(item(4).frame, 16);
  }
}

// With no pattern table the surface's height, 24, is the side of each square, and pattern n starts
// at x = 24n.
TEST_F(TownMapTest, ASheetWithoutPatternsIsARowOfSquares) {
  ASSERT_TRUE(DXGLcreateSurf(EVT_SURF_ICONS, 96, 24, 0));
  EVTbuildMap();
  phase(0x201);
  step();
  step();
  EXPECT_EQ(cell(520).srcX, 24);  // frame 1
  EXPECT_EQ(cell(520).srcW, 24);
  EXPECT_EQ(cell(520).srcH, 24);
}

TEST_F(TownMapTest, PageStateBytesRoundTripAndBadBlocksAreRefused) {
  EVTbuildMap();
  item(4).frame = 3;
  std::vector<uint8_t> bytes(sizeof(MapItems));
  EVTmapItemsToBytes(bytes.data());
  // The count follows 64 items of 44 bytes, 64 x 44 = 2816; an item's frame is at byte 36 within
  // it. Changing the layout of MapItems breaks these offsets.
  EXPECT_EQ(bytes[2816], 6);
  EXPECT_EQ(bytes[4 * 44 + 36], 3);
  TownMap.map = MapItems{};
  ASSERT_TRUE(EVTmapItemsFromBytes(bytes.data(), bytes.size()));
  EXPECT_EQ(TownMap.map.count, 6);
  EXPECT_EQ(item(5).cell, 521);
  DiagCapture diag;
  for (size_t at : {size_t(2816), size_t(4 * 44 + 36), size_t(5 * 44 + 16), size_t(5 * 44 + 12)}) {
    std::vector<uint8_t> bad = bytes;
    // The two bytes make the low half of the field 200 + 7 x 256 = 1992, out of range for each of
    // the four fields tried.
    bad[at] = 200;
    bad[at + 1] = 7;
    EXPECT_FALSE(EVTmapItemsFromBytes(bad.data(), bad.size())) << at;
  }
  EXPECT_FALSE(EVTmapItemsFromBytes(bytes.data(), 100));
  // A refused block must leave the current map untouched, so the frame loaded earlier is still
  // there.
  EXPECT_EQ(item(4).frame, 3);
  EXPECT_EQ(diag.lines.size(), 2u);  // a repeated refusal prints once
}

}  // namespace
