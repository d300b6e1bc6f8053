// The input method's shared words.
#include "text/ime_state.h"

ImeState Ime;

namespace {
ImeOpenHook openHook = nullptr;
}

void TXTsetImeOpenHook(ImeOpenHook hook) { openHook = hook; }
int TXTimeIsOpen() { return openHook ? openHook() : 0; }
