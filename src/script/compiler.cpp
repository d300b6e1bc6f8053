// Script compiler: turns script text into a compiled image.
#include "script/command_table.h"
#include "script/compiler.h"

// Stand-ins until the compiler lands: nothing is compiled, the cursor stays where it was.
const char* SCRemitCommand(int32_t, const char* source) { return source; }
const char* SCRcompileBlock(int32_t, const char* source) { return source; }
