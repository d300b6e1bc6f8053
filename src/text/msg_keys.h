// The keys that drive the message windows and the words that hide the pointer and windows.
#pragma once
#include <cstdint>

enum : int32_t {
  MSGKEY_FAST_FORWARD = 0,
  MSGKEY_ADVANCE = 1,
  MSGKEY_SKIP_TOGGLE = 2,
  MSGKEY_SKIP_CANCEL = 3,
  MSGKEY_AUTO_TOGGLE = 4,
  MSGKEY_AUTO_CANCEL = 5,
};

struct MsgKeysState {
  uint32_t MsgKeyMasks[6] = {0xA010, 0xA010, 0x8000, 0xA03F, 0x2000, 0xA03F};
  uint32_t MsgKeyOptions = 0xCF;
  void reset() { *this = MsgKeysState{}; }
};
extern MsgKeysState MsgKeys;
