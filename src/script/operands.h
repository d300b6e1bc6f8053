// Operand rows of the core; operand reading itself is in script/command_api.h.
#pragma once
#include <cstdint>

#include "script/command_api.h"
#include "script/instruction.h"

// Run functions of the statement end, grouping, indexing and the two reference operators.
void SCRrunEnd(ArgCursor* cursor);
void SCRrunGroup(ArgCursor* cursor);
void SCRrunIndex(ArgCursor* cursor);
void SCRrunLocalRef(ArgCursor* cursor);
void SCRrunRegRef(ArgCursor* cursor);
