#include "player/library_registration.h"

#include <mikmod.h>

#include "audio/winwave_driver.h"

namespace {

void RegisterDriverOnce(MDRIVER& driver) {
  if (MikMod_DriverFromAlias(driver.Alias) == 0) MikMod_RegisterDriver(&driver);
}

void RegisterLoadersOnce() {
  CHAR* registered = MikMod_InfoLoader();
  if (!registered) MikMod_RegisterAllLoaders();
  MikMod_free(registered);
}

}  // namespace

void RegisterDriversAndLoaders() {
  RegisterDriverOnce(WinWave_Driver);
  RegisterDriverOnce(drv_nos);
  RegisterLoadersOnce();
}
