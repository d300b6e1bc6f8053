// The script commands that gamestate runs, registered from the top.
#pragma once

// Binds gamestate's run functions to their rows of the command table; once, at start-up.
void SAVregisterCommands();
