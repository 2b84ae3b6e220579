#include "desktop/mpris_adaptors.h"

#include <QUrl>

#include "app/main_dlg.h"
#include "desktop/main_window_access.h"
#include "desktop/mpris_metadata.h"
#include "desktop/mpris_service.h"

namespace desktop {
namespace {

// The transport strip's cells that the media controls run.
constexpr int playCell = 0;
constexpr int pauseCell = 1;
constexpr int rewindCell = 2;
constexpr int fastForwardCell = 3;
constexpr int stopCell = 5;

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
    window.RunCellCommand(stopCell);
  });
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService& service) : QDBusAbstractAdaptor(&service), service_(service) {}

QString MprisPlayerAdaptor::playbackStatus() const {
  return service_.playback().playing ? QStringLiteral("Playing") : QStringLiteral("Stopped");
}

QVariantMap MprisPlayerAdaptor::metadata() const { return mprisMetadata(service_.playback(), service_.trackId()); }

void MprisPlayerAdaptor::Play() { runCell(playCell); }
void MprisPlayerAdaptor::PlayPause() { runCell(playCell); }
void MprisPlayerAdaptor::Pause() { runCell(pauseCell); }
void MprisPlayerAdaptor::Stop() { runCell(pauseCell); }
void MprisPlayerAdaptor::Next() { runCell(fastForwardCell); }
void MprisPlayerAdaptor::Previous() { runCell(rewindCell); }
void MprisPlayerAdaptor::Seek(qlonglong) {}
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath&, qlonglong) {}

// Other schemes are not supported, and the interface has the call do nothing then.
void MprisPlayerAdaptor::OpenUri(const QString& uri) {
  const QUrl url(uri);
  if (!url.isLocalFile()) return;
  openOnMainWindow(service_.app(), {url.toLocalFile()});
}

void MprisPlayerAdaptor::runCell(int cell) {
  runOnMainWindow(service_.app(), [cell](CMainDlg& window) { window.RunCellCommand(cell); });
}

}  // namespace desktop
