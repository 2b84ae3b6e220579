#include "desktop/song_lengths.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcessEnvironment>
#include <algorithm>
#include <csignal>
#include <cstdio>

#include "player/song_timing_report.h"

namespace desktop {
namespace {

// The key of a file as it was: measured again once it changes.
std::string keyOf(const FileStamp& file) {
  return file.path + '\0' + std::to_string(file.size) + '\0' + std::to_string(file.modifiedNs);
}

FileStamp stampOfOpened(const std::string& hostFileName, const struct stat& status) {
  return FileStamp{.path = hostFileName,
                   .size = static_cast<std::int64_t>(status.st_size),
                   .modifiedNs = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
                                 static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

// The helper's environment: nothing of the user's, only glibc's heap checks,
// so that a write past a block is more likely to end the helper than to pass.
QProcessEnvironment helperEnvironment() {
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("MALLOC_CHECK_"), QStringLiteral("3"));
  environment.insert(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165"));
#if !defined(__SANITIZE_ADDRESS__)
  // The checks of MALLOC_CHECK_ live in this library since glibc 2.34; the address sanitizer must come first.
  environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral("libc_malloc_debug.so.0"));
#endif
  return environment;
}

struct HelperOutput {
  std::optional<std::string> digest;  // of the bytes read, told before the mixing
  std::string report;                 // the timing report that follows
};

HelperOutput splitOutput(const std::string& output) {
  static const std::string digestWord = "digest ";
  constexpr std::size_t digestLength = 64;
  const std::size_t lineEnd = digestWord.size() + digestLength;
  if (output.size() <= lineEnd || output.compare(0, digestWord.size(), digestWord) != 0 || output[lineEnd] != '\n')
    return {};
  return {output.substr(digestWord.size(), digestLength), output.substr(lineEnd + 1)};
}

}  // namespace

SongLengths::SongLengths(SongLengthsSetup setup) : setup_(std::move(setup)), cache_(setup_.cacheFile) {
  cap_.setSingleShot(true);
  QObject::connect(&cap_, &QTimer::timeout, &context_, [this] {
    ending_ = Ending::Cap;
    helper_.kill();
  });
  helper_.setProgram(setup_.helper);
  helper_.setProcessEnvironment(helperEnvironment());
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

void SongLengths::addObserver(ClearanceObserver& observer) { clearanceObservers_.push_back(&observer); }

void SongLengths::removeObserver(ClearanceObserver& observer) { std::erase(clearanceObservers_, &observer); }

void SongLengths::entryAdded(const std::string& hostFileName) {
  const std::optional<FileStamp> file = stampOf(hostFileName);
  if (!file || helperMissing_ || brokeReader_.count(file->path) != 0 || unmeasurable_.count(keyOf(*file)) != 0) return;
  if (cache_.find(*file)) tell(hostFileName);
  if (clearedDigest(*file)) return;
  if (current_ == file || std::find(waiting_.begin(), waiting_.end(), *file) != waiting_.end()) return;
  waiting_.push_back(*file);
  // From the event loop, so that a list filled at once starts one helper, after the list is in.
  if (!measuring() && !current_) QTimer::singleShot(0, &context_, [this] { measureNext(); });
}

ModuleClearance::Readiness SongLengths::readyToPlay(const std::string& hostFileName) {
  const std::optional<FileStamp> file = stampOf(hostFileName);
  if (helperMissing_ || (file && brokeReader_.count(file->path) != 0)) return Readiness::Refused;
  if (!file || unmeasurable_.count(keyOf(*file)) != 0) return Readiness::NoModule;
  if (clearedDigest(*file)) return Readiness::Cleared;
  measureFirst(*file);
  return Readiness::Measuring;
}

bool SongLengths::cleared(const std::string& hostFileName, const std::string& digest) {
  const std::optional<FileStamp> file = stampOf(hostFileName);
  if (!file) return false;
  const std::optional<std::string> measured = clearedDigest(*file);
  if (measured == digest) return true;
  clearedByRun_.erase(keyOf(*file));
  cache_.forget(file->path);
  return false;
}

std::optional<std::string> SongLengths::clearedDigest(const FileStamp& file) const {
  const auto inRun = clearedByRun_.find(keyOf(file));
  if (inRun != clearedByRun_.end()) return inRun->second;
  return cache_.digestOf(file);
}

// The file goes first; one under way is stopped and goes next, measured again from its start.
void SongLengths::measureFirst(const FileStamp& file) {
  if (current_ == file) return;
  std::erase(waiting_, file);
  if (current_ && measuring()) {
    waiting_.push_front(*current_);
    ending_ = Ending::Preempted;
    helper_.kill();
  }
  waiting_.push_front(file);
  measureNext();
}

void SongLengths::measureNext() {
  if (measuring() || current_ || waiting_.empty()) return;
  const FileStamp next = waiting_.front();
  waiting_.pop_front();
  // Read-only, never waiting on a device or FIFO, and only a regular file is handed over.
  const int descriptor = ::open(next.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat status;
  if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    if (descriptor >= 0) ::close(descriptor);
    unmeasurable_.insert(keyOf(next));
    tellDecided(next.path);
    QTimer::singleShot(0, &context_, [this] { measureNext(); });
    return;
  }
  // The stamp of what the helper reads, so that a change since the file came into the list counts.
  current_ = stampOfOpened(next.path, status);
  startHelper(descriptor);
  ::close(descriptor);
}

void SongLengths::startHelper(int descriptor) {
  const pid_t window = ::getpid();
  // In the child, between fork and exec: only calls that are safe there.
  helper_.setChildProcessModifier([descriptor, window] {
    if (::dup2(descriptor, STDIN_FILENO) < 0) ::_exit(127);
    // Ends with the window, also when the window has ended before this line.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != window) ::_exit(127);
  });
  ending_ = Ending::Own;
  helper_.start(QIODevice::ReadOnly);
  cap_.start(setup_.capMs);
}

void SongLengths::measured(int exitCode, QProcess::ExitStatus status) {
  cap_.stop();
  const FileStamp file = *std::exchange(current_, std::nullopt);
  decide(file, exitCode, status, std::exchange(ending_, Ending::Own));
  QTimer::singleShot(0, &context_, [this] { measureNext(); });
}

void SongLengths::decide(const FileStamp& file, int exitCode, QProcess::ExitStatus status, Ending ending) {
  const HelperOutput output = splitOutput(helper_.readAllStandardOutput().toStdString());
  if (ending == Ending::Preempted) return;
  if (status == QProcess::CrashExit && ending == Ending::Own) {
    // A signal, a denied call or a limit: whatever the file does to the reader it does to the player.
    brokeReader_.insert(file.path);
    for (ClearanceObserver* observer : std::vector<ClearanceObserver*>(clearanceObservers_))
      observer->fileBrokeReader(file.path);
    tellDecided(file.path);
    return;
  }
  const std::optional<SongTiming> timing =
      status == QProcess::NormalExit && exitCode == 0 ? readSongTimingReport(output.report) : std::nullopt;
  // A song still mixing at the cap was loaded and mixed that long without harm: it plays, with no length.
  if (output.digest && (timing || ending == Ending::Cap)) {
    clearedByRun_.insert_or_assign(keyOf(file), *output.digest);
  } else {
    unmeasurable_.insert(keyOf(file));
  }
  if (timing && output.digest) {
    cache_.store(file, *timing, *output.digest);
    if (!cache_.save() && !std::exchange(cacheFailureTold_, true)) {
      std::fprintf(stderr, "loomtune: cannot write the song lengths to %s\n", qPrintable(setup_.cacheFile));
    }
    tell(file.path);
  }
  tellDecided(file.path);
}

void SongLengths::helperFailedToStart() {
  cap_.stop();
  const std::optional<FileStamp> file = std::exchange(current_, std::nullopt);
  waiting_.clear();
  helperMissing_ = true;
  std::fprintf(stderr, "loomtune: songs cannot be read, so none plays: %s does not start\n", qPrintable(setup_.helper));
  if (file) tellDecided(file->path);
}

void SongLengths::tell(const std::string& hostFileName) {
  for (SongTimingObserver* observer : std::vector<SongTimingObserver*>(observers_)) observer->timingKnown(hostFileName);
}

void SongLengths::tellDecided(const std::string& hostFileName) {
  for (ClearanceObserver* observer : std::vector<ClearanceObserver*>(clearanceObservers_))
    observer->clearanceDecided(hostFileName);
}

}  // namespace desktop
