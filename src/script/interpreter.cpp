// Interpreter: threads, scheduler and step loop.
#include "script/interpreter.h"

// Stand-ins until the interpreter lands: the system script "starts" and runs nothing.
void SCRinit() {}
int SCRstartMain(const char*) { return 1; }
int SCRrunFrame() { return 0; }
void SCRshutdown() {}
