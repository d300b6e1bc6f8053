// Millisecond clock and sleep, real or virtual.
#include "host/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
// Both values are atomic, so one thread may read the clock while another moves it.
std::atomic<bool> virtualMode{false};
std::atomic<uint32_t> virtualNow{0};

uint32_t realNow() {
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return static_cast<uint32_t>(ms);
}
}  // namespace

uint32_t HOSTnowMs() { return virtualMode ? virtualNow.load() : realNow(); }

void HOSTsleepMs(int32_t ms) {
  if (ms < 0) ms = 0;
  if (virtualMode) {
    // At 1000, a sleep of 15 ends at 1016; even a sleep of 0 advances time.
    virtualNow += static_cast<uint32_t>(ms) + 1;
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void HOSTyield() {
  if (virtualMode) virtualNow += 1;
}

void HOSTuseVirtualClock(uint32_t startMs) {
  // The start time is stored before the mode is switched, so a reader in virtual mode never gets
  // the earlier time.
  virtualNow = startMs;
  virtualMode = true;
}

void HOSTuseRealClock() { virtualMode = false; }

bool HOSTclockIsVirtual() { return virtualMode; }
