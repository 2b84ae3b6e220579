#pragma once

#include <array>
#include <string>
#include <vector>

#include "app/strip_cells.h"
#include "platform/window/accelerators.h"

// What the cells do, as the user is told it: each command's name and keys.

// The cells that have a command, the transport strip's first.
inline constexpr std::array<StripCell, 12> commandCells{
    StripCell::Play, StripCell::Pause, StripCell::Rewind,  StripCell::FastForward,
    StripCell::List, StripCell::Stop,  StripCell::Open,    StripCell::Save,
    StripCell::Plus, StripCell::Minus, StripCell::ArrowUp, StripCell::ArrowDown,
};

// The keys of desktop music players, each with its cell as the command.
std::vector<platform::Accelerator> cellKeys();

std::u16string cellName(StripCell cell);                   // "Play"; empty for a cell without a command
std::vector<std::u16string> cellKeyTexts(StripCell cell);  // "C", "V"
std::u16string cellKeysText(StripCell cell);               // "C or V"
std::u16string cellToolTip(StripCell cell);                // "Stop and rewind (C or V)"
// One line for each command with keys: its keys, then its name, in columns.
std::u16string cellKeysHelp();
// One line of the same columns.
std::u16string keysHelpLine(const std::u16string& keys, const std::u16string& what);
