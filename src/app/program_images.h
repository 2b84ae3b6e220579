#pragma once

#include "platform/window/resources.h"

// The strips' bitmaps and the application icon, drawn as XPM text.
platform::XpmImage transportStripImage();        // bitmap 139, 213 x 24
platform::XpmImage playListStripImage();         // bitmap 140, 24 x 147
platform::XpmImage applicationIconImage();       // icon 128, 32 x 32
platform::XpmImage smallApplicationIconImage();  // icon 128, 16 x 16
