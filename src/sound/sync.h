// Waiting primitives of the sound threads, with a count of the sound threads that can run.
//
// A virtual audio pull must not mix while a decode or notification thread still has work, so
// every sound thread counts as busy except while it waits in one of these primitives; a signal
// that releases a waiting sound thread counts it busy again before the signaller returns, so
// the count never reads 0 while a woken thread has yet to run.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Marks the calling thread as a counted sound thread until it ends; used by SYNstartThread.
std::thread SYNstartThread(std::function<void()> body);
// Waits, at most timeoutMs, until no sound thread can run; true when quiet.
bool SYNwaitQuiet(int timeoutMs);
int SYNbusyThreads();
// True on a thread started by SYNstartThread.
bool SYNisSoundThread();

// Shared by the primitives: the waiting and waking bookkeeping over one mutex and condition.
class SyncWaitable {
 protected:
  // Waits until ready() holds (true) or timeoutMs passes (false); timeoutMs < 0 waits for ever.
  template <class Ready>
  bool waitLocked(std::unique_lock<std::mutex>& lock, Ready ready, int timeoutMs);
  // Call with the mutex held after making a waiter ready.
  void wakeOneLocked();
  void wakeAllLocked();
  std::mutex mutex_;
  std::condition_variable cond_;
  int countedWaiters_ = 0;
  int pendingWakes_ = 0;
};

// What a mixer notification signals: one tagged event of a set, or one event.
class SoundSignalTarget {
 public:
  virtual ~SoundSignalTarget() = default;
  virtual void signal(int tag) = 0;
};

// An auto-reset event. Each primitive here has at most one waiting thread.
class SoundEvent : public SoundSignalTarget, SyncWaitable {
 public:
  void set();
  void signal(int) override { set(); }
  // true when signalled, false on time-out.
  bool wait(int timeoutMs = -1);

 private:
  bool signalled_ = false;
};

// Up to 32 auto-reset events waited on together.
class SoundEventGroup : public SoundSignalTarget, SyncWaitable {
 public:
  void signal(int tag) override;
  // The lowest signalled event's number, cleared; -1 on time-out.
  int waitAny(int timeoutMs = -1);

 private:
  uint32_t signalled_ = 0;
};

// A counting semaphore with a maximum; a waiter can also be kicked loose by kick().
class SoundSemaphore : SyncWaitable {
 public:
  explicit SoundSemaphore(int initial = 0, int maximum = 0x7FFFFFFF) : count_(initial), max_(maximum) {}
  // Releases one count; the count before it in *before. false when the count is at its maximum.
  bool release(int* before = nullptr);
  // 1 took a count; 0 time-out; 2 kicked (no count taken).
  int acquire(int timeoutMs = -1, const std::atomic<int>* kickFlag = nullptr);
  void kick();
  void setCount(int count);
  int count();

 private:
  int count_;
  int max_;
};

// A thread's message queue: a command id, an argument and a completion event.
struct SoundMessage {
  uint32_t id = 0;
  int32_t arg = 0;
  std::shared_ptr<SoundEvent> done;  // shared: a poster that gave up waiting may be gone
};

class SoundMessageQueue : SyncWaitable {
 public:
  void post(const SoundMessage& m);
  bool take(SoundMessage& out);                 // no wait
  bool waitTake(SoundMessage& out, int timeoutMs = -1);
  bool empty();

 private:
  std::deque<SoundMessage> queue_;
};
