#pragma once

#include <mikmod.h>

// The module in the file, with at most 64 channels and the curious flag off;
// null when the file is missing, unreadable, not a regular file or of no known
// format.
MODULE* LoadModule(const char* fileName);
