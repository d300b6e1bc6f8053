// The sample game as a player meets it: music from the start, a sound on a key press.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/pictures.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

std::vector<int16_t> samples(const fs::path& wav) {
  const std::vector<uint8_t> bytes = TESTreadFile(wav);
  std::vector<int16_t> s;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2) s.push_back(static_cast<int16_t>(TESTget16(&bytes[i])));
  return s;
}

TEST(SampleGame, PlaysMusicAndASoundOnTheDecideKey) {
  TestFolder folder("sample");
  const fs::path& dir = folder.path();
  std::ofstream(dir / "in.txt") << "# Return after the start-up swallow\n80 key Return down\n82 key Return up\n";
  const std::string base = std::string(TARVOSE_TOOL_PATH) + " run " + TARVOSE_SAMPLE_DIR + " --ticks 120 --audio ";
  ASSERT_EQ(TESTrun(base + (dir / "quiet.wav").string()), 0);
  ASSERT_EQ(TESTrun(base + (dir / "pressed.wav").string() + " --input " + (dir / "in.txt").string()), 0);
  const std::vector<int16_t> quiet = samples(dir / "quiet.wav"), pressed = samples(dir / "pressed.wav");
  ASSERT_EQ(quiet.size(), pressed.size());
  ASSERT_FALSE(quiet.empty());

  // The music is there from the first tick.
  bool music = false;
  for (size_t i = 0; i < 705 * 2 * 10 && !music; ++i) music = quiet[i] != 0;
  EXPECT_TRUE(music);
  // The runs agree until the tick of the press, and differ once the sound starts.
  size_t first = quiet.size();
  for (size_t i = 0; i < quiet.size(); ++i)
    if (quiet[i] != pressed[i]) {
      first = i;
      break;
    }
  const size_t frame = first / 2;  // stereo samples
  EXPECT_GE(frame, static_cast<size_t>(79 * 7056 / 10));
  EXPECT_LE(frame, static_cast<size_t>(82 * 7056 / 10));
}

using Frame = fixtures::RgbaPicture;  // 800x600

// The last frame of a run of the sample (with its sound, when wav is given).
bool frameAt(int ticks, const fs::path& png, Frame& out, const std::string& input = "",
             const fs::path& wav = {}) {
  if (TESTrun(std::string(TARVOSE_TOOL_PATH) + " run " + TARVOSE_SAMPLE_DIR + " --ticks " +
          std::to_string(ticks) + " --frame " + png.string() + (input.empty() ? "" : " --input " + input) +
          (wav.empty() ? "" : " --audio " + wav.string())) != 0)
    return false;
  return fixtures::readPng(png.string(), out) && out.width == 800 && out.height == 600;
}

constexpr uint8_t kWhite[3] = {255, 255, 255}, kYellow[3] = {255, 208, 64};

int count(const Frame& f, int x0, int x1, int y0, int y1, const uint8_t (&rgb)[3]) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += std::memcmp(f.at(x, y), rgb, 3) == 0;
  return n;
}

// The effect cells, which change on every tick: the waving flag, the night sky wiped in, the
// turning tile, the rings coloured through a palette, the band of the thick lines, the ripple,
// the bars waving through a raster table and the blurred tile; and the box the star rolls in on
// its own thread.
struct Area {
  int x0, x1, y0, y1;
  bool holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};
constexpr Area kFlag{32, 176, 184, 280}, kNight{192, 320, 184, 280}, kTile{550, 692, 174, 318},
    kRings{700, 780, 204, 284}, kLines{60, 650, 396, 470}, kRipple{650, 778, 304, 400},
    kStarBox{298, 438, 0, 70}, kRaster{646, 800, 4, 52}, kBlur{468, 548, 200, 280};
constexpr Area kEffects[] = {kFlag, kNight, kTile, kRings, kLines, kRipple, kStarBox, kRaster, kBlur};

bool inEffects(int x, int y) {
  for (const Area& a : kEffects)
    if (a.holds(x, y)) return true;
  return false;
}

bool sameRgb(const Frame& a, const Frame& b, int x, int y) { return std::memcmp(a.at(x, y), b.at(x, y), 3) == 0; }

// Pixels of the ring cursor (yellow: R 250, G 220, B 40) around the pointer at (500, 300).
int ringPixels(const Frame& f) {
  int n = 0;
  for (int y = 284; y < 316; ++y)
    for (int x = 484; x < 516; ++x) n += f.at(x, y)[0] == 250 && f.at(x, y)[1] == 220 && f.at(x, y)[2] == 40;
  return n;
}

