// The script commands that text runs, registered from the top.
#pragma once

// Binds text's run functions to their rows of the command table; once, at start-up.
void TXTregisterCommands();
