// The script commands that sound runs, registered from the top.
#pragma once

// Binds sound's run functions to their rows of the command table; once, at start-up.
void SNDregisterCommands();
