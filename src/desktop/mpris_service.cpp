#include "desktop/mpris_service.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDialog>
#include <QVariantMap>
#include <algorithm>
#include <cmath>

#include "app/main_app.h"
#include "app/main_dlg.h"
#include "app/strip_cells.h"
#include "desktop/main_window_access.h"
#include "desktop/mpris_adaptors.h"
#include "desktop/mpris_metadata.h"
#include "desktop/mpris_properties.h"

namespace desktop {
namespace {

constexpr char playerInterface[] = "org.mpris.MediaPlayer2.Player";
constexpr int listWatchMs = 250;
constexpr int libraryFullVolume = 128;

QString statusOf(const PlaybackSummary& playback) {
  if (!playback.playing) return QStringLiteral("Stopped");
  return playback.paused ? QStringLiteral("Paused") : QStringLiteral("Playing");
}

void runCell(CMainDlg& window, StripCell cell) { window.RunCellCommand(cellNumber(cell)); }

}  // namespace

MprisService::MprisService(const QDBusConnection& bus, CMainApp& app, HandOverQueue& handOvers)
    : bus_(bus), app_(app), handOvers_(handOvers), artUrl_(installedIconUrl(QCoreApplication::applicationDirPath())) {
  new MprisRootAdaptor(*this);
  player_ = new MprisPlayerAdaptor(*this);
  new MprisPropertiesAdaptor(*this);
  app_.m_mediaControls = this;
  told_ = now();
  connect(&listWatch_, &QTimer::timeout, this, [this] { refresh(); });
  listWatch_.start(listWatchMs);
}

MprisService::~MprisService() {
  app_.m_mediaControls = nullptr;
  if (CMainDlg* open = window(); open && timings_ && open->m_songTimings == timings_) timings_->removeObserver(*this);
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

void MprisService::request(const MprisRequest& asked) {
  if (std::exchange(waiting_, asked)) return;
  QTimer::singleShot(0, this, [this] { carryOutWaiting(); });
}

// While the options dialog holds starts back, what was asked last waits for it to finish.
void MprisService::carryOutWaiting() {
  CMainDlg* open = window();
  if (QDialog* holding = open ? dialogHoldingStarts(*open) : nullptr) {
    connect(
        holding, &QDialog::finished, this, [this] { QTimer::singleShot(0, this, [this] { carryOutWaiting(); }); },
        Qt::SingleShotConnection);
    return;
  }
  const MprisRequest latest = *std::exchange(waiting_, std::nullopt);
  if (open) carryOut(*open, latest);
}

QString MprisService::playbackStatus() const { return statusOf(now().playback); }

QVariantMap MprisService::metadata() const {
  const Shown shown = now();
  return mprisMetadata(shown.playback, trackId(), shown.lengthUs, artUrl_);
}

qlonglong MprisService::positionUs() const {
  const CMainDlg* open = window();
  return open && open->m_playback ? open->m_playback->playedUs() : 0;
}

double MprisService::volume() const {
  const CMainDlg* open = window();
  return open && open->m_playback ? open->m_playback->volume() / double{libraryFullVolume} : 1.0;
}

void MprisService::setVolume(double volume) {
  CMainDlg* open = window();
  if (!open || !open->m_playback || std::isnan(volume)) return;
  const double before = this->volume();
  open->m_playback->setVolume(static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * libraryFullVolume)));
  if (this->volume() != before) sendChanged({{QStringLiteral("Volume"), this->volume()}});
}

CMainDlg* MprisService::window() const {
  CMainDlg* open = app_.m_pMainWnd;
  return open && open->isOpen() ? open : nullptr;
}

MprisService::Shown MprisService::now() const {
  Shown shown;
  const CMainDlg* open = window();
  if (!open || !open->m_playback) return shown;
  shown.playback = open->m_playback->summary();
  const std::optional<SongTiming> timing = open->PlayedSongTiming();
  if (timing) shown.lengthUs = timing->lengthUs;
  shown.canPlay = open->CanRunCell(cellNumber(StripCell::Play)) || shown.playback.playing;
  shown.canGoNext = open->CanRunCell(cellNumber(StripCell::FastForward));
  shown.canGoPrevious = open->CanRunCell(cellNumber(StripCell::Rewind));
  shown.canSeek = shown.playback.playing && timing.has_value();
  return shown;
}