TEST(SampleGame, ShowsItsPicturesTextAndAMovingCell) {
  TestFolder folder("sample-frame");
  const fs::path& dir = folder.path();
  Frame a, b;
  ASSERT_TRUE(frameAt(100, dir / "a.png", a));
  ASSERT_TRUE(frameAt(101, dir / "b.png", b));
  // The dusk sky at the top is blue; the glowing disc is white at its centre.
  EXPECT_GT(a.at(10, 10)[2], a.at(10, 10)[0]);
  EXPECT_EQ(a.at(400, 264)[0], 255);
  // White text in the message window (80..719 by 470..565).
  int white = 0;
  for (int y = 470; y < 566; ++y)
    for (int x = 80; x < 720; ++x) white += a.at(x, y)[0] == 255 && a.at(x, y)[1] == 255 && a.at(x, y)[2] == 255;
  EXPECT_GT(white, 200);
  // The reading of the second and third characters after the greeting (x 180..219) stands white
  // above the first line (which starts at y 498), and the fourth character of that line is yellow.
  EXPECT_GT(count(a, 80, 720, 470, 498, kWhite), 20);
  EXPECT_EQ(count(a, 80, 180, 470, 498, kWhite) + count(a, 220, 720, 470, 498, kWhite), 0);
  EXPECT_GT(count(a, 240, 260, 498, 518, kYellow), 20);
  EXPECT_EQ(count(a, 80, 720, 526, 566, kYellow), 0);
  // One tick later only the moving cross (64 pixels high from y 330) has changed, besides the
  // effects, which move on every tick.
  int changed = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x)
      if (!inEffects(x, y) && std::memcmp(a.at(x, y), b.at(x, y), 4) != 0) {
        ++changed;
        EXPECT_TRUE(y >= 330 && y < 394) << x << "," << y;
      }
  EXPECT_GT(changed, 0);
}

