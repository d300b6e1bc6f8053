// The top of the house: what only the layer above every subsystem can do.
#pragma once

// Binds every subsystem's script commands and installs the hooks through which lower layers
// reach higher ones. Called once before the engine starts (the runtime, the tool, the tests,
// the benchmarks); later calls do nothing.
void ENGsetUp();

// The two halves of ENGsetUp.
void ENGregisterCommands();
void ENGinstallHooks();

// Puts every engine global back to its start state, as between two tests: stops the sound and
// loader threads, closes the sound device, the display device and the loaded Windows cursor,
// frees every surface, cell and script, then resets each subsystem's tables and services from
// the top layer down, and puts the hooks of ENGinstallHooks back.
// It does not undo:
//  - the command registration (ENGregisterCommands binds once for the process);
//  - SDL's subsystems and the host window (whoever opens them closes them);
//  - the font face list (Fonts.FaceList), costly to rebuild; FNTenumFaces makes it anew;
//  - where the diagnostic sink writes (its memory of printed lines is forgotten);
//  - the ready-made tables and caches of the process: the trigonometry tables, the processor's
//    kernel path, the font library, the count of running sound threads.
void ENGreset();
