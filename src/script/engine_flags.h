// The engine-wide script state word: skip, auto, replay and the key requests.
#pragma once
#include <cstdint>

enum : uint32_t {
  ENG_KEY_HELD = 0x10,
  ENG_STOP_AT_CHOICE = 0x20,
  ENG_SKIP_UNREAD = 0x40,
  ENG_SKIP_ACTIVE = 0x100,
  ENG_AUTO_ACTIVE = 0x200,
  ENG_REPLAY = 0x800,
  ENG_SKIP_MODE = 0x10000,
  ENG_AUTO_MODE = 0x20000,
  ENG_SKIP_CANCEL = 0x100000,
  ENG_AUTO_CANCEL = 0x200000,
  ENG_SKIP_KEY = 0x1000000,
  ENG_AUTO_KEY = 0x2000000,
  ENG_SKIP_KEY_LOCK = 0x10000000,
  ENG_AUTO_KEY_LOCK = 0x20000000,
};

// Requests that wait for the script step: a pending saved-game load and events.
enum : uint32_t { TRIGGER_LOAD_PENDING = 0x1000000, TRIGGER_EVENT = 0x2000000 };

struct EngineFlagsState {
  uint32_t EngineFlags = 0;
  uint32_t TriggerFlags = 0;
  // Set while the shell lets the engine run (its window is up and not being torn down); the
  // frame step and the script step do nothing without it.
  int32_t ProcessingEnabled = 0;
  // The message windows' hide words, which the cursors and the input layer obey too: bytes 0,
  // 1 and 2 of CursorHideFlag hide the pointer, the wait icon and the key toggles; MsgHideState
  // is nonzero while the windows are hidden.
  uint32_t CursorHideFlag = 0;
  int32_t MsgHideState = 0;
  void reset() { *this = EngineFlagsState{}; }
};
extern EngineFlagsState Engine;
