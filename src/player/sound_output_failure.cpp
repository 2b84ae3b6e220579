#include "player/sound_output_failure.h"

#include <mikmod.h>

#include "platform/window/message_box.h"
#include "platform/window/text_format.h"

void ReportSoundOutputFailure() {
  platform::MessageBox(platform::formatText(u"Can't open the sound output:\n%S", MikMod_strerror(MikMod_errno)));
}
