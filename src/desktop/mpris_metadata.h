#pragma once

#include <QDBusObjectPath>
#include <QVariantMap>
#include <cstdint>
#include <optional>

#include "player/playback_observer.h"

namespace desktop {

// The track id of "no song", as the media player interface names it.
QDBusObjectPath noTrackId();

// The Metadata property for what plays: mpris:trackid, xesam:title,
// xesam:url (the file's URI) and mpris:length in microseconds once known;
// only the track id of no song before the first play.
QVariantMap mprisMetadata(const PlaybackSummary& playback, const QDBusObjectPath& trackId,
                          std::optional<std::int64_t> lengthUs = std::nullopt);

}  // namespace desktop
