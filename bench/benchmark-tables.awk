# Turns the benchmarks' rows into the tables of bench/results.md.
# Input: first the module listing (class key, tab, the class in words, tab,
# path), then the rows "name,iterations,real time,processor time,unit,overhead"
# of Google Benchmark's CSV, aggregates only. Variables: cores, date, runs.
# A benchmark is named <benchmark>/<class key>/<module file name>; per class
# each figure is the highest among its modules: the class's worst case.

function nanoseconds(value, unit) {
  return value * (unit == "s" ? 1e9 : unit == "ms" ? 1e6 : unit == "us" ? 1e3 : 1)
}
function shown(ns) {
  return ns == "" ? "-" : ns >= 1e6 ? sprintf("%.3f ms", ns / 1e6) : ns >= 1e3 ? sprintf("%.1f us", ns / 1e3) : sprintf("%.0f ns", ns)
}
function ratio(value) { return value == "" ? "-" : sprintf("%.4f", value) }
function percent(value) { return value == "" ? "-" : sprintf("%.3f %%", value) }
function met(ok) { return ok ? "yes" : "no" }
function keep_highest(table, key, number) { if (number != "" && (!(key in table) || number > table[key])) table[key] = number }

FNR == NR {
  split($0, field, "\t")
  if (!(field[1] in what)) { what[field[1]] = field[2]; classes[++class_count] = field[1] }
  next
}
{
  split($0, f, ",")
  name = f[1]; gsub(/"/, "", name)
  manual = name ~ /\/manual_time/
  sub(/\/iterations:[0-9]+/, "", name); sub(/\/manual_time/, "", name)
  # A single run has no aggregates: it is its own median.
  if (match(name, /_(mean|median|stddev|cv|min)$/)) { statistic = substr(name, RSTART + 1); base = substr(name, 1, RSTART - 1) }
  else { statistic = "median"; base = name }
  # A benchmark that times by hand reports its own processor time as its time.
  processor = nanoseconds(manual ? f[3] : f[4], f[5])
  time[base, statistic] = nanoseconds(f[3], f[5])
  if (statistic == "median") {
    listed[++benchmark_count] = base
    own[base] = processor
    split(base, part, "/")
    keep_highest(highest, part[1] SUBSEP part[2], processor)
    if (f[6] != "") keep_highest(overhead, part[1] SUBSEP part[2], f[6])
    if (part[1] == "BM_TickFiveBuffersAgainstMixer" && processor == highest[part[1], part[2]]) heaviest[part[2]] = part[3]
  }
}

function figure_of(table, benchmark, key) { return (benchmark SUBSEP key) in table ? table[benchmark, key] : "" }
function share(ns, ms) { return ns == "" ? "" : ns / (ms * 1e6) * 100 }

END {
  printf "# Benchmark results\n\nMachine: %d cores. Date: %s.\n\n", cores, date
  printf "Every figure is processor time (the thread's own clock, so that time spent waiting for a core on a busy machine does not count), "
  printf "the median of %d runs, each run mixing minutes of a module from its start (the tick's: 200 stretches of it, see below); per class the highest among its modules. ", runs
  printf "Where two things are compared they take turns in the same run.\n\n"

  printf "## One whole timer tick at the defaults, against the bare mixer\n\n"
  printf "What ran: timer_tick_bench, a bench tool: the program's real main window on Qt's offscreen platform, a module started with the play command, "
  printf "and TimerTick called as the timer calls it (slider read, MikMod_Update through the driver, slider moved), the device having given back "
  printf "three of the five 200 ms buffers (the usual tick: 600 ms of them have played) or all five (the first tick of a song, or after a stall). "
  printf "The ratio is the tick's time over the library's bare mixer, VC_WriteBytes, mixing as many buffers into the driver's buffers in the same run: "
  printf "the two take turns, 200 pairs a run, and each side of a pair starts from a play of its own at the same song position, so that both mix the same sound. "
  printf "The slack is the queued sound left when the tick comes: five buffers less the 600 ms period, 400 ms.\n\n"
  printf "| Module class | Heaviest module | Tick, 3 buffers | Tick, 5 buffers | Tick / bare mixer, 3 buffers | Tick / bare mixer, 5 buffers | 5-buffer tick in the 600 ms period | 5-buffer tick in the 400 ms slack |\n"
  printf "|---|---|---|---|---|---|---|---|\n"
  for (i = 1; i <= class_count; i++) {
    c = classes[i]
    five = figure_of(highest, "BM_TickFiveBuffersAgainstMixer", c)
    printf "| %s | %s | %s | %s | %s | %s | %s | %s |\n", what[c], c in heaviest ? heaviest[c] : "-",
      shown(figure_of(highest, "BM_TickThreeBuffersAgainstMixer", c)), shown(five),
      ratio(figure_of(overhead, "BM_TickThreeBuffersAgainstMixer", c)), ratio(figure_of(overhead, "BM_TickFiveBuffersAgainstMixer", c)),
      percent(share(five, 600)), percent(share(five, 400))
    if (five != "" && five >= heaviest_tick) { heaviest_tick = five; heaviest_class = c }
    keep_highest(worst, "tick3", figure_of(overhead, "BM_TickThreeBuffersAgainstMixer", c))
    keep_highest(worst, "tick5", figure_of(overhead, "BM_TickFiveBuffersAgainstMixer", c))
    keep_highest(worst, "driver", figure_of(overhead, "BM_DriverOverheadPaired", c))
  }

  printf "\n## One whole timer tick with interpolated mixing, against the bare mixer\n\n"
  printf "What ran: timer_tick_bench as above, with interpolated mixing on (the \"Interpolated mixing\" setting, the library's DMODE_INTERP), "
  printf "the bare mixer mixing with it too. The last column is what interpolation costs: the interpolated 5-buffer tick over the plain one of the same class.\n\n"
  printf "| Module class | Tick, 3 buffers | Tick, 5 buffers | Tick / bare mixer, 3 buffers | Tick / bare mixer, 5 buffers | 5-buffer tick in the 400 ms slack | Interpolated / plain tick, 5 buffers |\n"
  printf "|---|---|---|---|---|---|---|\n"
  for (i = 1; i <= class_count; i++) {
    c = classes[i]
    five = figure_of(highest, "BM_TickFiveBuffersInterpolatedAgainstMixer", c)
    plain = figure_of(highest, "BM_TickFiveBuffersAgainstMixer", c)
    printf "| %s | %s | %s | %s | %s | %s | %s |\n", what[c],
      shown(figure_of(highest, "BM_TickThreeBuffersInterpolatedAgainstMixer", c)), shown(five),
      ratio(figure_of(overhead, "BM_TickThreeBuffersInterpolatedAgainstMixer", c)),
      ratio(figure_of(overhead, "BM_TickFiveBuffersInterpolatedAgainstMixer", c)), percent(share(five, 400)),
      ratio(five != "" && plain > 0 ? five / plain : "")
    keep_highest(worst, "interpolated3", figure_of(overhead, "BM_TickThreeBuffersInterpolatedAgainstMixer", c))
    keep_highest(worst, "interpolated5", figure_of(overhead, "BM_TickFiveBuffersInterpolatedAgainstMixer", c))
    keep_highest(worst, "interpolatedSlack", share(five, 400))
  }

  printf "\n## The output driver against the bare mixer\n\n"
  printf "What ran: winwave_driver_bench and driver_overhead_bench, bench tools: the program's driver alone (WinWave_Update) over a device that plays nothing "
  printf "and gives every buffer back before each update, against VC_WriteBytes mixing the same five 200 ms buffers into the driver's memory. "
  printf "The whole output path, with SDL's queue and thread, is in its own table below.\n\n"
  printf "| Module class | WinWave_Update, 5 buffers | VC_WriteBytes, 5 buffers | Driver / bare mixer, taking turns in one run | Driver / bare mixer, separate runs |\n"
  printf "|---|---|---|---|---|\n"
  for (i = 1; i <= benchmark_count; i++) {
    b = listed[i]
    if (split(b, part, "/") != 3 || part[1] != "BM_WinWaveUpdateFiveBuffers") continue
    bare = "BM_VcWriteBytesFiveBuffers/" part[2] "/" part[3]
    if (bare in own && own[bare] > 0) keep_highest(separate, part[2], own[b] / own[bare])
  }
  for (i = 1; i <= class_count; i++) {
    c = classes[i]
    driver = figure_of(highest, "BM_WinWaveUpdateFiveBuffers", c); bare = figure_of(highest, "BM_VcWriteBytesFiveBuffers", c)
    printf "| %s | %s | %s | %s | %s |\n", what[c], shown(driver), shown(bare), ratio(figure_of(overhead, "BM_DriverOverheadPaired", c)),
      ratio(c in separate ? separate[c] : "")
  }

  printf "\n## Goals\n\n| Figure | Measured | Goal | Met |\n|---|---|---|---|\n"
  if ("tick3" in worst) printf "| Tick / bare mixer, 3 buffers, on every class (the highest) | %s | at most 1.05 | %s |\n", ratio(worst["tick3"]), met(worst["tick3"] <= 1.05)
  if ("tick5" in worst) printf "| Tick / bare mixer, 5 buffers, on every class (the highest) | %s | at most 1.05 | %s |\n", ratio(worst["tick5"]), met(worst["tick5"] <= 1.05)
  if (heaviest_class != "") {
    printf "| The heaviest tick (5 buffers, %s) in the 400 ms of slack at the defaults | %s | below 1 %% | %s |\n", what[heaviest_class],
      percent(share(heaviest_tick, 400)), met(share(heaviest_tick, 400) < 1)
    printf "| The same tick in the 600 ms period (information: the earlier goal of 0.1 %% holds for 4-channel MODs only) | %s | - | - |\n",
      percent(share(heaviest_tick, 600))
  }
  if ("interpolated3" in worst) printf "| Interpolated tick / interpolating bare mixer, 3 buffers, on every class (the highest) | %s | at most 1.05 | %s |\n", ratio(worst["interpolated3"]), met(worst["interpolated3"] <= 1.05)
  if ("interpolated5" in worst) printf "| Interpolated tick / interpolating bare mixer, 5 buffers, on every class (the highest) | %s | at most 1.05 | %s |\n", ratio(worst["interpolated5"]), met(worst["interpolated5"] <= 1.05)
  if ("interpolatedSlack" in worst) printf "| The heaviest interpolated tick (5 buffers) in the 400 ms of slack at the defaults | %s | below 1 %% | %s |\n", percent(worst["interpolatedSlack"]), met(worst["interpolatedSlack"] < 1)
  if ("driver" in worst) printf "| Driver / bare mixer, taking turns, on every class (the highest) | %s | at most 1.02 | %s |\n", ratio(worst["driver"]), met(worst["driver"] <= 1.02)

  printf "\n## Every benchmark\n\n| Benchmark | Median | Fastest run | Spread (stddev / mean) |\n|---|---|---|---|\n"
  for (i = 1; i <= benchmark_count; i++) {
    b = listed[i]
    spread = time[b, "mean"] > 0 ? time[b, "stddev"] / time[b, "mean"] * 100 : 0
    printf "| %s | %s | %s | %.1f %% |\n", b, shown(time[b, "median"]), (b SUBSEP "min") in time ? shown(time[b, "min"]) : "-", spread
  }
}
