// The kept settings' INI file and the kept list's place, in folders of the test's own.
#include "desktop/kept_state_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temporary_folder.h"

namespace {

std::string bytesOf(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

const KeptSettings someSettings{.buffer = {.bufferMs = 1200, .refillPercent = 30},
                                .sound = {.separationPercent = 45, .interpolate = true, .noiseReduction = false},
                                .selection = 3};

bool same(const KeptSettings& a, const KeptSettings& b) {
  return a.buffer.bufferMs == b.buffer.bufferMs && a.buffer.refillPercent == b.buffer.refillPercent &&
         a.sound == b.sound && a.selection == b.selection;
}

class KeptStateFilesTest : public ::testing::Test {
 protected:
  KeptStateFilesTest() {
    setenv("XDG_CONFIG_HOME", folder.hostPath("config").c_str(), 1);
    setenv("XDG_DATA_HOME", folder.hostPath("data").c_str(), 1);
  }

  std::filesystem::path settingsFile() const { return folder.path() / "config/loomtune/loomtune.ini"; }

  TemporaryFolder folder;
};

TEST_F(KeptStateFilesTest, SettingsWrittenAreReadBackFromTheUsersConfigurationFolder) {
  desktop::KeptStateFiles files(false);
  EXPECT_FALSE(files.readSettings().has_value()) << "settings where none were written";
  ASSERT_TRUE(files.writeSettings(someSettings));
  EXPECT_EQ(files.settingsFile().toStdString(), settingsFile().string());
  ASSERT_TRUE(std::filesystem::exists(settingsFile()));
  EXPECT_EQ(folder.names(), (std::set<std::string>{"config"})) << "the list's folder was made before it was needed";
  EXPECT_NE(bytesOf(settingsFile()).find("separationPercent=45"), std::string::npos) << bytesOf(settingsFile());

  const std::optional<KeptSettings> read = desktop::KeptStateFiles(false).readSettings();
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(same(*read, someSettings));
  EXPECT_EQ(std::filesystem::directory_iterator(settingsFile().parent_path())->path(), settingsFile())
      << "a file beside the settings was left behind";
}

TEST_F(KeptStateFilesTest, TheListIsKeptInTheUsersDataFolderWhichIsMadeForIt) {
  desktop::KeptStateFiles files(false);
  EXPECT_EQ(files.listPath(), folder.programPath("data/loomtune/kept.mpl"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "data/loomtune"));
}

TEST_F(KeptStateFilesTest, ForgettingRemovesBothFiles) {
  desktop::KeptStateFiles files(false);
  ASSERT_TRUE(files.writeSettings(someSettings));
  writeBytes(folder.path() / "data/loomtune/kept.mpl", "\x01x");
  files.forget();
  EXPECT_FALSE(std::filesystem::exists(settingsFile()));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "data/loomtune/kept.mpl"));
  EXPECT_FALSE(files.readSettings().has_value());
}

TEST_F(KeptStateFilesTest, NotRestoringReadsNothingButSavesAsUsual) {
  ASSERT_TRUE(desktop::KeptStateFiles(false).writeSettings(someSettings));
  desktop::KeptStateFiles files(true);
  EXPECT_FALSE(files.readSettings().has_value());
  KeptSettings changed = someSettings;
  changed.selection = -1;
  ASSERT_TRUE(files.writeSettings(changed));
  EXPECT_TRUE(same(*desktop::KeptStateFiles(false).readSettings(), changed));
}

// Each damage is one file a user or a crash could leave.
TEST_F(KeptStateFilesTest, ADamagedFileIsNotUsedAndIsLeftAsItIs) {
  const std::string whole =
      "[General]\nversion=1\n[buffer]\nmilliseconds=800\nrefillPercent=75\n[list]\nselection=-1\n"
      "[sound]\ninterpolate=false\nnoiseReduction=false\nseparationPercent=100\n";
  ASSERT_TRUE(desktop::KeptStateFiles(false).readSettings() == std::nullopt);
  writeBytes(settingsFile(), whole);
  ASSERT_TRUE(desktop::KeptStateFiles(false).readSettings().has_value()) << "the undamaged file is not read";

  auto replaced = [&whole](const std::string& from, const std::string& to) {
    std::string text = whole;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  for (const std::string& damaged :
       {std::string(), std::string("\x89PNG\r\n\x1a\n\0\0\0", 11), whole.substr(0, whole.size() / 2),
        replaced("version=1", "version=2"), replaced("milliseconds=800", "milliseconds=eight hundred"),
        replaced("separationPercent=100", "separationPercent=1e2"), replaced("interpolate=false", "interpolate=1"),
        replaced("selection=-1", "selection=")}) {
    SCOPED_TRACE(damaged);
    writeBytes(settingsFile(), damaged);
    EXPECT_FALSE(desktop::KeptStateFiles(false).readSettings().has_value());
    EXPECT_EQ(bytesOf(settingsFile()), damaged);
  }
}

TEST_F(KeptStateFilesTest, SavingAnewReplacesADamagedFileWhole) {
  writeBytes(settingsFile(), "[sound]\nseparationPercent=12\nstray=yes\n\x01\x02");
  ASSERT_TRUE(desktop::KeptStateFiles(false).writeSettings(someSettings));
  EXPECT_EQ(bytesOf(settingsFile()).find("stray"), std::string::npos) << bytesOf(settingsFile());
  EXPECT_TRUE(same(*desktop::KeptStateFiles(false).readSettings(), someSettings));
}

TEST_F(KeptStateFilesTest, ALinkToTheSettingsIsFollowed) {
  writeBytes(folder.path() / "elsewhere/loomtune.ini", "");
  std::filesystem::create_directories(settingsFile().parent_path());
  std::filesystem::create_symlink(folder.path() / "elsewhere/loomtune.ini", settingsFile());
  ASSERT_TRUE(desktop::KeptStateFiles(false).writeSettings(someSettings));
  EXPECT_TRUE(std::filesystem::is_symlink(settingsFile()));
  EXPECT_NE(bytesOf(folder.path() / "elsewhere/loomtune.ini").find("separationPercent=45"), std::string::npos);
}

TEST_F(KeptStateFilesTest, AFolderThatCannotBeMadeFailsTheSave) {
  writeBytes(folder.path() / "config/loomtune", "a file where the folder would be");
  EXPECT_FALSE(desktop::KeptStateFiles(false).writeSettings(someSettings));
}

}  // namespace
