// The Metadata that the desktop's media controls show for what plays.
#include "desktop/mpris_metadata.h"

#include <gtest/gtest.h>

#include <QDBusObjectPath>
#include <QDir>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temporary_folder.h"

namespace {

using desktop::mprisMetadata;

const QDBusObjectPath songPath(QStringLiteral("/org/loomtune/Loomtune/Song/3"));

QString urlOf(const std::string& fileName) {
  const PlaybackSummary playback{.playing = true, .fileName = fileName, .title = u"Tune"};
  return mprisMetadata(playback, songPath).value(QStringLiteral("xesam:url")).toString();
}

TEST(MprisMetadata, BeforeTheFirstSongIsNoTrackAlone) {
  const QVariantMap metadata = mprisMetadata(PlaybackSummary{}, songPath);
  EXPECT_EQ(metadata.keys(), QStringList{QStringLiteral("mpris:trackid")});
  EXPECT_EQ(metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
            QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
}

TEST(MprisMetadata, NamesTheSongByItsTitleAndItsFilesUri) {
  const PlaybackSummary playback{.playing = false, .fileName = "/home/ann/tune.xm", .title = u"Night Weave"};
  const QVariantMap metadata = mprisMetadata(playback, songPath);
  EXPECT_EQ(metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>(), songPath);
  EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Night Weave"));
  EXPECT_EQ(metadata.value(QStringLiteral("xesam:url")).toString(), QStringLiteral("file:///home/ann/tune.xm"));
}

TEST(MprisMetadata, TheUriEscapesWhatAUriCannotHold) {
  EXPECT_EQ(urlOf("/m/a b#1%.mod"), QStringLiteral("file:///m/a%20b%231%25.mod"));
  EXPECT_EQ(urlOf("/m/caf\xc3\xa9 \xe2\x99\xaa.it"), QStringLiteral("file:///m/caf%C3%A9%20%E2%99%AA.it"));
}

TEST(MprisMetadata, AFileAPlayListNamesRelativelyGetsTheUriOfWhereItIs) {
  EXPECT_EQ(urlOf("mods/tune.xm"), QStringLiteral("file://") + QDir::currentPath() + QStringLiteral("/mods/tune.xm"));
}

TEST(MprisMetadata, ASongShowsTheProgramsPictureWhenThereIsOne) {
  const PlaybackSummary playback{.playing = true, .fileName = "/m/tune.xm", .title = u"Tune"};
  const QString art = QStringLiteral("file:///usr/share/icons/hicolor/scalable/apps/loomtune.svg");
  EXPECT_EQ(mprisMetadata(playback, songPath, std::nullopt, art).value(QStringLiteral("mpris:artUrl")).toString(), art);
  EXPECT_FALSE(mprisMetadata(playback, songPath).contains(QStringLiteral("mpris:artUrl")));
  EXPECT_FALSE(mprisMetadata(PlaybackSummary{}, songPath, std::nullopt, art).contains(QStringLiteral("mpris:artUrl")))
      << "no song, no picture";
}

// The icon is looked for where the program is installed, then in the
// desktop's data folders, which the test points at folders of its own.
class InstalledIcon : public ::testing::Test {
 protected:
  InstalledIcon() : dataHome_(qgetenv("XDG_DATA_HOME")), dataDirs_(qgetenv("XDG_DATA_DIRS")) {
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(folder.hostPath("home data")));
    qputenv("XDG_DATA_DIRS", QByteArray::fromStdString(folder.hostPath("desktop data")));
    std::filesystem::create_directories(folder.path() / "prefix one" / "bin");
  }
  ~InstalledIcon() override {
    qputenv("XDG_DATA_HOME", dataHome_);
    qputenv("XDG_DATA_DIRS", dataDirs_);
  }

  // A picture of the theme under a data folder; its file URL.
  QString put(const std::string& dataFolder, const std::string& picture) {
    const std::filesystem::path file = folder.path() / dataFolder / "icons/hicolor" / picture;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "picture";
    return QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded);
  }
  QString found() { return desktop::installedIconUrl(QString::fromStdString(folder.hostPath("prefix one/bin"))); }

  TemporaryFolder folder;

 private:
  QByteArray dataHome_;
  QByteArray dataDirs_;
};

TEST_F(InstalledIcon, TheInstallationsOwnScalableDrawingComesFirst) {
  EXPECT_EQ(found(), QString()) << "nothing installed";
  const QString desktops = put("desktop data", "48x48/apps/loomtune.png");
  EXPECT_EQ(found(), desktops);
  put("prefix one/share", "48x48/apps/loomtune.png");
  const QString largest = put("prefix one/share", "256x256/apps/loomtune.png");
  EXPECT_EQ(found(), largest);
  const QString scalable = put("prefix one/share", "scalable/apps/loomtune.svg");
  EXPECT_EQ(found(), scalable);
  EXPECT_TRUE(scalable.startsWith(QStringLiteral("file:///"))) << scalable.toStdString();
  EXPECT_TRUE(scalable.contains(QStringLiteral("prefix%20one"))) << scalable.toStdString();
}

TEST_F(InstalledIcon, TheDesktopsScalableDrawingComesBeforeAnyPicture) {
  put("prefix one/share", "128x128/apps/loomtune.png");
  const QString scalable = put("home data", "scalable/apps/loomtune.svg");
  EXPECT_EQ(found(), scalable);
}

}  // namespace
