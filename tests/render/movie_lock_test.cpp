// A cell draw holds the movie layer's slot lock, named by the cell's source, around its kernel
// call, and only then.
#include "render/cell_draw.h"
#include "render_fixture.h"

#include <utility>

namespace {

using namespace rtest;

std::vector<std::string> events;

int32_t lockFor(int32_t source) {
  events.push_back("lock " + std::to_string(source));
  return source == 40 ? 3 : -1;  // surface 40 is the movie of slot 3
}
void unlock(int32_t slot) { events.push_back("unlock " + std::to_string(slot)); }
BlitResult kernel(const BlitRequest&) {
  events.push_back("kernel");
  return 1;
}

class MovieLock : public ::testing::Test {
 protected:
  void SetUp() override {
    resetRender();
    savedLock = std::exchange(DRWmovieLockHook, lockFor);
    savedUnlock = std::exchange(DRWmovieUnlockHook, unlock);
    table.fill(kernel);
    Kernels.ActiveKernelTable = table.data();
    for (int32_t surface : {40, 41}) solid(surface, 16, 16, 0xFF808080);
    solid(SURF_BACK, 800, 600, 0);
    events.clear();
  }
  void TearDown() override {
    DRWmovieLockHook = savedLock;
    DRWmovieUnlockHook = savedUnlock;
  }
  void draw(int32_t source) {
    Cell* c = SCRallocCell(1);
    c->source = source;
    c->srcW = c->srcH = 16;
    c->visible = 1;
    DRWdrawCell(SURF_BACK, 1);
  }
  std::array<BlitKernel, KERNEL_TABLE_SIZE> table{};
  int32_t (*savedLock)(int32_t) = nullptr;
  void (*savedUnlock)(int32_t) = nullptr;
};

TEST_F(MovieLock, TakenAroundTheKernelCallOfAMoviesSurface) {
  draw(40);
  EXPECT_EQ(events, (std::vector<std::string>{"lock 40", "kernel", "unlock 3"}));
  events.clear();
  draw(41);  // no movie goes by that number: nothing to leave
  EXPECT_EQ(events, (std::vector<std::string>{"lock 41", "kernel"}));
}

}  // namespace
