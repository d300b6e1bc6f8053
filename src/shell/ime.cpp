// Input-method control.
#include "shell/ime.h"

ImeState Ime;

// Stand-ins until input-method control lands: text input stays off.
int IMEattach(HostWindow) { return 1; }
int IMEdetach() { return 1; }
int IMEsync() { return 1; }
// Stand-in until input-method control lands: every message goes on to default handling.
int IMEfilterMessage(uint32_t*, uint64_t*, int64_t*, int64_t*) { return 0; }
