// The virtual clock moves only when the engine sleeps.
#include <gtest/gtest.h>

#include "host/clock.h"

namespace {

TEST(VirtualClock, SleepReturnsOneMillisecondLate) {
  HOSTuseVirtualClock(0xFFFFFFF8u);
  EXPECT_EQ(HOSTnowMs(), 0xFFFFFFF8u);
  HOSTsleepMs(15);  // the frame loop's sleep at d = 0
  EXPECT_EQ(HOSTnowMs(), 0x00000008u);  // wrapped, 16 later
  HOSTyield();
  EXPECT_EQ(HOSTnowMs(), 0x00000009u);
  HOSTsleepMs(-5);
  EXPECT_EQ(HOSTnowMs(), 0x0000000Au);
  HOSTuseRealClock();
  EXPECT_FALSE(HOSTclockIsVirtual());
}

}  // namespace
