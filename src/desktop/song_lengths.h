#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "desktop/song_length_cache.h"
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
// the file stays the same) by the measuring helper, a process of its own
// (the module library's state is global), one at a time, at low priority.
// Everything here runs on the window thread and waits for nothing: the
// helper's end arrives as a signal. Observers are told of a file once its
// length is known: at once when it comes into the list already measured.
class SongLengths final : public SongTimings, public PlayListEntryObserver {
 public:
  explicit SongLengths(SongLengthsSetup setup);
  ~SongLengths() override;  // a measurement under way is killed
  SongLengths(const SongLengths&) = delete;
  SongLengths& operator=(const SongLengths&) = delete;

  std::optional<SongTiming> timingOf(const std::string& hostFileName) const override;
  void addObserver(SongTimingObserver& observer) override;
  void removeObserver(SongTimingObserver& observer) override;
  void entryAdded(const std::string& hostFileName) override;

  bool measuring() const { return helper_.state() != QProcess::NotRunning; }

 private:
  void measureNext();
  void measured(int exitCode, QProcess::ExitStatus status);
  void helperFailedToStart();
  void tell(const std::string& hostFileName);

  SongLengthsSetup setup_;
  SongLengthCache cache_;
  std::deque<FileStamp> waiting_;
  std::optional<FileStamp> current_;
  std::set<std::string> unmeasurable_;  // files, as they were, that gave no length in this run
  std::vector<SongTimingObserver*> observers_;
  bool helperMissing_ = false;
  bool cacheFailureTold_ = false;
  QObject context_;  // what the queued calls and the helper's signals run in
  QTimer cap_;
  QProcess helper_;
};

}  // namespace desktop
