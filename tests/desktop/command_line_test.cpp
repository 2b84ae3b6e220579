#include "desktop/command_line.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>
#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using desktop::CommandLineResult;
using desktop::parseCommandLine;

QStringList withProgramName(const QStringList& options) { return QStringList{QStringLiteral("loomtune")} + options; }

struct RunCase {
  const char* name;
  QStringList options;
  bool repeat;
  QStringList files = {};
  std::optional<int> separation = std::nullopt;
  bool interpolate = false;
  bool noRestore = false;
};

void PrintTo(const RunCase& runCase, std::ostream* out) { *out << runCase.name; }

class CommandLineRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(CommandLineRun, StartsThePlayerWithTheChoice) {
  const CommandLineResult result = parseCommandLine(withProgramName(GetParam().options));
  ASSERT_TRUE(result.run.has_value()) << result.standardError.toStdString();
  EXPECT_EQ(result.run->repeat, GetParam().repeat);
  EXPECT_EQ(result.run->files, GetParam().files);
  EXPECT_EQ(result.run->separationPercent, GetParam().separation);
  EXPECT_EQ(result.run->interpolate, GetParam().interpolate);
  EXPECT_EQ(result.run->noRestore, GetParam().noRestore);
  EXPECT_TRUE(result.standardOutput.isEmpty());
  EXPECT_TRUE(result.standardError.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineRun,
    ::testing::Values(
        RunCase{"nothing", {}, false}, RunCase{"repeat", {QStringLiteral("--repeat")}, true},
        RunCase{"repeat twice", {"--repeat", "--repeat"}, true},
        RunCase{"files in their order", {"b.xm", "a.mod", "list.mpl"}, false, {"b.xm", "a.mod", "list.mpl"}},
        RunCase{"files around repeat", {"one.it", "--repeat", "two.s3m"}, true, {"one.it", "two.s3m"}},
        RunCase{"option like names after the separator", {"--", "--repeat", "-h"}, false, {"--repeat", "-h"}},
        RunCase{"the same file twice", {"a.mod", "a.mod"}, false, {"a.mod", "a.mod"}},
        RunCase{"Qt options and their values left to Qt",
                {"-platform", "offscreen", "a.mod", "--display", ":1", "-style=fusion", "-reverse", "--repeat",
                 "-qwindowtitle", "Songs", "-stylesheet", "dark.qss", "b.xm"},
                true,
                {"a.mod", "b.xm"}},
        RunCase{
            "Qt option names after the separator", {"--", "-platform", "offscreen"}, false, {"-platform", "offscreen"}},
        RunCase{"separation", {"--separation", "40"}, false, {}, 40},
        RunCase{"separation after an equals sign", {"--separation=0"}, false, {}, 0},
        RunCase{"separation at full", {"--separation", "100", "a.mod"}, false, {"a.mod"}, 100},
        RunCase{"separation with a leading zero", {"--separation", "075"}, false, {}, 75},
        RunCase{"the last separation counts", {"--separation", "10", "--separation", "90"}, false, {}, 90},
        RunCase{"interpolate", {"--interpolate"}, false, {}, std::nullopt, true},
        RunCase{"no restore", {"--no-restore", "a.mod"}, false, {"a.mod"}, std::nullopt, false, true},
        RunCase{"every sound option with repeat",
                {"--interpolate", "--separation", "50", "--repeat", "--no-restore", "b.xm"},
                true,
                {"b.xm"},
                50,
                true,
                true}),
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
    for (const char* listed : {"--repeat", "--help", "--separation <N>", "--interpolate", "--no-restore"}) {
      EXPECT_TRUE(result.standardOutput.contains(QString::fromLatin1(listed))) << listed;
    }
    EXPECT_TRUE(result.standardError.isEmpty());
  }
}

// The window's keys close the help, each with what it does.
TEST(CommandLine, HelpEndsWithTheWindowsKeys) {
  const CommandLineResult result = parseCommandLine(withProgramName({QStringLiteral("--help")}));
  const QString keys = result.standardOutput.section(QStringLiteral("\nKeys in the window:\n"), 1);
  ASSERT_FALSE(keys.isEmpty()) << result.standardOutput.toStdString();
  EXPECT_FALSE(keys.contains(QStringLiteral("--"))) << "options after the keys";
  const char* lines[] = {"X  +Play",
                         "C or V  +Stop and rewind",
                         "Z  +Previous",
                         "B  +Next",
                         "Ctrl\\+P  +Options",
                         "Ctrl\\+Q  +Quit",
                         "Ctrl\\+O  +Open play list",
                         "Ctrl\\+S  +Save play list",
                         "Insert  +Add",
                         "Delete  +Remove",
                         "Alt\\+Up  +Move up",
                         "Alt\\+Down  +Move down",
                         "Menu  +Opens the window's menu"};
  for (const char* line : lines) {
    const QRegularExpression listed(QStringLiteral("^  %1").arg(QString::fromLatin1(line)),
                                    QRegularExpression::MultilineOption);
    EXPECT_TRUE(listed.match(keys).hasMatch()) << line << "\n" << keys.toStdString();
  }
}

TEST(CommandLine, VersionShowsTheProgramsNameAndVersionOnStandardOutputAndEnds) {
  for (const QStringList& options : {QStringList{"--version"}, QStringList{"-v"}, QStringList{"a.mod", "--version"}}) {
    SCOPED_TRACE(options.join(u' ').toStdString());
    const CommandLineResult result = parseCommandLine(withProgramName(options));
    EXPECT_FALSE(result.run.has_value());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, QStringLiteral("Loomtune v.1.2\n"));
    EXPECT_TRUE(result.standardError.isEmpty());
  }
}

