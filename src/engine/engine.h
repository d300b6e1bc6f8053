// The top of the house: what only the layer above every subsystem can do.
#pragma once

// Binds every subsystem's script commands into the command table. Called once, before the
// first script runs (the runtime, the tool's run and the tests); a second call does nothing.
void ENGregisterCommands();
