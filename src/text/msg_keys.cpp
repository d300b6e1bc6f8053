// The keys that drive the message windows and the words that hide the pointer and windows.
#include "text/msg_keys.h"

MsgKeysState MsgKeys;
