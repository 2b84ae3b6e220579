#pragma once

#include <gtest/gtest.h>
#include <mikmod.h>

#include "platform/audio/scripted_wave_output.h"
#include "player/module_library.h"

namespace test_support {

// The library as the player starts it, on a scripted device, for each test.
class StartedLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::installWaveOutput(&output);
    RegisterDriversAndLoaders();
    md_mode |= DMODE_SOFT_MUSIC;
    ASSERT_EQ(MikMod_Init(""), 0) << MikMod_strerror(MikMod_errno);
  }
  void TearDown() override {
    MikMod_Exit();
    platform::installWaveOutput(nullptr);
  }

  platform::ScriptedWaveOutput output;
};

}  // namespace test_support