// The effects as the script drives them, 40 ticks apart.
TEST(SampleGame, ShowsItsEffectsMoving) {
  TestFolder folder("sample-effects");
  const fs::path& dir = folder.path();
  Frame early, late;
  ASSERT_TRUE(frameAt(60, dir / "early.png", early));
  ASSERT_TRUE(frameAt(100, dir / "late.png", late));

  // The wave: the flag's first cream stripe (R 250, G 240, B 210) starts 16 pixels into it
  // (x 56) unwaved; its rows are shifted by up to 8 pixels either way, not all alike.
  constexpr uint8_t kCream[3] = {250, 240, 210};
  int least = 800, most = -1;
  for (int y = 184; y < 280; ++y)
    for (int x = 40; x < 80; ++x)
      if (std::memcmp(late.at(x, y), kCream, 3) == 0) {
        least = std::min(least, x);
        most = std::max(most, x);
        break;
      }
  EXPECT_GE(least, 48);
  EXPECT_LE(most, 64);
  EXPECT_GE(most - least, 10);

  // The turning tile: its red quarter (R 230, G 40, B 40) is whole in both frames but has moved,
  // and the unturned place's top-left corner (572, 196), white frame there, shows the sky.
  constexpr uint8_t kRed[3] = {230, 40, 40}, kFrameWhite[3] = {255, 255, 255};
  long sumEarly = 0, sumLate = 0;
  const int redEarly = count(early, kTile.x0, kTile.x1, kTile.y0, kTile.y1, kRed);
  const int redLate = count(late, kTile.x0, kTile.x1, kTile.y0, kTile.y1, kRed);
  for (int y = kTile.y0; y < kTile.y1; ++y)
    for (int x = kTile.x0; x < kTile.x1; ++x) {
      if (std::memcmp(early.at(x, y), kRed, 3) == 0) sumEarly += x + 1000L * y;
      if (std::memcmp(late.at(x, y), kRed, 3) == 0) sumLate += x + 1000L * y;
    }
  EXPECT_NEAR(redEarly, 44 * 44, 200);
  EXPECT_NEAR(redLate, 44 * 44, 200);
  EXPECT_NE(sumEarly / redEarly, sumLate / redLate);
  EXPECT_NE(std::memcmp(late.at(573, 197), kFrameWhite, 3), 0);
  EXPECT_GT(count(late, kTile.x0, kTile.x1, kTile.y0, kTile.y1, kFrameWhite), 500);

  // The wipe: the night sky (red byte 20, where the evening sky's is 120 or more) covers the
  // columns the mask has reached, more of them later, never all of them yet.
  auto nightColumns = [](const Frame& f) {
    int n = 0;
    for (int x = kNight.x0; x < kNight.x1; ++x) n += f.at(x, 260)[0] < 40;
    return n;
  };
  EXPECT_GT(nightColumns(early), 10);
  EXPECT_GT(nightColumns(late), nightColumns(early) + 20);
  EXPECT_LT(nightColumns(late), 128);

  // The palette: every ring pixel is an entry of the palette (blue 230, or 143 where the odd
  // entries were darkened), both kinds show, and the cycling base has changed the centre's colour.
  int lit = 0, dark = 0, other = 0;
  for (int y = kRings.y0; y < kRings.y1; ++y)
    for (int x = kRings.x0; x < kRings.x1; ++x) {
      const uint8_t b = late.at(x, y)[2];
      (b == 230 ? lit : b == 143 ? dark : other) += 1;
    }
  EXPECT_GT(lit, 1000);
  EXPECT_GT(dark, 1000);
  EXPECT_EQ(other, 0);
  EXPECT_FALSE(sameRgb(early, late, 740, 244));

  // The lines: the golden seesaw (R 255, G 208, B 64) and the white hand going round.
  constexpr uint8_t kGold[3] = {255, 208, 64};
  EXPECT_GT(count(late, 200, 650, 396, 470, kGold), 1000);
  EXPECT_GT(count(late, 60, 140, 396, 470, kWhite), 60);
  int handMoved = 0;
  for (int y = 396; y < 470; ++y)
    for (int x = 60; x < 140; ++x) handMoved += !sameRgb(early, late, x, y);
  EXPECT_GT(handMoved, 60);

  // The ripple: the flag's stripes (cream where x / 16 is odd) stand unmoved in the corners,
  // where the waves have faded, are bent about the middle, and the waves run on.
  auto creamAt = [&](const Frame& f, int x, int y) { return std::memcmp(f.at(x, y), kCream, 3) == 0; };
  for (int y : {kRipple.y0, kRipple.y1 - 1})
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(creamAt(late, kRipple.x0 + x, y), false) << x << "," << y;
      EXPECT_EQ(creamAt(late, kRipple.x0 + 16 + x, y), true) << x << "," << y;
    }
  int bent = 0, ran = 0;
  for (int y = kRipple.y0 + 24; y < kRipple.y0 + 72; ++y)
    for (int x = kRipple.x0 + 32; x < kRipple.x0 + 96; ++x) {
      bent += creamAt(late, x, y) != (((x - kRipple.x0) / 16) % 2 == 1);
      ran += !sameRgb(early, late, x, y);
    }
  EXPECT_GT(bent, 100);
  EXPECT_GT(ran, 100);
}

// The bars (black, blue, green, cyan, 32 pixels each) wave row by row where their
// raster lines are keyed 1 (rows 0..7, 16..23, 32..39) and stand still where keyed -1; the
// tile's red and yellow halves run into each other.
TEST(SampleGame, WavesBarsThroughARasterTableAndBlursATile) {
  TestFolder folder("sample-rasters");
  Frame f;
  ASSERT_TRUE(frameAt(100, folder.path() / "f.png", f));
  // The bars cell stands 12 pixels in from the left of its area.
  constexpr int X = kRaster.x0 + 12, Y = kRaster.y0;
  constexpr uint8_t kBlue[3] = {0, 0, 255}, kBlack[3] = {0, 0, 0};
  auto blueStart = [&f, &kBlue](int y) {
    for (int x = kRaster.x0; x < kRaster.x1; ++x)
      if (std::memcmp(f.at(x, y), kBlue, 3) == 0) return x;
    return -1;
  };
  for (int y = Y + 8; y < Y + 16; ++y) {
    EXPECT_EQ(blueStart(y), X + 32) << y;
    EXPECT_EQ(std::memcmp(f.at(X, y), kBlack, 3), 0) << y;
  }
  int least = 800, most = -1;
  for (int y = Y; y < Y + 8; ++y) {
    const int x = blueStart(y);
    EXPECT_GE(x, X + 32 - 12) << y;
    EXPECT_LE(x, X + 32 + 12) << y;
    least = std::min(least, x);
    most = std::max(most, x);
  }
  EXPECT_GE(most - least, 3);

  std::vector<uint32_t> colours;
  for (int x = kBlur.x0; x < kBlur.x1; ++x) {
    const uint8_t* p = f.at(x, kBlur.y0 + 20);
    colours.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
  }
  EXPECT_GT(f.at(kBlur.x0 + 2, kBlur.y0 + 20)[0], 200);
  EXPECT_GT(f.at(kBlur.x0 + 77, kBlur.y0 + 20)[1], 150);
  std::sort(colours.begin(), colours.end());
  EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 8);
}

