#pragma once

#include <QDBusObjectPath>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <optional>

#include "player/playback_observer.h"

namespace desktop {

// The track id of "no song", as the media player interface names it.
QDBusObjectPath noTrackId();

// The Metadata property for what plays: mpris:trackid, xesam:title,
// xesam:url (the file's URI), mpris:length in microseconds once known and
// mpris:artUrl when there is a picture; only the track id of no song before
// the first play.
QVariantMap mprisMetadata(const PlaybackSummary& playback, const QDBusObjectPath& trackId,
                          std::optional<std::int64_t> lengthUs = std::nullopt, const QString& artUrl = {});

// The file URL of the program's installed icon, for the desktop's media
// widgets: the scalable drawing where there is one, else the largest
// picture. Looked for in the data folder of the installation the program in
// programFolder belongs to, then in the desktop's data folders; empty when
// none is installed.
QString installedIconUrl(const QString& programFolder);

}  // namespace desktop
