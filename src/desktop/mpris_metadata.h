#pragma once

#include <QDBusObjectPath>
#include <QVariantMap>

#include "player/playback_observer.h"

namespace desktop {

// The track id of "no song", as the media player interface names it.
QDBusObjectPath noTrackId();

// The Metadata property for what plays: mpris:trackid, xesam:title and
// xesam:url (the file's URI); only the track id of no song before the first play.
QVariantMap mprisMetadata(const PlaybackSummary& playback, const QDBusObjectPath& trackId);

}  // namespace desktop
