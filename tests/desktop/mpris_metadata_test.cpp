// The Metadata that the desktop's media controls show for what plays.
#include "desktop/mpris_metadata.h"

#include <gtest/gtest.h>

#include <QDBusObjectPath>
#include <QDir>
#include <string>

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

}  // namespace
