// Each crafted file under valgrind's memcheck: through the program's own
// load path it is refused and touches nothing it should not; the library
// alone shows the fault where the installed library lets memcheck see it;
// the well-formed file beside it loads and plays cleanly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mikmod.h>

#include <cctype>
#include <string>
#include <vector>

#include "robustness/valgrind_run.h"
#include "support/crafted_modules.h"
#include "support/module_writer.h"
#include "support/temporary_folder.h"

namespace robustness {
namespace {

using test_support::CraftedModule;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

class CraftedModulesUnderValgrind : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!valgrindInstalled()) GTEST_SKIP() << "valgrind is not installed (scripts/install-deps.sh --tests brings it)";
  }

  std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = folder.hostPath(name);
    EXPECT_TRUE(test_support::writeFile(path, bytes));
    return path;
  }

  TemporaryFolder folder;
};

// A file the installed library has the fault of is refused; one it has the
// fix of is the library's to load or refuse, and neither touches anything it
// should not.
TEST_F(CraftedModulesUnderValgrind, NoneReachesAFaultThroughTheProgram) {
  std::vector<std::string> paths;
  std::vector<std::string> faulty;
  for (const CraftedModule& module : test_support::craftedModules()) {
    paths.push_back(write(module.name + module.extension, module.crafted));
    if (test_support::faultyIn(module, MikMod_GetVersion())) faulty.push_back(paths.back());
  }
  const ValgrindRun run = runProbeUnderValgrind("program", paths);
  EXPECT_EQ(run.errors, 0) << run.report;
  EXPECT_THAT(run.refused, IsSupersetOf(faulty));
  EXPECT_EQ(run.loaded.size() + run.refused.size(), paths.size());
}

std::string testName(const ::testing::TestParamInfo<CraftedModule>& info) {
  std::string name = info.param.name;
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

class CraftedModuleAlone : public CraftedModulesUnderValgrind, public ::testing::WithParamInterface<CraftedModule> {};

// The positive control: the file is real. Where the installed library lets
// memcheck see nothing, the file is still refused, by the advisory's own
// words, and the test says it is skipped: 3.3.11 plays IT patterns with notes
// in rows 200 to 255 and OKT pattern bodies of up to 65535 rows of 8
// channels without an access memcheck sees, even with margins of a
// kilobyte, and the crafted XM file's stray instrument (128 and 255 too)
// likewise, though damaged copies showed it; no loader for DSM or IMF files
// is registered.
TEST_P(CraftedModuleAlone, ShowsTheFaultInALibraryThatHasIt) {
  const CraftedModule& module = GetParam();
  if (!test_support::faultyIn(module, MikMod_GetVersion()))
    GTEST_SKIP() << "the installed library has the fix; HandlesTheFileSafelyInALibraryWithTheFix judges it";
  const std::string path = write(module.name + module.extension, module.crafted);
  if (MikMod_GetVersion() >= module.safeInLibraryFrom) {
    // The program's check stays, since no release is known to fix the fault,
    // while this library reads the file itself, cleanly.
    const ValgrindRun run = runProbeUnderValgrind("library", {path});
    EXPECT_EQ(run.errors, 0) << run.report;
    EXPECT_EQ(run.loaded.size() + run.refused.size(), 1U) << run.report;
    return;
  }
  if (!module.libraryFaultSeen) GTEST_SKIP() << "refused, but the installed library shows memcheck no fault here";
  const ValgrindRun run = runProbeUnderValgrind("library", {path});
  EXPECT_GT(run.errors, 0) << "the crafted file does not reach the fault:\n" << run.report;
}

// What the screening lets through where the library has the fix: the
// library alone loads or refuses the file and touches nothing it should not.
TEST_P(CraftedModuleAlone, HandlesTheFileSafelyInALibraryWithTheFix) {
  const CraftedModule& module = GetParam();
  if (test_support::faultyIn(module, MikMod_GetVersion()))
    GTEST_SKIP() << "the installed library has the fault; the program refuses the file";
  const std::string path = write(module.name + module.extension, module.crafted);
  const ValgrindRun run = runProbeUnderValgrind("library", {path});
  EXPECT_EQ(run.errors, 0) << run.report;
  EXPECT_EQ(run.loaded.size() + run.refused.size(), 1U) << run.report;
}

INSTANTIATE_TEST_SUITE_P(Advisories, CraftedModuleAlone, ::testing::ValuesIn(test_support::craftedModules()), testName);

TEST_F(CraftedModulesUnderValgrind, TheWellFormedFilesLoadAndPlayCleanly) {
  std::vector<std::string> paths;
  for (const CraftedModule& module : test_support::craftedModules()) {
    if (!module.wellFormed.empty())
      paths.push_back(write(module.name + "-well-formed" + module.extension, module.wellFormed));
  }
  const ValgrindRun run = runProbeUnderValgrind("program", paths);
  EXPECT_EQ(run.errors, 0) << run.report;
  EXPECT_EQ(run.loaded, paths);
}

}  // namespace
}  // namespace robustness
