// Interpreter: threads, scheduler and step loop.
#pragma once

void SCRinit();
// Starts the main script thread on the named script; 0 when it cannot be started.
int SCRstartMain(const char* scriptName);
// One script step of a logic tick; nonzero ends the game.
int SCRrunFrame();
void SCRshutdown();