TEST(CommandLine, HelpNamesTheFiles) {
  const CommandLineResult result = parseCommandLine(withProgramName({QStringLiteral("--help")}));
  EXPECT_TRUE(result.standardOutput.contains(QStringLiteral("[FILE...]"))) << result.standardOutput.toStdString();
  EXPECT_TRUE(result.standardOutput.contains(QStringLiteral("--version")));
}

struct AbsoluteCase {
  const char* name;
  QString workingDirectory;
  QString file;
  QString absolute;
};

void PrintTo(const AbsoluteCase& absoluteCase, std::ostream* out) { *out << absoluteCase.name; }

class AbsoluteFiles : public ::testing::TestWithParam<AbsoluteCase> {};

TEST_P(AbsoluteFiles, TakeRelativeNamesFromTheWorkingDirectory) {
  const AbsoluteCase& absoluteCase = GetParam();
  EXPECT_EQ(desktop::absoluteFiles({absoluteCase.file}, QDir(absoluteCase.workingDirectory)),
            QStringList{absoluteCase.absolute});
}

INSTANTIATE_TEST_SUITE_P(Names, AbsoluteFiles,
                         ::testing::Values(AbsoluteCase{"absolute", "/home/ann", "/srv/mods/a.xm", "/srv/mods/a.xm"},
                                           AbsoluteCase{"relative", "/home/ann", "mods/a.xm", "/home/ann/mods/a.xm"},
                                           AbsoluteCase{"in the root", "/", "a.xm", "/a.xm"},
                                           AbsoluteCase{"up and back, as the system follows it", "/home/ann",
                                                        "../ann/./a.xm", "/home/ann/../ann/./a.xm"},
                                           AbsoluteCase{"a name with a tilde, which the shell left alone", "/home/ann",
                                                        "~a.xm", "/home/ann/~a.xm"},
                                           AbsoluteCase{"empty, which names no file", "/home/ann", "", ""}),
                         [](const auto& caseInfo) {
                           std::string name = caseInfo.param.name;
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                           return name;
                         });

TEST(CommandLine, UnknownOptionsGiveTheReasonAndTheUsageOnStandardErrorWithStatus2) {
  for (const QStringList& options :
       {QStringList{"--shuffle"}, QStringList{"-x"}, QStringList{"--repeat", "--loop"}, QStringList{"--repeat=yes"},
        QStringList{"-platform", "offscreen", "--bogus"}, QStringList{"--platform=offscreen"}}) {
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

TEST(CommandLine, ASeparationOutsideNoughtToAHundredIsAUsageErrorThatSaysWhy) {
  for (const QStringList& options :
       {QStringList{"--separation", "101"}, QStringList{"--separation", "-1"}, QStringList{"--separation=50%"},
        QStringList{"--separation", "half"}, QStringList{"--separation", " 5"}, QStringList{"--separation="},
        QStringList{"--separation", "1e2"}, QStringList{"--separation", "4000000000"}}) {
    SCOPED_TRACE(options.join(u' ').toStdString());
    const CommandLineResult result = parseCommandLine(withProgramName(options));
    EXPECT_FALSE(result.run.has_value());
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_TRUE(result.standardOutput.isEmpty());
    EXPECT_TRUE(result.standardError.startsWith(QStringLiteral("The separation must be a whole number from 0 to 100")))
        << result.standardError.toStdString();
    EXPECT_TRUE(result.standardError.contains(QStringLiteral("Usage: ")));
  }
}

TEST(CommandLine, ASeparationWithoutItsNumberIsAUsageError) {
  const CommandLineResult result = parseCommandLine(withProgramName({QStringLiteral("--separation")}));
  EXPECT_FALSE(result.run.has_value());
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_TRUE(result.standardError.contains(QStringLiteral("Missing value after '--separation'")))
      << result.standardError.toStdString();
}

}  // namespace

namespace {

struct WindowSystemCase {
  const char* name;
  std::vector<std::pair<QString, QString>> environment;
  QStringList options;
  bool atHand;
};

void PrintTo(const WindowSystemCase& windowCase, std::ostream* out) { *out << windowCase.name; }

class WindowSystem : public ::testing::TestWithParam<WindowSystemCase> {};

TEST_P(WindowSystem, IsAtHandWithADisplayOrAPlatformTheUserNames) {
  QProcessEnvironment environment;
  for (const auto& [name, value] : GetParam().environment) environment.insert(name, value);
  EXPECT_EQ(desktop::windowSystemAtHand(withProgramName(GetParam().options), environment), GetParam().atHand);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, WindowSystem,
    ::testing::Values(WindowSystemCase{"nothing", {}, {"song.mod"}, false},
                      WindowSystemCase{"empty variables",
                                       {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}},
                                       {},
                                       false},
                      WindowSystemCase{"X11", {{"DISPLAY", ":0"}}, {}, true},
                      WindowSystemCase{"Wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, {}, true},
                      WindowSystemCase{"a platform in the environment", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, true},
                      WindowSystemCase{"a platform option", {}, {"-platform", "offscreen", "song.mod"}, true},
                      WindowSystemCase{"a display option", {}, {"--display", ":1"}, true},
                      WindowSystemCase{"files named like the option", {}, {"--", "-platform", "offscreen"}, false},
                      WindowSystemCase{"the option without its value", {}, {"-platform"}, false}),
    [](const auto& testParam) {
      std::string name = testParam.param.name;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

}  // namespace
