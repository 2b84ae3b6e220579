#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

#include "app/strip_cells.h"

namespace desktop {

class MprisService;

// org.mpris.MediaPlayer2: the program itself.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ canQuit)
  Q_PROPERTY(bool CanRaise READ canRaise)
  Q_PROPERTY(bool HasTrackList READ hasTrackList)
  Q_PROPERTY(QString Identity READ identity)
  Q_PROPERTY(QString DesktopEntry READ desktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
  Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)

 public:
  explicit MprisRootAdaptor(MprisService& service);

  bool canQuit() const { return true; }
  bool canRaise() const { return true; }
  bool hasTrackList() const { return false; }
  QString identity() const { return QStringLiteral("Loomtune"); }
  QString desktopEntry() const { return QStringLiteral("org.loomtune.Loomtune"); }
  QStringList supportedUriSchemes() const { return {QStringLiteral("file")}; }
  QStringList supportedMimeTypes() const;

 public slots:
  void Raise();
  void Quit();  // as the stop cell: closes what is open over the window first

 private:
  MprisService& service_;
};

// org.mpris.MediaPlayer2.Player: the transport strip. Pause is stop and
// rewind here, so nothing can pause, and play always plays from the start.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
  Q_PROPERTY(QVariantMap Metadata READ metadata)
  Q_PROPERTY(double Rate READ rate)
  Q_PROPERTY(double MinimumRate READ rate)
  Q_PROPERTY(double MaximumRate READ rate)
  Q_PROPERTY(double Volume READ volume)
  Q_PROPERTY(qlonglong Position READ position)
  Q_PROPERTY(bool CanGoNext READ canGoNext)
  Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
  Q_PROPERTY(bool CanPlay READ canPlay)
  Q_PROPERTY(bool CanPause READ canPause)
  Q_PROPERTY(bool CanSeek READ canSeek)
  Q_PROPERTY(bool CanControl READ canControl)

 public:
  explicit MprisPlayerAdaptor(MprisService& service);

  QString playbackStatus() const;  // "Playing" while a song plays, "Stopped" otherwise
  QVariantMap metadata() const;
  double rate() const { return 1.0; }
  double volume() const { return 1.0; }
  qlonglong position() const { return 0; }  // the player knows song positions, not times
  bool canGoNext() const { return true; }
  bool canGoPrevious() const { return true; }
  bool canPlay() const { return true; }
  bool canPause() const { return false; }
  bool canSeek() const { return false; }
  bool canControl() const { return true; }

 public slots:
  void Play();
  void PlayPause();
  void Pause();
  void Stop();
  void Next();
  void Previous();
  // Nothing can seek: the interface has these do nothing.
  void Seek(qlonglong offset);
  void SetPosition(const QDBusObjectPath& trackId, qlonglong position);
  // A local file's URI: appended, and played when nothing plays. A relative
  // path or another computer's file is refused with an error.
  void OpenUri(const QString& uri);

 private:
  void runCell(StripCell cell);  // as a press and release on the transport strip's cell

  MprisService& service_;
};

}  // namespace desktop
