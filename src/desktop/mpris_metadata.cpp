#include "desktop/mpris_metadata.h"

#include <QFileInfo>
#include <QUrl>

#include "platform/qt/qt_text.h"

namespace desktop {

QDBusObjectPath noTrackId() { return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")); }

QVariantMap mprisMetadata(const PlaybackSummary& playback, const QDBusObjectPath& trackId,
                          std::optional<std::int64_t> lengthUs) {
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
  return metadata;
}

}  // namespace desktop
