// The top of the house: what only the layer above every subsystem can do.
#pragma once

// Binds every subsystem's script commands and installs the hooks through which lower layers
// reach higher ones. Called once before the engine starts (the runtime, the tool, the tests,
// the benchmarks); later calls do nothing.
void ENGsetUp();

// The two halves of ENGsetUp.
void ENGregisterCommands();
void ENGinstallHooks();
