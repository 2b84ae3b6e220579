#include "support/library_shutdown.h"

#include <mikmod.h>

namespace test_support {

void shutDownLibrary() {
  MikMod_DisableOutput();
  MikMod_Exit();
  md_device = 0;
}

}  // namespace test_support
