// Flow commands: labels, jumps and calls.
#pragma once
#include <cstdint>

#include "script/instruction.h"

struct Cell;
struct ScriptSlot;

void SCRcmdConnect(ArgCursor* cursor);
void SCRcmdJump(ArgCursor* cursor);
void SCRcmdExtJump(ArgCursor* cursor);
void SCRcmdForceJump(ArgCursor* cursor);
void SCRcmdCall(ArgCursor* cursor);
void SCRcmdExtCall(ArgCursor* cursor);
void SCRcmdReturn(ArgCursor* cursor);
void SCRcmdClrRet(ArgCursor* cursor);
void SCRcmdGetLabel(ArgCursor* cursor);
void SCRcmdGetExtLabel(ArgCursor* cursor);
void SCRcmdCallSub(ArgCursor* cursor);
void SCRcmdExtCallSub(ArgCursor* cursor);
void SCRcmdCallPop(ArgCursor* cursor);
void SCRcmdCallPush(ArgCursor* cursor);
void SCRcmdReserveJump(ArgCursor* cursor);
// Holds the thread for n ticks; it goes on in tick n + 1.
void SCRcmdWait(ArgCursor* cursor);

// The cell's script becomes slot, whose record is s (null: none).
void SCRsetThreadScript(Cell* cell, int32_t slot, const ScriptSlot* s);
// Points a thread at a label of another script, clearing its whole cell first; the new pc
// (instruction index) or -1.
int32_t SCRthreadExtJump(int32_t thread, const char* file, const char* label);
// Calls a label of another script from a thread; the new position or -1.
int32_t SCRthreadExtCall(int32_t thread, const char* file, const char* label);
// Jumps the running thread to a label of its running script (reporting a missing one when
// report is set); false when the label is not found.
bool SCRlocalJump(const char* label, int report);
// The script file a script names by a file (260 bytes): cut at its extension (the last "."
// behind any ":" or "\\"), separators normalised, ".gks" appended.
void SCRextScriptName(char* out, const char* file);
// Call stack of a thread: its thread-list position, else the main stack.
int32_t SCRcallStackOf(int32_t thread);
