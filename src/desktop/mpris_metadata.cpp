#include "desktop/mpris_metadata.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

#include "platform/qt/qt_text.h"

namespace desktop {

QDBusObjectPath noTrackId() { return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")); }

QVariantMap mprisMetadata(const PlaybackSummary& playback, const QDBusObjectPath& trackId,
                          std::optional<std::int64_t> lengthUs, const QString& artUrl) {
  if (playback.fileName.empty()) return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(noTrackId())}};
  // A play list may name files relative to the working directory.
  const QString path = QFileInfo(QString::fromStdString(playback.fileName)).absoluteFilePath();
  const QUrl url = QUrl::fromLocalFile(path);
  QVariantMap metadata{
      {QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId)},
      {QStringLiteral("xesam:title"), platform::toQString(playback.title)},
      {QStringLiteral("xesam:url"), url.toString(QUrl::FullyEncoded)},
  };
  // The interface's type for it is a 64-bit signed integer.
  if (lengthUs) metadata.insert(QStringLiteral("mpris:length"), QVariant::fromValue(qlonglong{*lengthUs}));
  if (!artUrl.isEmpty()) metadata.insert(QStringLiteral("mpris:artUrl"), artUrl);
  return metadata;
}

QString installedIconUrl(const QString& programFolder) {
  QStringList pictures{QStringLiteral("icons/hicolor/scalable/apps/loomtune.svg")};
  for (int size : {256, 128, 64, 48, 32, 16})
    pictures << QStringLiteral("icons/hicolor/%1x%1/apps/loomtune.png").arg(size);
  const QString ownData = QDir(programFolder).absoluteFilePath(QStringLiteral("../share"));
  for (const QString& picture : pictures) {
    const QFileInfo own(QDir(ownData), picture);
    const QString found = own.exists() ? QDir::cleanPath(own.absoluteFilePath())
                                       : QStandardPaths::locate(QStandardPaths::GenericDataLocation, picture);
    if (!found.isEmpty()) return QUrl::fromLocalFile(found).toString(QUrl::FullyEncoded);
  }
  return {};
}

}  // namespace desktop
