// Picture loads at once and through the background loader: order, budget, the pause
// handshake, re-queues during a load, failures, and the page-state notes of a load.
#include <gtest/gtest.h>

#include <cstring>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/display/picture.h"
#include "support/pictures.h"

using namespace fixtures;

namespace {

std::vector<uint8_t> oneColour(uint8_t b) { return bmp(1, 1, 32, {}, {b, 0, 0, 0xFF}); }

template <typename Pred>
bool waitFor(Pred pred) {
  for (int i = 0; i < 5000; ++i) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return pred();
}

// The frame step hands finished loads over at every tick; the tests do it where they look.
bool loadedWith(int32_t slot, uint32_t bit) {
  DXGLhandOverLoads();
  const Surface* s = DXGLsurf(slot);
  return s && (s->flags & bit);
}

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { servePictures(); }
};

TEST_F(LoaderTest, QueuedLoadsWaitForTheBudgetAndGoLowestSlotFirst) {
  for (uint8_t i = 0; i < 3; ++i) store()["Graph\\p" + std::to_string(i) + ".BMP"] = oneColour(uint8_t(0x10 + i));
  ASSERT_EQ(DXGLloadSurf(12, "p2", int32_t(SURF_ASYNC)), 1);
  ASSERT_EQ(DXGLloadSurf(10, "p0", int32_t(SURF_ASYNC)), 1);
  ASSERT_EQ(DXGLloadSurf(11, "p1", int32_t(SURF_ASYNC)), 1);
  EXPECT_EQ(Loader.LoadQueuedCount.load(), 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(DXGLsurf(10), nullptr);  // budget 0: nothing is loaded

  Loader.LoadBudget = 2;
  ASSERT_TRUE(waitFor([] { return Loader.LoadBudget.load() == 0; }));
  EXPECT_TRUE(loadedWith(10, SURF_LOADED));
  EXPECT_TRUE(loadedWith(11, SURF_LOADED));
  EXPECT_EQ(DXGLsurf(12), nullptr);
  EXPECT_EQ(DXGLsurf(10)->flags, SURF_DIB | SURF_ASYNC | SURF_LOADED);
  EXPECT_EQ(pixel(10, 0, 0), 0xFF000010u);
  EXPECT_EQ(pixel(11, 0, 0), 0xFF000011u);
  EXPECT_TRUE(Loader.LoadQueue[12].flags & SURF_ASYNC);
}

TEST_F(LoaderTest, QueuingASlotTwiceLoadsTheSecondName) {
  store()["Graph\\a.BMP"] = oneColour(0xAA);
  store()["Graph\\b.BMP"] = oneColour(0xBB);
  DXGLloadSurf(3, "a", int32_t(SURF_ASYNC));
  DXGLloadSurf(3, "b", int32_t(SURF_ASYNC));
  Loader.LoadBudget = 5;
  ASSERT_TRUE(waitFor([] { return loadedWith(3, SURF_LOADED) && Loader.LoadQueuedCount.load() == 0; }));
  EXPECT_EQ(pixel(3, 0, 0), 0xFF0000BBu);
  EXPECT_EQ(Loader.LoadBudget.load(), 4);  // one load taken
}

TEST_F(LoaderTest, ParkedLoaderLoadsNothingUntilReleased) {
  EXPECT_EQ(DXGLpauseLoader(1), 1);  // no thread yet: returns at once
  EXPECT_EQ(Loader.LoaderPause.load(), 0);
  store()["Graph\\a.BMP"] = oneColour(1);
  DXGLloadSurf(4, "a", int32_t(SURF_ASYNC));
  DXGLpauseLoader(1);
  EXPECT_EQ(Loader.LoaderPause.load(), 2);
  DXGLpauseLoader(1);  // a second park request while parked does nothing
  Loader.LoadBudget = 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(DXGLsurf(4), nullptr);
  DXGLpauseLoader(0);
  ASSERT_TRUE(waitFor([] { return loadedWith(4, SURF_LOADED); }));
}

std::atomic<int> slowEntered{0};
std::atomic<bool> slowRelease{false};
uint8_t* slowRead(const char* name, uint32_t* size, uint32_t offset, uint32_t length) {
  if (std::string(name) == "Graph\\slow.BMP") {
    slowEntered = 1;
    while (!slowRelease.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return storeRead(name, size, offset, length);
}

TEST_F(LoaderTest, ARequeueDuringALoadIsKept) {
  store()["Graph\\slow.BMP"] = oneColour(0x51);
  store()["Graph\\fast.BMP"] = oneColour(0xFA);
  slowEntered = 0;
  slowRelease = false;
  PictureFiles.read = slowRead;
  DXGLloadSurf(6, "slow", int32_t(SURF_ASYNC));
  Loader.LoadBudget = 2;
  ASSERT_TRUE(waitFor([] { return slowEntered.load() == 1; }));
  DXGLloadSurf(6, "fast", int32_t(SURF_ASYNC));  // queued anew while the first one loads
  EXPECT_EQ(DXGLsurf(6), nullptr);               // nothing half-made is visible
  slowRelease = true;
  ASSERT_TRUE(waitFor([] { return Loader.LoadBudget.load() == 0; }));
  ASSERT_TRUE(loadedWith(6, SURF_LOADED));
  EXPECT_EQ(pixel(6, 0, 0), 0xFF0000FAu);
  EXPECT_FALSE(Loader.LoadQueue[6].flags & SURF_ASYNC);
}

TEST_F(LoaderTest, FailedQueuedLoadsEndMarkedFailed) {
  PngSpec one;
  one.rows = {1, 2, 3};
  std::vector<uint8_t> broken = png(one);
  broken.resize(40);
  store()["Graph\\broken.PNG"] = broken;
  DXGLloadSurf(7, "missing", int32_t(SURF_ASYNC));
  DXGLloadSurf(8, "broken", int32_t(SURF_ASYNC | SURF_HEAP));
  Loader.LoadBudget = 2;
  ASSERT_TRUE(waitFor([] { return Loader.LoadBudget.load() == 0; }));
  ASSERT_TRUE(loadedWith(7, SURF_LOAD_FAILED));
  EXPECT_TRUE(DXGLsurf(7)->flags & SURF_ASYNC);
  ASSERT_TRUE(loadedWith(8, SURF_LOAD_FAILED));
  EXPECT_FALSE(DXGLsurf(8)->flags & SURF_LOADED);
}

TEST_F(LoaderTest, SynchronousLoadNotesItsFileKey) {
  store()["Graph\\bg01.BMP"] = bmp(2, 1, 24, {}, {1, 2, 3, 4, 5, 6, 0, 0});
  RestoreLists.Lists[RST_SURFACES][2] = 5 + 1;
  std::strcpy(FileRegistry.Entries[0].Name, "graph\\bg01");  // free entry: skipped
  FileRegistry.Entries[3].Key = 77;
  std::strcpy(FileRegistry.Entries[3].Name, "GRAPH\\BG01.bmp");
  ASSERT_EQ(DXGLloadSurf(5, "bg01", 0), 1);
  const SurfOpLogView log = DXGLsurfOpLog(2);
  ASSERT_EQ(log.count, 1);
  EXPECT_EQ(log.keys[0], 77u);
  EXPECT_EQ(log.records[0].Words[0], 2u);
  EXPECT_EQ(log.records[0].Words[1], 1u);
  EXPECT_EQ(log.records[0].Words[2], SURF_DIB);
  EXPECT_EQ(log.records[0].Words[3], COLORKEY_NONE);

  FileRegistry.Entries[3].Key = 0;
  ASSERT_EQ(DXGLloadSurf(5, "bg01", 0), 1);
  EXPECT_EQ(log.count, 0);  // a picture with no key leaves no record
  EXPECT_EQ(DXGLloadSurf(5, "nothing", 0), 0);
  EXPECT_NE(DXGLsurf(5), nullptr);  // the old surface is kept
}

// Waits until the loader has finished everything it was granted.
bool loaderDone() {
  return waitFor([] { return Loader.LoadBudget.load() == 0 && Loader.FinishedCount.load() > 0; });
}

TEST_F(LoaderTest, AFinishedLoadReachesItsSlotOnlyAtTheHandOver) {
  store()["Graph\\old.BMP"] = oneColour(0x01);
  store()["Graph\\new.BMP"] = bmp(2, 1, 32, {}, {0x02, 0, 0, 0xFF, 0x02, 0, 0, 0xFF});
  RestoreLists.Lists[RST_SURFACES][0] = 2 + 1;
  FileRegistry.Entries[0].Key = 41;
  std::strcpy(FileRegistry.Entries[0].Name, "Graph\\old");
  FileRegistry.Entries[1].Key = 42;
  std::strcpy(FileRegistry.Entries[1].Name, "Graph\\new");
  ASSERT_EQ(DXGLloadSurf(2, "old", 0), 1);
  const Surface* shown = DXGLsurf(2);
  ASSERT_EQ(DXGLloadSurf(2, "new", int32_t(SURF_ASYNC)), 1);
  Loader.LoadBudget = 1;
  ASSERT_TRUE(loaderDone());
  // The record being drawn and its notes stay as they are until the main thread takes over.
  EXPECT_EQ(DXGLsurf(2), shown);
  EXPECT_EQ(pixel(2, 0, 0), 0xFF000001u);
  const SurfOpLogView log = DXGLsurfOpLog(0);
  EXPECT_EQ(log.count, 1);
  EXPECT_EQ(log.keys[0], 41u);
  DXGLhandOverLoads();
  ASSERT_EQ(DXGLsurf(2)->width, 2);
  EXPECT_EQ(DXGLsurf(2)->flags, SURF_DIB | SURF_ASYNC | SURF_LOADED);
  EXPECT_EQ(pixel(2, 1, 0), 0xFF000002u);
  EXPECT_EQ(log.count, 1);
  EXPECT_EQ(log.keys[0], 42u);
  EXPECT_EQ(Loader.FinishedCount.load(), 0);
}

// What becomes of a queued load of "new" into a slot that held "old", by what the main
// thread did between queueing and the hand-over.
struct WaitingCase {
  const char* name;
  bool slotHeldPicture;
  void (*between)(int32_t slot);  // after the load finished, before the hand-over
  bool budgetAfterBetween;        // the loader runs only after `between`
  int32_t expectedWidth;          // -1: the slot is empty
  uint32_t expectedPixel;
};

class WaitingLoad : public LoaderTest, public ::testing::WithParamInterface<WaitingCase> {};

TEST_P(WaitingLoad, EndsAsTheMainThreadLeftTheSlot) {
  const WaitingCase& c = GetParam();
  store()["Graph\\old.BMP"] = oneColour(0x01);
  store()["Graph\\new.BMP"] = bmp(2, 1, 32, {}, {0x02, 0, 0, 0xFF, 0x02, 0, 0, 0xFF});
  store()["Graph\\sync.BMP"] = bmp(3, 1, 32, {}, std::vector<uint8_t>(12, 0x03));
  constexpr int32_t slot = 9;
  if (c.slotHeldPicture) {
    ASSERT_EQ(DXGLloadSurf(slot, "old", 0), 1);
  }
  ASSERT_EQ(DXGLloadSurf(slot, "new", int32_t(SURF_ASYNC)), 1);
  if (!c.budgetAfterBetween) {
    Loader.LoadBudget = 1;
    ASSERT_TRUE(loaderDone());
  }
  c.between(slot);
  if (c.budgetAfterBetween) {
    Loader.LoadBudget = 1;
    ASSERT_TRUE(waitFor([] { return Loader.LoadBudget.load() == 0; }));
  }
  DXGLhandOverLoads();
  const Surface* s = DXGLsurf(slot);
  if (c.expectedWidth < 0) {
    EXPECT_EQ(s, nullptr);
    return;
  }
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width, c.expectedWidth);
  EXPECT_EQ(pixel(slot, 0, 0), c.expectedPixel);
}

INSTANTIATE_TEST_SUITE_P(
    Loader, WaitingLoad,
    ::testing::Values(
        WaitingCase{"Untouched", true, [](int32_t) {}, false, 2, 0xFF000002u},
        WaitingCase{"FreedSlot", true, [](int32_t s) { DXGLfreeSurf(s); }, false, -1, 0},
        WaitingCase{"FreedEmptySlot", false, [](int32_t s) { EXPECT_EQ(DXGLfreeSurf(s), 0); }, false, -1, 0},
        WaitingCase{"RemadeSlot", true, [](int32_t s) { DXGLcreateSurf(s, 4, 4, 0); }, false, 4, 0},
        // A synchronous load after the queueing holds the slot, whenever the queued one ends.
        WaitingCase{"LaterSynchronousLoad", true, [](int32_t s) { DXGLloadSurf(s, "sync", 0); }, true, 3,
                    0x03030303u},
        WaitingCase{"LaterSynchronousLoadAfterTheLoad", true, [](int32_t s) { DXGLloadSurf(s, "sync", 0); }, false,
                    3, 0x03030303u},
        // A re-queue is newer than the shown picture: the finished load still goes in.
        WaitingCase{"Requeued", true, [](int32_t s) { DXGLloadSurf(s, "new", int32_t(SURF_ASYNC)); }, false, 2,
                    0xFF000002u}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoaderTest, AQueuedLoadOfNoPictureKeepsTheSlotsPicture) {
  store()["Graph\\old.BMP"] = oneColour(0x01);
  ASSERT_EQ(DXGLloadSurf(3, "old", 0), 1);
  const Surface* shown = DXGLsurf(3);
  DXGLloadSurf(3, "missing", int32_t(SURF_ASYNC));
  DXGLloadSurf(4, "missing", int32_t(SURF_ASYNC));
  Loader.LoadBudget = 2;
  ASSERT_TRUE(waitFor([] { return Loader.LoadBudget.load() == 0; }));
  DXGLhandOverLoads();
  ASSERT_EQ(DXGLsurf(3), shown);
  EXPECT_EQ(pixel(3, 0, 0), 0xFF000001u);
  EXPECT_EQ(DXGLsurf(3)->flags, SURF_DIB | SURF_ASYNC | SURF_LOAD_FAILED);
  // An empty slot gets an empty surface that says the load is over.
  ASSERT_NE(DXGLsurf(4), nullptr);
  EXPECT_EQ(DXGLsurf(4)->width, 0);
  EXPECT_EQ(DXGLsurf(4)->flags, SURF_DIB | SURF_ASYNC | SURF_LOAD_FAILED);
}

}  // namespace
