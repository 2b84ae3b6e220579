#pragma once

// The cells of the main window's two picture strips, named by the icon drawn
// in each. CellAt answers these numbers, -1 for a point on neither strip.
enum class StripCell : int {
  // The transport strip, left to right.
  Play = 0,
  Pause = 1,
  Rewind = 2,
  FastForward = 3,
  List = 4,
  Stop = 5,
  // The play-list strip, top to bottom.
  Open = 10,
  Save = 11,
  Plus = 12,
  Minus = 13,
  ArrowUp = 14,
  ArrowDown = 15,
  BottomRows = 16,  // the strip's last three pixel rows; no command
};

// The strips follow a fixed grid, not their drawn frame lines.
inline constexpr int transportCellWidth = 36;
inline constexpr int playListCellHeight = 24;

constexpr int cellNumber(StripCell cell) { return static_cast<int>(cell); }
constexpr bool onTransportStrip(StripCell cell) { return cell < StripCell::Open; }
