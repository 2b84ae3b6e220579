// The damaged corpus of every registered loader (the module writer's MOD,
// S3M, XM, IT, MTM and OKT songs, the real modules of the test packages, and
// format_writers.h's module of each other format), loaded and played for a
// moment through the program's load path under valgrind's memcheck: no
// invalid access inside the library, no crash, no hang. A sample of each
// seed's copies runs in every test run; LOOMTUNE_FULL_CORPUS=1 (make
// damaged-corpus) runs them all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "robustness/module_corpus.h"
#include "robustness/valgrind_run.h"
#include "support/module_writer.h"
#include "support/temporary_folder.h"

namespace robustness {
namespace {

constexpr std::size_t sampleEvery = 12;

bool fullCorpus() {
  const char* full = std::getenv("LOOMTUNE_FULL_CORPUS");
  return full != nullptr && std::string(full) == "1";
}

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

class DamagedCorpusUnderValgrind : public ::testing::TestWithParam<std::string> {};

TEST_P(DamagedCorpusUnderValgrind, RunsCleanThroughTheProgramsLoadPath) {
  if (!valgrindInstalled()) GTEST_SKIP() << "valgrind is not installed (scripts/install-deps.sh --tests brings it)";
  const std::vector<DamagedModule> copies = corpusCopies(GetParam());
  ASSERT_FALSE(copies.empty()) << "cannot read " << GetParam();
  TemporaryFolder folder;
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    if (!fullCorpus() && i % sampleEvery != 0) continue;
    paths.push_back(folder.hostPath(copies[i].name + "-" + GetParam()));
    ASSERT_TRUE(test_support::writeFile(paths.back(), copies[i].bytes));
  }
  const ValgrindRun run = runProbeUnderValgrind("program", paths);
  RecordProperty("copies", static_cast<int>(paths.size()));
  RecordProperty("copiesThatLoaded", static_cast<int>(run.loaded.size()));
  EXPECT_EQ(run.hungOn, "") << "the run was ended";
  EXPECT_EQ(run.errors, 0) << ::testing::PrintToString(run.faulty) << "\n" << run.report;
  EXPECT_EQ(run.loaded.size() + run.refused.size(), paths.size()) << "the probe stopped early:\n" << run.report;
}

INSTANTIATE_TEST_SUITE_P(Seeds, DamagedCorpusUnderValgrind, ::testing::ValuesIn(everyFormatSeedNames()), testName);

// The library opens what it is given and waits there, so a FIFO with no
// writer holds the probe for good: the run is ended all the same, and says
// where it was.
TEST(ValgrindRunLimit, EndsARunThatHangsAndNamesTheFile) {
  if (!valgrindInstalled()) GTEST_SKIP() << "valgrind is not installed (scripts/install-deps.sh --tests brings it)";
  TemporaryFolder folder;
  const std::string fifo = folder.hostPath("no-writer.mod");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  constexpr unsigned secondsPerFile = 2;
  const ValgrindRun run = runProbeUnderValgrind("library", {fifo}, secondsPerFile);
  EXPECT_EQ(run.hungOn, fifo);
  EXPECT_TRUE(run.loaded.empty() && run.refused.empty());
}

}  // namespace
}  // namespace robustness
