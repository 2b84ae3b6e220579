#include "player/sound_output_failure.h"

#include <mikmod.h>

#include "audio/winwave_driver.h"
#include "platform/window/message_box.h"
#include "platform/window/text.h"

void ReportSoundOutputFailure() {
  platform::MessageBox(platform::formatText(u"Can't open the sound output:\n%S", WinWave_ErrorText(MikMod_errno)));
}
