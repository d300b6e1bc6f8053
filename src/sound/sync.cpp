// Waiting primitives of the sound threads, with a count of the sound threads that can run.
#include "sound/sync.h"

#include <chrono>

namespace {

// Keeps a count of the sound threads that are running rather than waiting, so that another thread
// can sleep until all are idle. A started thread counts as busy until its body ends, except while
// waitLocked has it asleep. The signaller counts a sleeper busy again before it wakes, so the
// count does not touch zero in between. Events, groups, semaphores and queues share this path and
// differ in their ready test and in what they consume. Locks nest one way: the object's mutex,
// then this one.
struct SyncState {
  std::mutex mutex;
  std::condition_variable quiet;
  int busy = 0;
};
SyncState& S() {
  static SyncState s;
  return s;
}
// Set just in threads begun by SYNstartThread; other threads may wait on the same objects without
// changing the count.
thread_local bool t_counted = false;

void busyAdd(int d) {
  SyncState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.busy += d;
  if (s.busy <= 0) s.quiet.notify_all();
}

}  // namespace

std::thread SYNstartThread(std::function<void()> body) {
  // Counted before the thread exists, so a SYNwaitQuiet right after the start cannot see zero too
  // early.
  busyAdd(1);
  return std::thread([body = std::move(body)]() {
    t_counted = true;
    body();
    busyAdd(-1);
  });
}

// False on timeout. Not for a counted thread: it would wait for its own busy count to go.
bool SYNwaitQuiet(int timeoutMs) {
  SyncState& s = S();
  std::unique_lock<std::mutex> lock(s.mutex);
  return s.quiet.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return s.busy <= 0; });
}

int SYNbusyThreads() {
  SyncState& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.busy;
}

bool SYNisSoundThread() { return t_counted; }

template <class Ready>
bool SyncWaitable::waitLocked(std::unique_lock<std::mutex>& lock, Ready ready, int timeoutMs) {
  if (ready()) return true;
  const bool counted = t_counted;
  if (counted) {
    // The object's mutex stays held until the condition variable releases it, so no signal can
    // slip in between this count and the sleep.
    ++countedWaiters_;
    busyAdd(-1);
  }
  bool ok;
  if (timeoutMs < 0) {
    cond_.wait(lock, ready);
    ok = true;
  } else {
    ok = cond_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
  }
  // Example: a lone thread sleeps and busy goes 1 to 0; a signal makes it 1 with one pending wake;
  // waking uses up that wake and busy stays 1. After a timeout without a signal the thread adds
  // itself.
  if (counted) {
    --countedWaiters_;
    // A signaller that readied us has already counted us busy.
    if (pendingWakes_ > 0) --pendingWakes_;
    else busyAdd(1);
  }
  return ok;
}

void SyncWaitable::wakeOneLocked() {
  // Two signals before a single sleeper wakes must count it once, so pending wakes never exceed
  // the counted waiters.
  if (countedWaiters_ > pendingWakes_) {
    ++pendingWakes_;
    busyAdd(1);
  }
  cond_.notify_one();
}

void SyncWaitable::wakeAllLocked() {
  while (countedWaiters_ > pendingWakes_) {
    ++pendingWakes_;
    busyAdd(1);
  }
  cond_.notify_all();
}

void SoundEvent::set() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (signalled_) return;
  signalled_ = true;
  wakeOneLocked();
}

bool SoundEvent::wait(int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  const bool ok = waitLocked(lock, [&] { return signalled_; }, timeoutMs);
  // Waiting consumes the signal, and sets made before it merge: two sets release one wait.
  if (ok) signalled_ = false;
  return ok;
}

void SoundEventGroup::signal(int tag) {
  if (tag < 0 || tag > 31) return;
  std::lock_guard<std::mutex> lock(mutex_);
  const uint32_t bit = 1u << tag;
  if (signalled_ & bit) return;
  const bool wasIdle = signalled_ == 0;
  signalled_ |= bit;
  // Further tags wake nobody, which suits one waiting thread: after tags 2 and 5 it gets 2, then 5
  // at once without sleeping.
  if (wasIdle) wakeOneLocked();
}

int SoundEventGroup::waitAny(int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!waitLocked(lock, [&] { return signalled_ != 0; }, timeoutMs)) return -1;
  const int i = __builtin_ctz(signalled_);
  signalled_ &= ~(1u << i);
  return i;
}

bool SoundSemaphore::release(int* before) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Reported even when the semaphore is full. StreamBuffer::notifyLoop reads 7 of 8 here as the
  // last block coming free.
  if (before) *before = count_;
  if (count_ >= max_) return false;
  ++count_;
  wakeOneLocked();
  return true;
}

int SoundSemaphore::acquire(int timeoutMs, const std::atomic<int>* kickFlag) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto kicked = [&] { return kickFlag && kickFlag->load() != 0; };
  const bool ok = waitLocked(lock, [&] { return count_ > 0 || kicked(); }, timeoutMs);
  if (!ok) return 0;
  // A free unit wins over a kick: the caller gets 1 even while the flag is set, and 2 just when
  // nothing could be taken.
  if (count_ > 0) {
    --count_;
    return 1;
  }
  return 2;
}

// Set the flag before calling this: a waiter that still finds it zero and no unit free goes back
// to sleep.
void SoundSemaphore::kick() {
  std::lock_guard<std::mutex> lock(mutex_);
  wakeAllLocked();
}

void SoundSemaphore::setCount(int count) {
  std::lock_guard<std::mutex> lock(mutex_);
  count_ = count > max_ ? max_ : count;
  // Several units may appear at once, so all waiters look again, and those that find none left
  // sleep on.
  if (count_ > 0) wakeAllLocked();
}

int SoundSemaphore::count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return count_;
}

void SoundMessageQueue::post(const SoundMessage& m) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(m);
  wakeOneLocked();
}

bool SoundMessageQueue::take(SoundMessage& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (queue_.empty()) return false;
  out = queue_.front();
  queue_.pop_front();
  return true;
}

bool SoundMessageQueue::waitTake(SoundMessage& out, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  // On timeout the caller's message is left as it was.
  if (!waitLocked(lock, [&] { return !queue_.empty(); }, timeoutMs)) return false;
  out = queue_.front();
  queue_.pop_front();
  return true;
}

bool SoundMessageQueue::empty() {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.empty();
}
