// The one sink of the refusals a user would want to know about: a picture, an archive, a
// label or script, a font face, a sound or a save that the engine could not use.
//
// Each report becomes one line "tarvose: SUBSYSTEM: MESSAGE", the object's name in double
// quotes inside the message. A line already printed is not printed again (a picture missing
// every frame prints once); the memory of lines is bounded. Callable from any thread: the
// picture loader and the sound threads report too.
#pragma once
#include <cstdarg>

// A UTF-8 message.
void DIAGreport(const char* subsystem, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A Shift-JIS message (names as scripts and game files spell them), printed as UTF-8.
void DIAGreportSjis(const char* subsystem, const char* format, ...) __attribute__((format(printf, 2, 3)));
void DIAGreportSjisV(const char* subsystem, const char* format, va_list args);

// Receives each line to print, without its newline; called under the sink's lock.
using DiagOutput = void (*)(const char* line);
// Standard error at start; null silences the sink. Returns the output it replaces.
DiagOutput DIAGsetOutput(DiagOutput output);
void DIAGstandardError(const char* line);
// Forgets the lines printed so far: each prints once more.
void DIAGforget();
