// A file that the library itself faults on, with the screening out of the
// way: loaded by the library alone, valgrind sees the fault in the process;
// played as the window plays it, the confined measuring helper reads it first
// and dies, and the player's process never hands it to the library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "robustness/valgrind_run.h"
#include "support/module_writer.h"
#include "support/oktalyzer_announcing.h"
#include "support/temporary_folder.h"

namespace robustness {
namespace {

class UnsafeFilesUnderValgrind : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!valgrindInstalled()) GTEST_SKIP() << "valgrind is not installed (scripts/install-deps.sh --tests brings it)";
    if (const std::string fixed = test_support::trackCountFixedInInstalledLibrary(); !fixed.empty())
      GTEST_SKIP() << fixed;
    ASSERT_TRUE(test_support::writeFile(crafted, test_support::oktalyzerAnnouncing(8193)));
    ASSERT_TRUE(test_support::writeFile(wellFormed, test_support::oktalyzerAnnouncing(4)));
  }

  TemporaryFolder folder;
  const std::string crafted = folder.hostPath("track-count-overflowing.okt");
  const std::string wellFormed = folder.hostPath("well-formed.okt");
};

// The positive control: the file reaches the fault.
TEST_F(UnsafeFilesUnderValgrind, TheLibraryAloneFaultsOnTheCraftedFile) {
  const ValgrindRun run = runProbeUnderValgrind("library", {crafted});
  EXPECT_GT(run.errors, 0) << "the crafted file does not reach the fault:\n" << run.report;
}

TEST_F(UnsafeFilesUnderValgrind, AFileThatBreaksTheReaderNeverReachesTheLibraryInThePlayersProcess) {
  const ValgrindRun run =
      runUnderValgrind(LOOMTUNE_CLEARED_PLAY_PROBE, LOOMTUNE_UNSCREENED_MEASURE_HELPER, {crafted, wellFormed});
  // Qt's start of a process probes waitid with no result, which memcheck counts as an error: only invalid accesses
  // count.
  ASSERT_GE(run.errors, 0) << "valgrind did not report:\n" << run.report;
  EXPECT_EQ(run.faulty, std::vector<std::string>{}) << run.report;
  EXPECT_EQ(run.refused, std::vector<std::string>{crafted});
  EXPECT_EQ(run.loaded, std::vector<std::string>{wellFormed}) << run.report;
}

}  // namespace
}  // namespace robustness
