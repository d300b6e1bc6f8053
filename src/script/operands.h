// Operand access: run functions read their operands and push their results through these.
#pragma once
#include <cstdint>

#include "script/command_api.h"
#include "script/instruction.h"

// Each read consumes one operand; with no operand left it does nothing, so the destination
// keeps the caller's default. A destination of null only skips the operand.
ArgCursor* SCRargInt(ArgCursor* cursor, int32_t* out);
// Text with its NUL into buffer, cut to capacity bytes (the last byte stays NUL).
ArgCursor* SCRargString(ArgCursor* cursor, char* buffer, int32_t capacity = 256);
ArgCursor* SCRargRaw(ArgCursor* cursor, Instruction* out);
ArgCursor* SCRpushInt(ArgCursor* cursor, int32_t value);
ArgCursor* SCRpushRegRef(ArgCursor* cursor, int32_t n);
ArgCursor* SCRpushLocalRef(ArgCursor* cursor, int32_t n);

// Run functions of the statement end, grouping, indexing and the two reference operators.
void SCRrunEnd(ArgCursor* cursor);
void SCRrunGroup(ArgCursor* cursor);
void SCRrunIndex(ArgCursor* cursor);
void SCRrunLocalRef(ArgCursor* cursor);
void SCRrunRegRef(ArgCursor* cursor);
