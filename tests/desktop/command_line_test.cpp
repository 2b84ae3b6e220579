#include "desktop/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace {

using desktop::CommandLineResult;
using desktop::parseCommandLine;

QStringList withProgramName(const QStringList& options) { return QStringList{QStringLiteral("loomtune")} + options; }

struct RunCase {
  const char* name;
  QStringList options;
  bool repeat;
};

void PrintTo(const RunCase& runCase, std::ostream* out) { *out << runCase.name; }

class CommandLineRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(CommandLineRun, StartsThePlayerWithTheChoice) {
  const CommandLineResult result = parseCommandLine(withProgramName(GetParam().options));
  ASSERT_TRUE(result.run.has_value()) << result.standardError.toStdString();
  EXPECT_EQ(result.run->repeat, GetParam().repeat);
  EXPECT_TRUE(result.standardOutput.isEmpty());
  EXPECT_TRUE(result.standardError.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Options, CommandLineRun,
                         ::testing::Values(RunCase{"nothing", {}, false},
                                           RunCase{"repeat", {QStringLiteral("--repeat")}, true},
                                           RunCase{"repeat twice", {"--repeat", "--repeat"}, true}),
                         [](const auto& testParam) {
                           std::string name = testParam.param.name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

TEST(CommandLine, HelpListsEveryOptionOnStandardOutputAndEnds) {
  for (const char* option : {"--help", "-h"}) {
    SCOPED_TRACE(option);
    const CommandLineResult result = parseCommandLine(withProgramName({QString::fromLatin1(option)}));
    EXPECT_FALSE(result.run.has_value());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_TRUE(result.standardOutput.startsWith(QStringLiteral("Usage: "))) << result.standardOutput.toStdString();
    EXPECT_TRUE(result.standardOutput.contains(QStringLiteral("--repeat")));
    EXPECT_TRUE(result.standardOutput.contains(QStringLiteral("--help")));
    EXPECT_TRUE(result.standardError.isEmpty());
  }
}

TEST(CommandLine, UnknownOptionsGiveTheReasonAndTheUsageOnStandardErrorWithStatus2) {
  for (const QStringList& options :
       {QStringList{"--shuffle"}, QStringList{"-x"}, QStringList{"--repeat", "--loop"}, QStringList{"--repeat=yes"}}) {
    SCOPED_TRACE(options.join(u' ').toStdString());
    const CommandLineResult result = parseCommandLine(withProgramName(options));
    EXPECT_FALSE(result.run.has_value());
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_TRUE(result.standardOutput.isEmpty());
    EXPECT_TRUE(result.standardError.startsWith(QStringLiteral("Unknown option")) ||
                result.standardError.startsWith(QStringLiteral("Unexpected value")))
        << result.standardError.toStdString();
    EXPECT_TRUE(result.standardError.contains(QStringLiteral("Usage: ")));
    EXPECT_TRUE(result.standardError.contains(QStringLiteral("--repeat")));
  }
}

}  // namespace
