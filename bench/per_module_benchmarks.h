#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "module_classes.h"
#include "support/temporary_folder.h"

// Registers benchmarks once for every module of every class, named
// "<benchmark>/<class key>/<module file name>", so that the report can give
// each figure per class. The generated modules live as long as this object.
class PerModuleBenchmarks {
 public:
  PerModuleBenchmarks() : classes_(benchmarkModuleClasses(folder_.path())) {}

  // How a benchmark's time is taken: by the library around each iteration,
  // or given by the body with SetIterationTime.
  enum class Timing { Automatic, ByTheBody };

  // body(state, module path) is one run; each run does `iterations` of it.
  template <typename Body>
  void add(const std::string& name, benchmark::IterationCount iterations, Body body,
           Timing timing = Timing::Automatic) {
    for (const ModuleClass& moduleClass : classes_) {
      for (const std::filesystem::path& module : moduleClass.modules) {
        const std::string full = name + "/" + moduleClass.key + "/" + module.filename().string();
        auto* registered = benchmark::RegisterBenchmark(
            full.c_str(), [body, module](benchmark::State& state) { body(state, module); });
        registered->Unit(benchmark::kMicrosecond)->Iterations(iterations)->ComputeStatistics("min", fastest);
        if (timing == Timing::ByTheBody) registered->UseManualTime();
      }
    }
  }

 private:
  static double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

  TemporaryFolder folder_;
  std::vector<ModuleClass> classes_;
};

// Processor time of this thread: time spent waiting for a core on a loaded
// machine does not count.
inline double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Runs main(argc, argv)'s benchmarks after register(modules) has added them.
template <typename Register>
int runPerModuleBenchmarks(int argc, char** argv, Register registerBenchmarks) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  PerModuleBenchmarks modules;
  registerBenchmarks(modules);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
