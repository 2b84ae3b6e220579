#include "desktop/song_lengths.h"

#include <algorithm>
#include <cstdio>

#include "player/song_timing_report.h"

namespace desktop {
namespace {

// The key of a file as it was: measured again once it changes.
std::string keyOf(const FileStamp& file) {
  return file.path + '\0' + std::to_string(file.size) + '\0' + std::to_string(file.modifiedNs);
}

}  // namespace

SongLengths::SongLengths(SongLengthsSetup setup) : setup_(std::move(setup)), cache_(setup_.cacheFile) {
  cap_.setSingleShot(true);
  QObject::connect(&cap_, &QTimer::timeout, &context_, [this] { helper_.kill(); });
  helper_.setProgram(setup_.helper);
  helper_.setStandardInputFile(QProcess::nullDevice());
  helper_.setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(&helper_, &QProcess::finished, &context_,
                   [this](int exitCode, QProcess::ExitStatus status) { measured(exitCode, status); });
  QObject::connect(&helper_, &QProcess::errorOccurred, &context_, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) helperFailedToStart();
  });
}

SongLengths::~SongLengths() {
  QObject::disconnect(&helper_, nullptr, &context_, nullptr);
  if (helper_.state() != QProcess::NotRunning) {
    helper_.kill();
    helper_.waitForFinished(-1);
  }
}

std::optional<SongTiming> SongLengths::timingOf(const std::string& hostFileName) const {
  const std::optional<FileStamp> file = stampOf(hostFileName);
  return file ? cache_.find(*file) : std::nullopt;
}

void SongLengths::addObserver(SongTimingObserver& observer) { observers_.push_back(&observer); }

void SongLengths::removeObserver(SongTimingObserver& observer) { std::erase(observers_, &observer); }

void SongLengths::entryAdded(const std::string& hostFileName) {
  const std::optional<FileStamp> file = stampOf(hostFileName);
  if (!file || helperMissing_ || unmeasurable_.count(keyOf(*file)) != 0) return;
  if (cache_.find(*file)) {
    tell(hostFileName);
    return;
  }
  if (current_ == file || std::find(waiting_.begin(), waiting_.end(), *file) != waiting_.end()) return;
  waiting_.push_back(*file);
  // From the event loop, so that a list filled at once starts one helper, after the list is in.
  if (!measuring() && !current_) QTimer::singleShot(0, &context_, [this] { measureNext(); });
}

void SongLengths::measureNext() {
  if (measuring() || current_ || waiting_.empty()) return;
  current_ = waiting_.front();
  waiting_.pop_front();
  // The name goes to the helper as one argument of its own: no shell reads it.
  helper_.setArguments({QString::fromStdString(current_->path)});
  helper_.start(QIODevice::ReadOnly);
  cap_.start(setup_.capMs);
}

void SongLengths::measured(int exitCode, QProcess::ExitStatus status) {
  cap_.stop();
  const FileStamp file = *std::exchange(current_, std::nullopt);
  const std::string report = helper_.readAllStandardOutput().toStdString();
  const std::optional<SongTiming> timing =
      status == QProcess::NormalExit && exitCode == 0 ? readSongTimingReport(report) : std::nullopt;
  if (timing) {
    cache_.store(file, *timing);
    if (!cache_.save() && !std::exchange(cacheFailureTold_, true)) {
      std::fprintf(stderr, "loomtune: cannot write the song lengths to %s\n", qPrintable(setup_.cacheFile));
    }
    tell(file.path);
  } else {
    unmeasurable_.insert(keyOf(file));
  }
  QTimer::singleShot(0, &context_, [this] { measureNext(); });
}

void SongLengths::helperFailedToStart() {
  cap_.stop();
  current_.reset();
  waiting_.clear();
  helperMissing_ = true;
  std::fprintf(stderr, "loomtune: song lengths cannot be measured: %s does not start\n", qPrintable(setup_.helper));
}

void SongLengths::tell(const std::string& hostFileName) {
  for (SongTimingObserver* observer : std::vector<SongTimingObserver*>(observers_)) observer->timingKnown(hostFileName);
}

}  // namespace desktop
