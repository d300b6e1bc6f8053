// The script commands that render runs, registered from the top.
#pragma once

// Binds render's run functions to their rows of the command table; once, at start-up.
void CELregisterCommands();
