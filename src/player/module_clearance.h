#pragma once

#include <string>

// Told on the window thread of the files that the measuring helper has read.
class ClearanceObserver {
 public:
  virtual ~ClearanceObserver() = default;
  // The helper is done with the file: ask readyToPlay again.
  virtual void clearanceDecided(const std::string&) {}
  // The helper died reading the file (a signal, a denied call, a limit): the
  // file is never played in this run. Told once for each file.
  virtual void fileBrokeReader(const std::string&) {}
};

// Which module files may reach the library: only the very bytes that the
// measuring helper, a confined process of its own, loaded and mixed without
// dying. Asked on the window thread.
class ModuleClearance {
 public:
  enum class Readiness {
    Cleared,    // read cleanly as the file is now
    Measuring,  // being read now, ahead of the other files; clearanceDecided follows
    Refused,    // broke the reader: never read in the player's process
    NoModule,   // holds no module that the reader plays, or cannot be read: never loaded
  };

  virtual ~ModuleClearance() = default;
  // A file not read yet as it is now is read at once, ahead of the others.
  virtual Readiness readyToPlay(const std::string& hostFileName) = 0;
  // True when these bytes (moduleDigest) are those that the helper read
  // cleanly from the file as it is now. A file whose bytes changed behind an
  // unchanged size and time is forgotten, so that it is read again.
  virtual bool cleared(const std::string& hostFileName, const std::string& digest) = 0;
  virtual void addObserver(ClearanceObserver& observer) = 0;
  virtual void removeObserver(ClearanceObserver& observer) = 0;
};
