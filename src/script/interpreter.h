// Interpreter: threads, scheduler and step loop.
#pragma once
#include <cstdint>

#include "script/cells.h"
#include "script/engine_flags.h"
#include "script/operands.h"

enum : int32_t {
  THREAD_LIST_SIZE = 50,
  CALLSTACK_COUNT = 51,
  CALLSTACK_MAIN = 50,
  CALLSTACK_DEPTH = 32,
  FORCE_JUMP_SLOTS = 8,
  RESERVE_JUMP_SLOTS = 51,
};

enum : uint32_t {
  STEP_YIELD = 0x01,
  STEP_THREAD_END = 0x40,
  STEP_FATAL = 0x80,
  STEP_JUMP = 0x100,
  STEP_REPEAT = 0x200,
  STEP_WAIT = 0x201,
};


// Stored with the page state: script name and return offset in bytes from the code start.
struct CallFrame {
  char name[32];
  int32_t offset;
};
static_assert(sizeof(CallFrame) == 36);

struct ForceJumpSlot {
  int32_t thread;
  uint32_t mask;
  char file[260];
  char label[256];
};

struct ReserveJumpSlot {
  int32_t kind;
  int32_t thread;
  char file[32];
  char label[256];
};

struct InterpState {
  int32_t CurThreadId;
  Cell* CurThreadCell;
  int32_t CurScriptSlot;
  char CurScriptName[260];
  int32_t StatementPc;  // instruction index in CurScriptSlot's code, -1 = none
  int32_t NextPc;
  uint32_t StepFlags;
  int32_t CurCommand;  // table row of the running command; -1 outside a step
  int32_t CommandPc;   // instruction index of the running command
  int32_t ThreadList[THREAD_LIST_SIZE];
  int32_t ThreadCount;
  CallFrame CallStacks[CALLSTACK_COUNT][CALLSTACK_DEPTH];
  int32_t CallDepths[CALLSTACK_COUNT];
  int32_t ThreadLocals[CELL_COUNT][THREAD_LOCAL_COUNT];
  ForceJumpSlot ForceJumpSlots[FORCE_JUMP_SLOTS];
  ReserveJumpSlot ReserveJumpSlots[RESERVE_JUMP_SLOTS];
  Cell* ReplayThread;
  // Commands one step may run (terminators count) before it yields as a Wait would; 0: no
  // bound. A loop without Wait runs for ever by design; the fuzz harnesses bound runs here.
  int32_t StepBudget;
  void reset();
};
extern InterpState Interp;

// What the script core asks of the layers above it, installed from there at start-up.
// Shows a script error that stops the story: the shell's message box; tests put a recorder in.
using ScriptErrorBox = void (*)(const char* text);
extern ScriptErrorBox SCRerrorBoxHook;
// The load a script asked for, run first in a script step.
extern void (*SCRpendingLoadHook)();
// Run last in SCRinit and first in SCRshutdown: the fonts are built and freed there.
extern void (*SCRinitHook)();
extern void (*SCRshutdownHook)();

void SCRinit();
// Starts the main script thread on the named script; 0 when it cannot be started.
int SCRstartMain(const char* scriptName);
// One script step of a logic tick; nonzero ends the game.
int SCRrunFrame();
// Runs the current thread from instruction pc of CurScriptSlot; the new pc, flags in outFlags.
int32_t SCRstep(int32_t pc, uint32_t* outFlags);
// The commands the step loop runs itself on plain operands, by their run function; 0 for the
// rest. The code's decode keeps it per statement.
uint8_t SCRinlineKind(void (*run)(ArgCursor* cursor));
void SCRshutdown();
