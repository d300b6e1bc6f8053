// Single-instance lock: a lock file in the user's runtime directory, never in the game folder.
#pragma once

// Takes the lock named name for the life of the process; false when another process holds it.
bool HOSTacquireInstanceLock(const char* name);
