#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "desktop/song_length_cache.h"
#include "player/module_clearance.h"
#include "player/song_timing.h"
#include "playlist/play_list_entry_observer.h"

namespace desktop {

struct SongLengthsSetup {
  QString helper;      // the measuring helper's executable
  QString cacheFile;   // where what was measured is kept between runs
  int capMs = 60'000;  // a measurement still running after this long is killed, and gives no length
};

// The play list's songs measured in the background: each entry that comes
// into the list is measured once (later runs find it in the cache, as long as
// the file stays the same) by the measuring helper, a confined process of its
// own (the module library's state is global, and a crafted file harms only
// the helper), one at a time, at low priority. The file is opened here,
// read-only, and the helper gets the descriptor. What the helper read
// cleanly is what may be played (ModuleClearance); a file it died on is
// never played in this run.
// Everything here runs on the window thread and waits for nothing: the
// helper's end arrives as a signal. Observers are told of a file once its
// length is known: at once when it comes into the list already measured.
class SongLengths final : public SongTimings, public ModuleClearance, public PlayListEntryObserver {
 public:
  explicit SongLengths(SongLengthsSetup setup);
  ~SongLengths() override;  // a measurement under way is killed
  SongLengths(const SongLengths&) = delete;
  SongLengths& operator=(const SongLengths&) = delete;

  std::optional<SongTiming> timingOf(const std::string& hostFileName) const override;
  void addObserver(SongTimingObserver& observer) override;
  void removeObserver(SongTimingObserver& observer) override;
  void entryAdded(const std::string& hostFileName) override;

  Readiness readyToPlay(const std::string& hostFileName) override;
  bool cleared(const std::string& hostFileName, const std::string& digest) override;
  void addObserver(ClearanceObserver& observer) override;
  void removeObserver(ClearanceObserver& observer) override;

  bool measuring() const { return helper_.state() != QProcess::NotRunning; }
  // The helper's process once its program runs (and so ends with the window),
  // 0 otherwise; newer Qt knows the process between fork and exec already.
  qint64 helperProcessId() const { return helper_.state() == QProcess::Running ? helper_.processId() : 0; }

 private:
  enum class Ending { Own, Cap, Preempted };

  void measureNext();
  void startHelper(int descriptor);
  void measured(int exitCode, QProcess::ExitStatus status);
  void decide(const FileStamp& file, int exitCode, QProcess::ExitStatus status, Ending ending);
  void helperFailedToStart();
  void tell(const std::string& hostFileName);
  void tellDecided(const std::string& hostFileName);
  std::optional<std::string> clearedDigest(const FileStamp& file) const;
  void measureFirst(const FileStamp& file);

  SongLengthsSetup setup_;
  SongLengthCache cache_;
  std::deque<FileStamp> waiting_;
  std::optional<FileStamp> current_;
  Ending ending_ = Ending::Own;
  std::set<std::string> unmeasurable_;               // files, as they were, that gave no length in this run
  std::map<std::string, std::string> clearedByRun_;  // files, as they were, read cleanly in this run: their digests
  std::set<std::string> brokeReader_;                // host file names: never played in this run
  std::vector<SongTimingObserver*> observers_;
  std::vector<ClearanceObserver*> clearanceObservers_;
  bool helperMissing_ = false;
  bool cacheFailureTold_ = false;
  QObject context_;  // what the queued calls and the helper's signals run in
  QTimer cap_;
  QProcess helper_;
};

}  // namespace desktop
