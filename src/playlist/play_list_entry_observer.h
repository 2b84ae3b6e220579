#pragma once

#include <string>

// Told on the window thread of each entry that comes into the play list, by
// the host file name of its path.
class PlayListEntryObserver {
 public:
  virtual ~PlayListEntryObserver() = default;
  virtual void entryAdded(const std::string& hostFileName) = 0;
};