// Play while playing and stop while stopped do nothing; play and play-pause go on from a pause.
void MprisService::carryOut(CMainDlg& window, const MprisRequest& asked) {
  Playback& playback = *window.m_playback;
  const bool playing = playback.playing();
  const bool held = playing && playback.paused();
  switch (asked.kind) {
    case MprisRequest::Kind::Play:
      if (held) {
        playback.resume();
      } else if (!playing) {
        runCell(window, StripCell::Play);
      }
      break;
    case MprisRequest::Kind::PlayPause:
      if (held) {
        playback.resume();
      } else if (playing) {
        playback.pause();
      } else {
        runCell(window, StripCell::Play);
      }
      break;
    case MprisRequest::Kind::Pause:
      playback.pause();
      break;
    case MprisRequest::Kind::Stop:
      if (playing) runCell(window, StripCell::Pause);
      break;
    case MprisRequest::Kind::Next:
      runCell(window, StripCell::FastForward);
      break;
    case MprisRequest::Kind::Previous:
      runCell(window, StripCell::Rewind);
      break;
    case MprisRequest::Kind::Seek:
      seekTo(window, playback.playedUs() + asked.timeUs);
      break;
    case MprisRequest::Kind::SetPosition: {
      // A position for another song than the one playing is stale; one out of the song is ignored.
      const Shown shown = now();
      if (asked.trackId != trackId().path() || !shown.lengthUs || asked.timeUs < 0 || asked.timeUs > *shown.lengthUs)
        break;
      window.SeekToTime(asked.timeUs);
      break;
    }
  }
  refresh();
}

// Before the song's start is its start; past its end is the next song.
void MprisService::seekTo(CMainDlg& window, qlonglong timeUs) {
  const Shown shown = now();
  if (!shown.canSeek) return;
  if (timeUs >= *shown.lengthUs) {
    runCell(window, StripCell::FastForward);
    return;
  }
  window.SeekToTime(std::max<qlonglong>(0, timeUs));
}

void MprisService::seeked(std::int64_t positionUs) { emit player_->Seeked(positionUs); }

void MprisService::followTimings() {
  CMainDlg* open = window();
  if (timings_ || !open || !open->m_songTimings) return;
  timings_ = open->m_songTimings;
  timings_->addObserver(*this);
}

// Only what changed is sent; playback may tell of no change at all.
void MprisService::refresh() {
  followTimings();
  const Shown shown = now();
  QVariantMap changed;
  if (shown.playback.fileName != told_.playback.fileName) ++songNumber_;
  if (shown.playback.fileName != told_.playback.fileName || shown.playback.title != told_.playback.title ||
      shown.lengthUs != told_.lengthUs) {
    changed.insert(QStringLiteral("Metadata"), mprisMetadata(shown.playback, trackId(), shown.lengthUs, artUrl_));
  }
  if (statusOf(shown.playback) != statusOf(told_.playback)) {
    changed.insert(QStringLiteral("PlaybackStatus"), statusOf(shown.playback));
  }
  const auto tell = [&changed](const char* name, bool value, bool before) {
    if (value != before) changed.insert(QString::fromLatin1(name), value);
  };
  tell("CanPlay", shown.canPlay, told_.canPlay);
  tell("CanGoNext", shown.canGoNext, told_.canGoNext);
  tell("CanGoPrevious", shown.canGoPrevious, told_.canGoPrevious);
  tell("CanSeek", shown.canSeek, told_.canSeek);
  told_ = shown;
  sendChanged(changed);
}

void MprisService::sendChanged(const QVariantMap& changed) {
  if (changed.isEmpty() || serviceName_.isEmpty()) return;
  QDBusMessage signal =
      QDBusMessage::createSignal(QString::fromLatin1(mprisPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                                 QStringLiteral("PropertiesChanged"));
  signal << QString::fromLatin1(playerInterface) << changed << QStringList();
  bus_.send(signal);
}

}  // namespace desktop
