// Path and file primitives.
#pragma once

// Releases a buffer returned by the file readers; null is ignored.
void FILfreeBuffer(void* buffer);
