#include "desktop/mpris_service.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QVariantMap>

#include "app/main_app.h"
#include "app/main_dlg.h"
#include "desktop/mpris_adaptors.h"
#include "desktop/mpris_metadata.h"

namespace desktop {
namespace {

constexpr char playerInterface[] = "org.mpris.MediaPlayer2.Player";

PlaybackSummary summaryOf(const CMainApp& app) {
  const CMainDlg* window = app.m_pMainWnd;
  return window && window->m_playback ? window->m_playback->summary() : PlaybackSummary{};
}

}  // namespace

MprisService::MprisService(const QDBusConnection& bus, CMainApp& app, HandOverQueue& handOvers)
    : bus_(bus), app_(app), handOvers_(handOvers), playback_(summaryOf(app)) {
  new MprisRootAdaptor(*this);
  new MprisPlayerAdaptor(*this);
  app_.m_mediaControls = this;
}

MprisService::~MprisService() {
  app_.m_mediaControls = nullptr;
  if (serviceName_.isEmpty()) return;
  bus_.unregisterService(serviceName_);
  bus_.unregisterObject(QString::fromLatin1(mprisPath));
}

void MprisService::publish() {
  if (!bus_.registerObject(QString::fromLatin1(mprisPath), this, QDBusConnection::ExportAdaptors)) return;
  const QString playerName = QString::fromLatin1(mprisService);
  const QString instanceName =
      playerName + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid());
  for (const QString& name : {playerName, instanceName}) {
    if (bus_.registerService(name)) {
      serviceName_ = name;
      return;
    }
  }
  bus_.unregisterObject(QString::fromLatin1(mprisPath));
}

QDBusObjectPath MprisService::trackId() const {
  return QDBusObjectPath(QStringLiteral("/org/loomtune/Loomtune/Song/%1").arg(songNumber_));
}

void MprisService::refuseCall(const QString& why) const { sendErrorReply(QDBusError::InvalidArgs, why); }

// Only what changed is sent; playback may tell of no change at all.
void MprisService::playbackChanged() {
  const PlaybackSummary now = summaryOf(app_);
  QVariantMap changed;
  if (now.fileName != playback_.fileName) ++songNumber_;
  if (now.fileName != playback_.fileName || now.title != playback_.title) {
    changed.insert(QStringLiteral("Metadata"), mprisMetadata(now, trackId()));
  }
  if (now.playing != playback_.playing) {
    changed.insert(QStringLiteral("PlaybackStatus"),
                   now.playing ? QStringLiteral("Playing") : QStringLiteral("Stopped"));
  }
  playback_ = now;
  if (changed.isEmpty() || serviceName_.isEmpty()) return;
  QDBusMessage signal =
      QDBusMessage::createSignal(QString::fromLatin1(mprisPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                                 QStringLiteral("PropertiesChanged"));
  signal << QString::fromLatin1(playerInterface) << changed << QStringList();
  bus_.send(signal);
}

}  // namespace desktop
