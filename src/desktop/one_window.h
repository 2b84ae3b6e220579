#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>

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

// The running player's interface.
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

 private:
  QDBusConnection bus_;
  HandOverQueue& handOvers_;
  bool claimed_ = false;
};

// Hands the files (absolute paths) to the Loomtune that owns the name; true
// when it took them within the time.
bool handToRunningPlayer(const QDBusConnection& bus, const QStringList& files);

}  // namespace desktop
