#pragma once

#include <mikmod.h>

// The module in the file, with at most 64 channels and the curious flag off,
// its empty envelopes filled so that the library cannot run past them; null
// when the file is missing, unreadable, not a regular file or of no known
// format.
MODULE* LoadModule(const char* fileName);
