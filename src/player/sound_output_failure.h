#pragma once

// Tells the user that the sound output could not be opened, with the module
// library's reason.
void ReportSoundOutputFailure();
