#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QStringList>
#include <map>

// One window in a session: the first Loomtune owns a name on the session bus,
// and a later start hands its files to it there.
namespace desktop {

class HandOverQueue;

inline constexpr char oneWindowService[] = "org.loomtune.Loomtune";
inline constexpr char oneWindowPath[] = "/org/loomtune/Loomtune";
inline constexpr char oneWindowInterface[] = "org.loomtune.Loomtune";

// How long a later start waits for the running one to take its files; a
// running Loomtune that hangs must not hang the new start with it.
inline constexpr int handOverTimeoutMs = 5000;

// Files come in over the bus by absolute names only: a relative one would be
// taken from the running player's working folder, not the caller's.
bool isAbsoluteFileName(const QString& name);
QString notAbsoluteMessage(const QString& name);  // the error a call naming such a file gets

// The running player's interface. A later start hands its files over in two
// steps: it offers them and, once the offer is answered within its time,
// takes the offer. A start that gave up waiting opens a window of its own and
// never takes its offer, so a window that answers late does not open the
// same files again.
class FileReceiver : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.loomtune.Loomtune")

 public:
  FileReceiver(const QDBusConnection& bus, HandOverQueue& handOvers);
  ~FileReceiver() override;

  // Serves the interface and takes the name; false when another process has it.
  bool claim();

 public slots:
  // Appends the files, which must be absolute paths, as the command line does;
  // the first of them plays only when nothing plays.
  Q_SCRIPTABLE void OpenFiles(const QStringList& files);
  // Keeps the files (absolute paths) for the caller and answers the number
  // under which it may take them; an offer of a caller that leaves the bus
  // without taking it is dropped.
  Q_SCRIPTABLE uint OfferFiles(const QStringList& files);
  // Opens the files of the caller's offer as OpenFiles does.
  Q_SCRIPTABLE void TakeOffer(uint offer);

 private:
  struct Offer {
    QString caller;  // the unique bus name of the start that made it
    QStringList files;
  };

  bool refuseRelativeNames(const QStringList& files);
  void dropOffersOf(const QString& caller);

  QDBusConnection bus_;
  HandOverQueue& handOvers_;
  QDBusServiceWatcher callers_;
  std::map<uint, Offer> offers_;
  uint lastOffer_ = 0;
  bool claimed_ = false;
};

// Hands the files (absolute paths) to the Loomtune that owns the name; true
// when it answered the offer within the time: the files are then its, also
// when taking the offer waits in vain for its answer while the window still runs.
bool handToRunningPlayer(const QDBusConnection& bus, const QStringList& files);

}  // namespace desktop
