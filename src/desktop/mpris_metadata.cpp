#include "desktop/mpris_metadata.h"

#include <QFileInfo>
#include <QUrl>

#include "platform/qt/qt_text.h"

namespace desktop {

QDBusObjectPath noTrackId() { return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")); }

QVariantMap mprisMetadata(const PlaybackSummary& playback, const QDBusObjectPath& trackId) {
  if (playback.fileName.empty()) return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(noTrackId())}};
  // A play list may name files relative to the working directory.
  const QString path = QFileInfo(QString::fromStdString(playback.fileName)).absoluteFilePath();
  const QUrl url = QUrl::fromLocalFile(path);
  return {
      {QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId)},
      {QStringLiteral("xesam:title"), platform::toQString(playback.title)},
      {QStringLiteral("xesam:url"), url.toString(QUrl::FullyEncoded)},
  };
}

}  // namespace desktop
