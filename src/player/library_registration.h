#pragma once

// Registers the program's output driver, then the library's no-sound driver
// (never the library's own device drivers, which would bypass the program's
// output), and every module loader. The registries live as long as the
// process and are linked through the records themselves: a record registered
// a second time would loop them forever, so a main window opened again in the
// same run registers nothing more.
void RegisterDriversAndLoaders();
