// The screening before the library loads a file: what it refuses and why,
// what it lets through untouched, and how the player reports a refusal.
#include "player/module_screening.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mikmod.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "player/module_library.h"
#include "support/crafted_modules.h"
#include "support/module_writer.h"
#include "support/started_library.h"
#include "support/temporary_folder.h"

namespace {

using test_support::CraftedModule;
using ::testing::HasSubstr;
using ::testing::Not;
using Bytes = std::vector<std::uint8_t>;

std::string testName(const ::testing::TestParamInfo<CraftedModule>& info) {
  std::string name = info.param.name;
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

using test_support::lastUnfixedLibraryVersion;

class CraftedModules : public ::testing::TestWithParam<CraftedModule> {};

// The screening's reading of a file, judged for a library with every fault,
// whichever library is installed.
TEST_P(CraftedModules, AreRefusedWithTheirReasonAndTheirWellFormedFilesPass) {
  const CraftedModule& module = GetParam();
  EXPECT_THAT(moduleRefusal(module.crafted, lastUnfixedLibraryVersion), HasSubstr(module.refusal));
  EXPECT_EQ(moduleRefusal(module.wellFormed, lastUnfixedLibraryVersion), "");
}

TEST_P(CraftedModules, AreRefusedInsideAnyCopyCutShortAfterTheirFault) {
  const CraftedModule& module = GetParam();
  // Bytes after the fault's structure change nothing: the sample data goes.
  const Bytes cut(module.crafted.begin(), module.crafted.end() - 16);
  EXPECT_THAT(moduleRefusal(cut, lastUnfixedLibraryVersion), HasSubstr(module.refusal));
}

INSTANTIATE_TEST_SUITE_P(Advisories, CraftedModules, ::testing::ValuesIn(test_support::craftedModules()), testName);

// An Unreal package carrying an IT module: the package's own bytes, then the module whole.
Bytes unrealPackage(const Bytes& module) {
  constexpr std::array<std::uint8_t, 8> signature = {0xC1, 0x83, 0x2A, 0x9E, 0x44, 0x00, 0x00, 0x00};
  constexpr std::size_t header = 96, trailer = 40;
  Bytes package(header + module.size() + trailer, 0);
  std::fill_n(package.begin(), header, 0x20);
  std::copy(signature.begin(), signature.end(), package.begin());
  std::copy(module.begin(), module.end(), package.begin() + header);
  return package;
}

TEST(ModuleScreening, ReadsTheImpulseTrackerModuleInsideAnUnrealPackage) {
  const CraftedModule it = test_support::craftedModules().front();
  EXPECT_THAT(moduleRefusal(unrealPackage(it.crafted), lastUnfixedLibraryVersion),
              HasSubstr("the module inside: pattern 0 has 201 rows"));
  EXPECT_EQ(moduleRefusal(unrealPackage(it.wellFormed), lastUnfixedLibraryVersion), "");
}

TEST(ModuleScreening, PassesWhatItDoesNotGuard) {
  const test_support::ModuleSpec song = test_support::shortSong({});
  const std::vector<Bytes> files = {{},
                                    {'M', 'T'},
                                    Bytes(40, 0xFF),
                                    test_support::protrackerFile(song),
                                    test_support::screamTrackerFile(song),
                                    test_support::fastTrackerFile(song),
                                    test_support::impulseTrackerFile(song),
                                    test_support::multiTrackerFile(song)};
  for (const Bytes& file : files) EXPECT_EQ(moduleRefusal(file), "") << file.size() << " bytes";
}

// Each limit is the format's own: one more refuses, the limit itself passes.
TEST(ModuleScreening, RefusesJustPastEachLimit) {
  constexpr long before = lastUnfixedLibraryVersion;
  Bytes multiTracker = test_support::fullMultiTrackerFile();
  multiTracker[33] = 33;
  EXPECT_THAT(moduleRefusal(multiTracker, before), HasSubstr("33 channels, more than the 32"));

  const Bytes oktalyzer = test_support::splitChannelOktalyzerFile();
  EXPECT_THAT(moduleRefusal(test_support::withOrder(oktalyzer, 0, 2), before),
              HasSubstr("position 0 plays pattern 2 of 2"));
  EXPECT_EQ(moduleRefusal(test_support::withOrder(oktalyzer, 1, 1), before), "");
  // Past the song's length an order is never played.
  EXPECT_EQ(moduleRefusal(test_support::withOrder(oktalyzer, 2, 255), before), "");

  for (const char* seed : {"generated.gdm", "generated.stx", "generated.mtm", "generated-asylum.amf", "generated.far",
                           "generated.med", "generated.ult"}) {
    SCOPED_TRACE(seed);
    EXPECT_THAT(moduleRefusal(test_support::withSecondOrder(seed, 2), before), HasSubstr("order 1 plays pattern 2"));
    EXPECT_EQ(moduleRefusal(test_support::withSecondOrder(seed, 1), before), "");
  }
  // Scream Tracker's markers of the end and of an order to skip name no
  // pattern; the others' orders have no markers, and 255 ends UltraTracker's list.
  for (const char* seed : {"generated.gdm", "generated.stx"}) {
    for (const std::uint8_t marker : {254, 255})
      EXPECT_EQ(moduleRefusal(test_support::withSecondOrder(seed, marker), before), "");
  }
  for (const char* seed : {"generated.mtm", "generated-asylum.amf", "generated.med", "generated.far"}) {
    EXPECT_THAT(moduleRefusal(test_support::withSecondOrder(seed, 255), before), HasSubstr("order 1 plays pattern 255"))
        << seed;
  }
  EXPECT_EQ(moduleRefusal(test_support::withSecondOrder("generated.ult", 255), before), "");
  EXPECT_THAT(moduleRefusal(test_support::withSecondOrder("generated.ult", 254), before),
              HasSubstr("order 1 plays pattern 254"));

  const Bytes impulse = test_support::longPatternImpulseTrackerFile();
  EXPECT_EQ(moduleRefusal(impulse, before), "");
  EXPECT_THAT(moduleRefusal(test_support::craftedModules().front().crafted, before),
              HasSubstr("201 rows, more than the 200"));
}

TEST(ModuleScreening, StepsAsideWhereALibraryHasTheFixes) {
  constexpr long version3315 = 0x03030F, version3316 = 0x030310;
  EXPECT_EQ(MikMod_GetVersion(), LIBMIKMOD_VERSION);
  for (const CraftedModule& module : test_support::craftedModules()) {
    SCOPED_TRACE(module.name);
    EXPECT_THAT(moduleRefusal(module.crafted, version3315), HasSubstr("(libmikmod 3.3.15 "));
    // The faults that the damaged copies found are fixed in no release known.
    EXPECT_EQ(moduleRefusal(module.crafted, version3316).empty(), !test_support::faultyIn(module, version3316));
  }
}

// The library as the player starts it, on the scripted device.
class ScreenedLoading : public test_support::StartedLibrary {
 protected:
  std::string write(const std::string& name, const Bytes& bytes) {
    const std::string path = folder.hostPath(name);
    EXPECT_TRUE(test_support::writeFile(path, bytes));
    return path;
  }

  TemporaryFolder folder;
};

// The installed library's version as the refusal names it: "(libmikmod 3.3.11 ".
std::string installedLibraryWords() {
  const long version = MikMod_GetVersion();
  return "(libmikmod " + std::to_string(version >> 16 & 0xFF) + "." + std::to_string(version >> 8 & 0xFF) + "." +
         std::to_string(version & 0xFF) + " ";
}

TEST_F(ScreenedLoading, ARefusedFileGivesNoModuleAndOneLineSayingWhy) {
  for (const CraftedModule& module : test_support::craftedModules()) {
    if (!test_support::faultyIn(module, MikMod_GetVersion())) continue;
    const std::string path = write(module.name + module.extension, module.crafted);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(LoadModule(path.c_str()), nullptr) << module.name;
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "loomtune: not playing " + path + ": " + moduleRefusal(module.crafted, MikMod_GetVersion()) + "\n");
    EXPECT_THAT(said, HasSubstr(module.refusal));
    EXPECT_THAT(said, HasSubstr(installedLibraryWords()));
  }
}

// libmikmod 3.3.16 keeps 2 MB when it refuses the OKT whose row count wraps:
// the library's own leak, not to be laid on this program.
MODULE* loadLeavingTheLibraryItsLeaks(const std::string& path) {
#if defined(__SANITIZE_ADDRESS__)
  const __lsan::ScopedDisabler libraryLeaks;
#endif
  return LoadModule(path.c_str());
}

// Where the installed library has a fault's fix, the file is the library's
// to read: the screening says nothing of it (memcheck's tests show the
// library itself handles it safely).
TEST_F(ScreenedLoading, AFileTheInstalledLibraryIsSafeFromIsLeftToIt) {
  int leftToTheLibrary = 0;
  for (const CraftedModule& module : test_support::craftedModules()) {
    if (test_support::faultyIn(module, MikMod_GetVersion())) continue;
    ++leftToTheLibrary;
    const std::string path = write(module.name + module.extension, module.crafted);
    ::testing::internal::CaptureStderr();
    if (MODULE* loaded = loadLeavingTheLibraryItsLeaks(path)) Player_Free(loaded);
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), Not(HasSubstr(module.refusal))) << module.name;
  }
  if (leftToTheLibrary == 0) GTEST_SKIP() << "the installed library has every fault the screening knows";
}

TEST_F(ScreenedLoading, AWellFormedFileLoadsWithoutAWord) {
  for (const CraftedModule& module : test_support::craftedModules()) {
    if (module.wellFormed.empty()) continue;
    const std::string path = write(module.name + "-well-formed" + module.extension, module.wellFormed);
    ::testing::internal::CaptureStderr();
    MODULE* loaded = LoadModule(path.c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(loaded, nullptr) << module.name;
    Player_Free(loaded);
  }
}

// In a process of its own (each test is): the loaders are registered once.
TEST(ScreenedLoaders, AreEveryLoaderButDsikAndImagoOrpheus) {
  registerScreenedLoaders();
  CHAR* registered = MikMod_InfoLoader();
  std::istringstream lines(registered ? registered : "");
  MikMod_free(registered);
  std::vector<std::string> names;
  for (std::string line; std::getline(lines, line);) names.push_back(line.substr(0, line.find(' ')));
  EXPECT_THAT(names, ::testing::ElementsAre("669", "AMF", "AMF", "FAR", "GDM", "IT", "MOD", "MED", "MTM", "OKT", "S3M",
                                            "STM", "STX", "ULT", "UMX", "APUN", "XM", "MOD"));
}

}  // namespace
