#pragma once

namespace test_support {

// As a new run of the program finds the module library: shut down with no
// module loaded, the driver chosen afresh at the next start, and a fresh
// PlayerState. The installed window system and audio output stay.
void shutDownLibrary();

}  // namespace test_support
