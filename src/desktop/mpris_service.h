#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>

#include "player/playback_observer.h"

class CMainApp;

// The desktop's media keys and media controls reach the player through the
// media player interface (MPRIS) on the session bus.
namespace desktop {

class HandOverQueue;

inline constexpr char mprisPath[] = "/org/mpris/MediaPlayer2";
inline constexpr char mprisService[] = "org.mpris.MediaPlayer2.loomtune";

// The object at /org/mpris/MediaPlayer2 with both interfaces, which follows
// playback and tells the bus when the song or its status changes.
class MprisService : public QObject, protected QDBusContext, private PlaybackObserver {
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
  const PlaybackSummary& playback() const { return playback_; }
  QDBusObjectPath trackId() const;
  // Answers the call being served, which an adaptor of this object serves, with an invalid-arguments error.
  void refuseCall(const QString& why) const;

 private:
  void songStarted(const SongShown&) override { playbackChanged(); }
  void songEnded() override { playbackChanged(); }
  void stopped() override { playbackChanged(); }
  void playbackChanged();

  QDBusConnection bus_;
  CMainApp& app_;
  HandOverQueue& handOvers_;
  QString serviceName_;
  PlaybackSummary playback_;
  int songNumber_ = 0;  // counts the songs played, for their track ids
};

}  // namespace desktop
