#include "support/letter_effects.h"

#include <algorithm>

#include "support/module_bytes.h"

namespace test_support::letter_effects {
namespace {

constexpr int letter(char name) { return name - 'A' + 1; }

int low(int parameter) { return parameter & 0x0F; }
int high(int parameter) { return parameter >> 4; }

LetterEffect extended(const Cell& cell, const char* format) {
  const int value = low(cell.parameter);
  switch (cell.parameter & 0xF0) {
    case extendedFinePortamentoUp:
      return {letter('F'), 0xF0 | value};
    case extendedFinePortamentoDown:
      return {letter('E'), 0xF0 | value};
    case extendedPatternLoop:
      return {letter('S'), 0xB0 | value};
    case extendedFineVolumeUp:
      return {letter('D'), (value << 4) | 0x0F};
    case extendedFineVolumeDown:
      return {letter('D'), 0xF0 | value};
    case extendedNoteCut:
      return {letter('S'), 0xC0 | value};
    case extendedNoteDelay:
      return {letter('S'), 0xD0 | value};
    case extendedPatternDelay:
      return {letter('S'), 0xE0 | value};
    default:
      module_bytes::require(false, format, "extended effect E" + std::to_string(high(cell.parameter)));
      return {};
  }
}

// ProTracker slides up when both digits are set; the lettered D takes one.
int volumeSlide(int parameter) { return high(parameter) > 0 ? parameter & 0xF0 : low(parameter); }

}  // namespace

LetterEffect letterEffect(const Cell& cell, const char* format, BreakRow breakRow) {
  if (!module_bytes::hasEffect(cell)) return {};
  const int parameter = cell.parameter;
  switch (cell.effect) {
    case effectArpeggio:
      return {letter('J'), parameter};
    case effectPortamentoUp:
      return {letter('F'), parameter};
    case effectPortamentoDown:
      return {letter('E'), parameter};
    case effectTonePortamento:
      return {letter('G'), parameter};
    case effectVibrato:
      return {letter('H'), parameter};
    case effectSampleOffset:
      return {letter('O'), parameter};
    case effectVolumeSlide:
      return {letter('D'), volumeSlide(parameter)};
    case effectPositionJump:
      return {letter('B'), parameter};
    case effectSetVolume:
      module_bytes::require(cell.volume == noVolume, format, "a set-volume effect beside a volume");
      return {.volume = std::min(parameter, 64)};
    case effectPatternBreak:
      return {letter('C'), breakRow == BreakRow::Decimal ? parameter : high(parameter) * 10 + low(parameter)};
    case effectExtended:
      return extended(cell, format);
    case effectSpeed:
      return {parameter < 32 ? letter('A') : letter('T'), parameter};
    default:
      module_bytes::require(false, format, "effect " + std::to_string(cell.effect));
      return {};
  }
}

}  // namespace test_support::letter_effects
