#pragma once

#include "support/module_writer.h"

// The lettered effects of Scream Tracker 3 and Impulse Tracker (A is 1), from
// ProTracker's numbers.
namespace test_support::letter_effects {

struct LetterEffect {
  int command = 0;  // 0: none
  int info = 0;
  int volume = noVolume;  // ProTracker's set volume goes to the volume column
};

enum class BreakRow { Decimal, Binary };  // how the format's pattern break gives its row

// Throws std::invalid_argument for an effect without a counterpart.
LetterEffect letterEffect(const Cell& cell, const char* format, BreakRow breakRow);

}  // namespace test_support::letter_effects
