// The script commands that shell runs, registered from the top.
#pragma once

// Binds shell's run functions to their rows of the command table; once, at start-up.
void APPregisterCommands();
