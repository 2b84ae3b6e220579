#include "support/library_shutdown.h"

#include <mikmod.h>

namespace test_support {

void shutDownLibrary() {
  // The library crashes in MikMod_Exit when it was never started (a test skipped before it started).
  if (md_driver == nullptr) return;
  MikMod_DisableOutput();
  MikMod_Exit();
  md_device = 0;
}

}  // namespace test_support