// The disc follows the mouse; the decide key switches the engine cursor from the arrow to the
// ring (yellow: R 250, G 220, B 40), drawn with its hot spot at the pointer.
TEST(SampleGame, FollowsTheMouseAndSwitchesTheCursorOnAKey) {
  TestFolder folder("sample-mouse");
  const fs::path& dir = folder.path();
  std::ofstream(dir / "move.txt") << "70 mouse 500 300\n";
  std::ofstream(dir / "press.txt") << "70 mouse 500 300\n80 key Return down\n82 key Return up\n";
  Frame moved, pressed;
  ASSERT_TRUE(frameAt(100, dir / "a.png", moved, (dir / "move.txt").string()));
  ASSERT_TRUE(frameAt(100, dir / "b.png", pressed, (dir / "press.txt").string()));
  // The disc's white centre is under the pointer now, no longer at its start.
  EXPECT_EQ(moved.at(530, 330)[0], 255);
  EXPECT_NE(moved.at(400, 264)[1], moved.at(530, 330)[1]);
  EXPECT_EQ(ringPixels(moved), 0);
  EXPECT_GT(ringPixels(pressed), 50);
  // The press turned the page: the second page has its reading over the first character and a
  // yellow phrase on its second line (x 240..319), which the first page does not have.
  EXPECT_GT(count(pressed, 80, 110, 470, 498, kWhite), 10);
  EXPECT_EQ(count(moved, 80, 110, 470, 498, kWhite), 0);
  EXPECT_GT(count(pressed, 240, 320, 526, 546, kYellow), 50);
  EXPECT_EQ(count(moved, 240, 320, 526, 546, kYellow), 0);
}

