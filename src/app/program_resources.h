#pragma once

#include "platform/window/resources.h"

// The dialog templates, bitmaps and icon of the program, by resource id.
platform::ResourceTable programResources();
