#pragma once

#include "platform/window/dialog_template.h"

// The program's dialog templates; sizes and positions in dialog units.
platform::DialogTemplate mainDialogTemplate();
platform::DialogTemplate optionsDialogTemplate();
platform::DialogTemplate aboutDialogTemplate();
platform::DialogTemplate soundDialogTemplate();
