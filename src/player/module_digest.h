#pragma once

#include <span>
#include <string>

// The SHA-256 of a module file's bytes, as 64 lower-case hexadecimal digits:
// what names the very bytes the measuring helper read, so that the player
// loads only those.
std::string moduleDigest(std::span<const char> bytes);
