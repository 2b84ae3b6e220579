#include "desktop/mpris_adaptors.h"

#include <QUrl>

#include "app/main_dlg.h"
#include "app/strip_cells.h"
#include "desktop/hand_over_queue.h"
#include "desktop/main_window_access.h"
#include "desktop/mpris_metadata.h"
#include "desktop/mpris_service.h"
#include "desktop/one_window.h"

namespace desktop {

MprisRootAdaptor::MprisRootAdaptor(MprisService& service) : QDBusAbstractAdaptor(&service), service_(service) {}

// The types the desktop entry claims, which the build hands in, separated by commas.
QStringList MprisRootAdaptor::supportedMimeTypes() const {
  return QString::fromLatin1(LOOMTUNE_MIME_TYPES).split(u',', Qt::SkipEmptyParts);
}

void MprisRootAdaptor::Raise() { runOnMainWindow(service_.app(), raiseMainWindow); }

void MprisRootAdaptor::Quit() {
  runOnMainWindow(service_.app(), [](CMainDlg& window) {
    cancelDialogsOver(window);
    window.RunCellCommand(cellNumber(StripCell::Stop));
  });
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService& service) : QDBusAbstractAdaptor(&service), service_(service) {}

QString MprisPlayerAdaptor::playbackStatus() const {
  return service_.playback().playing ? QStringLiteral("Playing") : QStringLiteral("Stopped");
}

QVariantMap MprisPlayerAdaptor::metadata() const { return mprisMetadata(service_.playback(), service_.trackId()); }

void MprisPlayerAdaptor::Play() { runCell(StripCell::Play); }
void MprisPlayerAdaptor::PlayPause() { runCell(StripCell::Play); }
void MprisPlayerAdaptor::Pause() { runCell(StripCell::Pause); }
void MprisPlayerAdaptor::Stop() { runCell(StripCell::Pause); }
void MprisPlayerAdaptor::Next() { runCell(StripCell::FastForward); }
void MprisPlayerAdaptor::Previous() { runCell(StripCell::Rewind); }
void MprisPlayerAdaptor::Seek(qlonglong) {}
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath&, qlonglong) {}

// Other schemes are not supported, and the interface has the call do nothing
// then. A file URI names a file of this computer by its absolute path, with no
// host or "localhost" (RFC 8089); Qt would take another host's name, or a
// relative path, as a file name here.
void MprisPlayerAdaptor::OpenUri(const QString& uri) {
  const QUrl url(uri);
  if (url.scheme() != QStringLiteral("file")) return;
  if (!url.host().isEmpty() && url.host().compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0) {
    service_.refuseCall(QStringLiteral("Not a file of this computer: %1").arg(uri));
    return;
  }
  const QString path = url.path(QUrl::FullyDecoded);
  if (!isAbsoluteFileName(path)) {
    service_.refuseCall(notAbsoluteMessage(uri));
    return;
  }
  service_.handOvers().open({path});
}

void MprisPlayerAdaptor::runCell(StripCell cell) {
  runOnMainWindow(service_.app(), [cell](CMainDlg& window) { window.RunCellCommand(cellNumber(cell)); });
}

}  // namespace desktop
