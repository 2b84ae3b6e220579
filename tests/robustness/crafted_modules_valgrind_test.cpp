// Each crafted file under valgrind's memcheck: through the program's own
// load path it is refused and touches nothing it should not; the library
// alone shows the fault where the installed library lets memcheck see it;
// the well-formed file beside it loads and plays cleanly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
using ::testing::IsEmpty;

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

TEST_F(CraftedModulesUnderValgrind, NoneReachesTheLibraryThroughTheProgram) {
  std::vector<std::string> paths;
  for (const CraftedModule& module : test_support::craftedModules()) {
    paths.push_back(write(module.name + module.extension, module.crafted));
  }
  const ValgrindRun run = runProbeUnderValgrind("program", paths);
  EXPECT_EQ(run.errors, 0) << run.report;
  EXPECT_THAT(run.loaded, IsEmpty());
  EXPECT_EQ(run.refused, paths);
}

TEST_F(CraftedModulesUnderValgrind, TheLibraryAloneShowsTheFaultsItLetsMemcheckSee) {
  for (const CraftedModule& module : test_support::craftedModules()) {
    if (!module.libraryFaultSeen) continue;
    SCOPED_TRACE(module.name);
    const std::string path = write(module.name + module.extension, module.crafted);
    const ValgrindRun run = runProbeUnderValgrind("library", {path});
    EXPECT_GT(run.errors, 0) << "the crafted file does not reach the fault:\n" << run.report;
  }
}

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
