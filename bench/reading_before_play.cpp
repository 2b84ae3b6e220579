// What a play of a file not read yet adds before its sound: the wait from the
// play (ModuleClearance::readyToPlay) to the measuring helper's decision, as
// the window has it, against a play of the same file once read (no wait).
// Each round starts with an empty cache. Prints, per file, tab-separated: the
// file, the median wait in milliseconds, and the wait once read.
// Usage: reading_before_play HELPER ROUNDS FILE...
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "desktop/song_lengths.h"

namespace {

class Decisions : public ClearanceObserver {
 public:
  void clearanceDecided(const std::string& hostFileName) override { decided.insert(hostFileName); }
  std::set<std::string> decided;
};

// The wait, in milliseconds, from a play to a decision on the file.
double waitMs(desktop::SongLengths& lengths, Decisions& decisions, const std::string& file) {
  decisions.decided.clear();
  QElapsedTimer clock;
  clock.start();
  if (lengths.readyToPlay(file) == ModuleClearance::Readiness::Measuring) {
    while (decisions.decided.count(file) == 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  if (argc < 4) {
    std::fputs("usage: reading_before_play HELPER ROUNDS FILE...\n", stderr);
    return 2;
  }
  const int rounds = std::max(1, std::atoi(argv[2]));
  for (int i = 3; i < argc; ++i) {
    std::vector<double> notRead, read;
    for (int round = 0; round < rounds; ++round) {
      const QTemporaryDir cache;
      desktop::SongLengths lengths(
          {.helper = QString::fromLocal8Bit(argv[1]), .cacheFile = cache.filePath(QStringLiteral("lengths.json"))});
      Decisions decisions;
      lengths.addObserver(decisions);
      notRead.push_back(waitMs(lengths, decisions, argv[i]));
      read.push_back(waitMs(lengths, decisions, argv[i]));
    }
    std::sort(notRead.begin(), notRead.end());
    std::sort(read.begin(), read.end());
    std::printf("%s\t%.1f\t%.3f\n", argv[i], notRead[notRead.size() / 2], read[read.size() / 2]);
  }
  return 0;
}