// The press that ends the second page sounds and switches the cursor as the first one did.
TEST(SampleGame, EveryPressSoundsSwitchesTheCursorAndTurnsThePage) {
  const fs::path dir = fs::temp_directory_path() / ("tarvose-sample-twice-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string first = "70 mouse 500 300\n80 key Return down\n82 key Return up\n";
  std::ofstream(dir / "once.txt") << first;
  std::ofstream(dir / "twice.txt") << first << "120 key Return down\n122 key Return up\n";
  Frame once, twice;
  ASSERT_TRUE(frameAt(160, dir / "once.png", once, (dir / "once.txt").string(), dir / "once.wav"));
  ASSERT_TRUE(frameAt(160, dir / "twice.png", twice, (dir / "twice.txt").string(), dir / "twice.wav"));
  const std::vector<int16_t> a = samples(dir / "once.wav"), b = samples(dir / "twice.wav");
  fs::remove_all(dir);
  ASSERT_EQ(a.size(), b.size());
  size_t differ = a.size();
  for (size_t i = 0; i < a.size() && differ == a.size(); ++i)
    if (a[i] != b[i]) differ = i;
  EXPECT_GE(differ / 2, static_cast<size_t>(119 * 7056 / 10));
  EXPECT_LE(differ / 2, static_cast<size_t>(123 * 7056 / 10));
  // The first page is back (no yellow phrase on the second line) under the arrow again.
  EXPECT_GT(count(once, 240, 320, 526, 546, kYellow), 50);
  EXPECT_EQ(count(twice, 240, 320, 526, 546, kYellow), 0);
  EXPECT_GT(ringPixels(once), 50);
  EXPECT_EQ(ringPixels(twice), 0);
}

// The framed box (kStarBox) built from parts: its pale border, a corner left
// see-through, its dark fill; in it the star rolls on its own cell thread, turning as it goes,
// also while the second page waits for a press.
TEST(SampleGame, RollsAStarOnItsOwnThreadInABoxFramedFromParts) {
  TestFolder folder("sample-cells");
  const fs::path& dir = folder.path();
  std::ofstream(dir / "press.txt") << "80 key Return down\n82 key Return up\n";
  Frame a, b, waiting, later;
  ASSERT_TRUE(frameAt(100, dir / "a.png", a));
  ASSERT_TRUE(frameAt(104, dir / "b.png", b));
  ASSERT_TRUE(frameAt(120, dir / "w.png", waiting, (dir / "press.txt").string()));
  ASSERT_TRUE(frameAt(124, dir / "l.png", later, (dir / "press.txt").string()));
  constexpr int X = kStarBox.x0, Y = kStarBox.y0;
  constexpr uint8_t kBorder[3] = {200, 220, 255}, kFill[3] = {24, 32, 72};
  EXPECT_EQ(std::memcmp(a.at(X + 68, Y), kBorder, 3), 0);
  EXPECT_EQ(std::memcmp(a.at(X, Y + 32), kBorder, 3), 0);
  EXPECT_EQ(std::memcmp(a.at(X + 139, Y + 42), kBorder, 3), 0);
  EXPECT_EQ(std::memcmp(a.at(X + 68, Y + 69), kBorder, 3), 0);
  EXPECT_EQ(std::memcmp(a.at(X + 128, Y + 7), kFill, 3), 0);
  EXPECT_NE(std::memcmp(a.at(X, Y), kBorder, 3), 0);
  EXPECT_EQ(std::memcmp(a.at(X, Y), a.at(X - 12, Y), 3), 0);
  // The star: its bright pixels (full red, little blue) and where they lie.
  auto star = [](const Frame& f, int& sumX) {
    int n = 0;
    sumX = 0;
    for (int y = Y; y < kStarBox.y1; ++y)
      for (int x = X; x < kStarBox.x1; ++x)
        if (f.at(x, y)[0] == 255 && f.at(x, y)[1] >= 170 && f.at(x, y)[2] < 200) ++n, sumX += x;
    return n;
  };
  for (const Frame* f : {&a, &b, &waiting, &later}) {
    int sumX = 0;
    const int n = star(*f, sumX);
    ASSERT_GT(n, 150);
    EXPECT_GT(sumX / n, X + 8);
    EXPECT_LT(sumX / n, kStarBox.x1 - 8);
  }
  int ax = 0, bx = 0, wx = 0, lx = 0;
  const int an = star(a, ax), bn = star(b, bx), wn = star(waiting, wx), ln = star(later, lx);
  EXPECT_NE(ax / an, bx / bn);
  EXPECT_NE(wx / wn, lx / ln);
  int turned = 0;
  for (int y = Y; y < kStarBox.y1; ++y)
    for (int x = X; x < kStarBox.x1; ++x) turned += !sameRgb(a, b, x, y);
  EXPECT_GT(turned, 40);
  // The second page is waiting: the main script stands still, the star does not.
  EXPECT_GT(count(waiting, 240, 320, 526, 546, kYellow), 50);
}

int brightness(const Frame& f, int x, int y) { return f.at(x, y)[0] + f.at(x, y)[1] + f.at(x, y)[2]; }

// Pixels of the sky above the effects, where only the sparks move (the star's box and the
// raster bars aside), that are brighter in a.
int brighter(const Frame& a, const Frame& b) {
  int n = 0;
  for (int y = 0; y < 170; ++y)
    for (int x = 0; x < 800; ++x) n += !inEffects(x, y) && brightness(a, x, y) > brightness(b, x, y) + 30;
  return n;
}

// The second page has sparks falling through the sky, added over it; the first page, once back,
// has none.
TEST(SampleGame, SparksFallOnTheSecondPage) {
  TestFolder folder("sample-sparks");
  const fs::path& dir = folder.path();
  std::ofstream(dir / "press.txt") << "80 key Return down\n82 key Return up\n";
  std::ofstream(dir / "twice.txt") << "80 key Return down\n82 key Return up\n120 key Return down\n122 key Return up\n";
  Frame plain, sparks, later, back;
  ASSERT_TRUE(frameAt(110, dir / "plain.png", plain));
  ASSERT_TRUE(frameAt(110, dir / "sparks.png", sparks, (dir / "press.txt").string()));
  ASSERT_TRUE(frameAt(118, dir / "later.png", later, (dir / "press.txt").string()));
  ASSERT_TRUE(frameAt(140, dir / "back.png", back, (dir / "twice.txt").string()));
  EXPECT_GT(brighter(sparks, plain), 100);
  EXPECT_LT(brighter(plain, sparks), 10);  // added light only
  // They move: the sky differs from tick to tick.
  EXPECT_GT(brighter(later, sparks) + brighter(sparks, later), 50);
  Frame plainBack;
  ASSERT_TRUE(frameAt(140, dir / "plain-back.png", plainBack));
  EXPECT_EQ(brighter(back, plainBack), 0);
}

}  // namespace
