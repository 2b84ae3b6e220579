/*
 * Puts the cells' commands into words for the user, from a table of names and a list of
 * accelerators. A cell's key texts are picked out of cellKeys and joined with "or", then set
 * beside the name in a tooltip or padded into a line of the help. As the texts are made from the
 * accelerators themselves, a key added to cellKeys turns up in tooltips and help without further
 * changes.
 */
#include "app/strip_commands.h"

#include <algorithm>

namespace {

// The table takes its size from commandCells, so a row too many does not compile, but a missing
// row does: a new command cell needs its row added by hand.
struct NamedCell {
  StripCell cell;
  const char16_t* name;
};

// Named for what each does, not for its icon: the pause cell stops and
// rewinds, the list cell opens the options and the stop cell ends the program.
constexpr std::array<NamedCell, commandCells.size()> cellNames{{
    {StripCell::Play, u"Play"},
    {StripCell::Pause, u"Stop and rewind"},
    {StripCell::Rewind, u"Previous"},
    {StripCell::FastForward, u"Next"},
    {StripCell::List, u"Options"},
    {StripCell::Stop, u"Quit"},
    {StripCell::Open, u"Open play list"},
    {StripCell::Save, u"Save play list"},
    {StripCell::Plus, u"Add"},
    {StripCell::Minus, u"Remove"},
    {StripCell::ArrowUp, u"Move up"},
    {StripCell::ArrowDown, u"Move down"},
}};

constexpr std::size_t helpKeysColumn = 16;

}  // namespace

// Both C (pause) and V (stop) take the pause cell, and the stop cell has
// Ctrl+Q beside Enter's OK handling.
std::vector<platform::Accelerator> cellKeys() {
  using platform::FALT;
  using platform::FCONTROL;
  auto key = [](std::uint8_t modifiers, std::uint16_t code, StripCell cell) {
    return platform::Accelerator{modifiers, code, cellNumber(cell)};
  };
  return {
      key(0, 'Z', StripCell::Rewind),
      key(0, 'X', StripCell::Play),
      key(0, 'C', StripCell::Pause),
      key(0, 'V', StripCell::Pause),
      key(0, 'B', StripCell::FastForward),
      key(FCONTROL, 'P', StripCell::List),
      key(FCONTROL, 'Q', StripCell::Stop),
      key(FCONTROL, 'O', StripCell::Open),
      key(FCONTROL, 'S', StripCell::Save),
      key(0, platform::VK_INSERT, StripCell::Plus),
      key(0, platform::VK_DELETE, StripCell::Minus),
      key(FALT, platform::VK_UP, StripCell::ArrowUp),
      key(FALT, platform::VK_DOWN, StripCell::ArrowDown),
  };
}

std::u16string cellName(StripCell cell) {
  const auto found =
      std::find_if(cellNames.begin(), cellNames.end(), [cell](const NamedCell& named) { return named.cell == cell; });
  return found == cellNames.end() ? std::u16string() : found->name;
}

std::vector<std::u16string> cellKeyTexts(StripCell cell) {
  std::vector<std::u16string> texts;
  for (const platform::Accelerator& key : cellKeys()) {
    // Several entries may carry the same command; their texts keep the order of cellKeys, so the
    // pause cell gives C before V.
    if (key.command == cellNumber(cell)) texts.push_back(platform::acceleratorText(key));
  }
  return texts;
}

std::u16string cellKeysText(StripCell cell) {
  std::u16string text;
  for (const std::u16string& key : cellKeyTexts(cell)) text += (text.empty() ? u"" : u" or ") + key;
  return text;
}

std::u16string cellToolTip(StripCell cell) {
  const std::u16string keys = cellKeysText(cell);
  return keys.empty() ? cellName(cell) : cellName(cell) + u" (" + keys + u")";
}

std::u16string keysHelpLine(const std::u16string& keys, const std::u16string& what) {
  // At most 15 is taken off 16, so the unsigned subtraction cannot wrap and at least one space is
  // left: "C or V" has 6 characters and gets 10 spaces, while keys of 20 characters get 1.
  return u"  " + keys + std::u16string(helpKeysColumn - std::min(helpKeysColumn - 1, keys.size()), u' ') + what + u'\n';
}

std::u16string cellKeysHelp() {
  std::u16string help;
  for (StripCell cell : commandCells) {
    const std::u16string keys = cellKeysText(cell);
    if (!keys.empty()) help += keysHelpLine(keys, cellName(cell));
  }
  return help;
}
