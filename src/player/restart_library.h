#pragma once

// Shuts the module library down, releasing the loaded module, and starts it
// again with the current buffer length. True when the library is running.
bool RestartLibrary();
