#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <cstdint>
#include <optional>

#include "player/playback_observer.h"
#include "player/song_timing.h"

class CMainApp;
class CMainDlg;

// The desktop's media keys and media controls reach the player through the
// media player interface (MPRIS) on the session bus.
namespace desktop {

class HandOverQueue;
class MprisPlayerAdaptor;

inline constexpr char mprisPath[] = "/org/mpris/MediaPlayer2";
inline constexpr char mprisService[] = "org.mpris.MediaPlayer2.loomtune";

// What the media controls ask of the transport, carried out on the window thread.
struct MprisRequest {
  enum class Kind { Play, Pause, PlayPause, Stop, Next, Previous, Seek, SetPosition };
  Kind kind = Kind::Play;
  qlonglong timeUs = 0;  // Seek: the offset; SetPosition: the position
  QString trackId;       // SetPosition: the song it is meant for
};

// The object at /org/mpris/MediaPlayer2 with both interfaces, which follows
// playback, the list and the songs' timings, and tells the bus what changed.
class MprisService : public QObject, protected QDBusContext, private PlaybackObserver, private SongTimingObserver {
  Q_OBJECT

 public:
  MprisService(const QDBusConnection& bus, CMainApp& app, HandOverQueue& handOvers);
  ~MprisService() override;

  // Serves the object and takes the player's name; a second window takes a
  // name of its own beside it, as the interface asks of a second instance.
  // Without either, the desktop's media controls do not see this window.
  void publish();

  CMainApp& app() const { return app_; }
  HandOverQueue& handOvers() const { return handOvers_; }
  QDBusObjectPath trackId() const;
  // Answers the call being served, which an adaptor of this object serves, with an invalid-arguments error.
  void refuseCall(const QString& why) const;

  // Requests that come while one waits or is carried out take its place: a
  // held media key or a script's burst ends in the last one asked, and the
  // window never falls behind. While the options dialog is open, the request
  // waits until it closes.
  void request(const MprisRequest& request);

  // What the player's properties say now.
  QString playbackStatus() const;
  QVariantMap metadata() const;
  qlonglong positionUs() const;
  double volume() const;
  void setVolume(double volume);
  bool canPlay() const { return now().canPlay; }
  bool canGoNext() const { return now().canGoNext; }
  bool canGoPrevious() const { return now().canGoPrevious; }
  bool canSeek() const { return now().canSeek; }

 private:
  struct Shown {
    PlaybackSummary playback;
    std::optional<std::int64_t> lengthUs;
    bool canPlay = false;
    bool canGoNext = false;
    bool canGoPrevious = false;
    bool canSeek = false;
  };

  CMainDlg* window() const;  // the main window while it is open
  Shown now() const;
  void carryOutWaiting();
  void carryOut(CMainDlg& window, const MprisRequest& request);
  void seekTo(CMainDlg& window, qlonglong timeUs);
  void followTimings();
  void refresh();  // tells the bus what changed since it was last told
  void sendChanged(const QVariantMap& changed);

  void songStarted(const SongShown&) override { refresh(); }
  void songEnded() override { refresh(); }
  void stopped() override { refresh(); }
  void pauseChanged(bool) override { refresh(); }
  void seeked(std::int64_t positionUs) override;
  void timingKnown(const std::string&) override { refresh(); }

  QDBusConnection bus_;
  CMainApp& app_;
  HandOverQueue& handOvers_;
  QString artUrl_;  // the installed icon, shown by the desktop's media widgets
  MprisPlayerAdaptor* player_;
  QString serviceName_;
  Shown told_;
  int songNumber_ = 0;  // counts the songs played, for their track ids
  std::optional<MprisRequest> waiting_;
  SongTimings* timings_ = nullptr;  // followed once the window has them
  // The list is edited and selected in many ways, none of which tells: it is looked at this often.
  QTimer listWatch_;
};

}  // namespace desktop
