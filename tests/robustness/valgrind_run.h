#pragma once

#include <string>
#include <vector>

// The module load probe run under valgrind's memcheck over a list of files.
namespace robustness {

struct ValgrindRun {
  int errors = -1;                   // invalid reads, writes and frees; -1: valgrind did not report
  std::vector<std::string> loaded;   // the files that loaded
  std::vector<std::string> refused;  // the files that did not
  std::vector<std::string> faulty;   // the files during whose load or play valgrind saw an invalid access
  std::string report;                // valgrind's own lines, for the failure message
  std::string hungOn;                // the file the run was in when its time ran out; empty: it ended
};

// Far more than a file takes under memcheck, loaded and played for a moment.
inline constexpr unsigned secondsPerProbedFile = 30;

// Mode "program" or "library" (see module_load_probe.cpp). The run is
// ended when it takes longer than `secondsPerFile` for each file.
ValgrindRun runProbeUnderValgrind(const std::string& mode, const std::vector<std::string>& files,
                                  unsigned secondsPerFile = secondsPerProbedFile);
// The same with another probe of the same output, given its first argument:
// the cleared play probe (cleared_play_probe.cpp) and its helper.
ValgrindRun runUnderValgrind(const std::string& probe, const std::string& first, const std::vector<std::string>& files,
                             unsigned secondsPerFile = secondsPerProbedFile);

bool valgrindInstalled();

}  // namespace robustness
