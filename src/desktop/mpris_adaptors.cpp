#include "desktop/mpris_adaptors.h"

#include <QUrl>

#include "app/main_dlg.h"
#include "app/strip_cells.h"
#include "desktop/hand_over_queue.h"
#include "desktop/main_window_access.h"
#include "desktop/mpris_service.h"
#include "desktop/one_window.h"

namespace desktop {
namespace {

void ask(MprisService& service, MprisRequest::Kind kind, qlonglong timeUs = 0, const QString& trackId = {}) {
  service.request({.kind = kind, .timeUs = timeUs, .trackId = trackId});
}

}  // namespace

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

QString MprisPlayerAdaptor::playbackStatus() const { return service_.playbackStatus(); }
QVariantMap MprisPlayerAdaptor::metadata() const { return service_.metadata(); }
double MprisPlayerAdaptor::volume() const { return service_.volume(); }
void MprisPlayerAdaptor::setVolume(double volume) { service_.setVolume(volume); }
qlonglong MprisPlayerAdaptor::position() const { return service_.positionUs(); }
bool MprisPlayerAdaptor::canGoNext() const { return service_.canGoNext(); }
bool MprisPlayerAdaptor::canGoPrevious() const { return service_.canGoPrevious(); }
bool MprisPlayerAdaptor::canPlay() const { return service_.canPlay(); }
bool MprisPlayerAdaptor::canSeek() const { return service_.canSeek(); }

void MprisPlayerAdaptor::Play() { ask(service_, MprisRequest::Kind::Play); }
void MprisPlayerAdaptor::PlayPause() { ask(service_, MprisRequest::Kind::PlayPause); }
void MprisPlayerAdaptor::Pause() { ask(service_, MprisRequest::Kind::Pause); }
void MprisPlayerAdaptor::Stop() { ask(service_, MprisRequest::Kind::Stop); }
void MprisPlayerAdaptor::Next() { ask(service_, MprisRequest::Kind::Next); }
void MprisPlayerAdaptor::Previous() { ask(service_, MprisRequest::Kind::Previous); }
void MprisPlayerAdaptor::Seek(qlonglong offset) { ask(service_, MprisRequest::Kind::Seek, offset); }
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& trackId, qlonglong position) {
  ask(service_, MprisRequest::Kind::SetPosition, position, trackId.path());
}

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

}  // namespace desktop
