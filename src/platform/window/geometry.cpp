#include "platform/window/geometry.h"

namespace platform {
namespace {

int divideRoundingHalfAway(int numerator, int denominator) {
  const int half = denominator / 2;
  return numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
}

}  // namespace

int dialogUnitsToPixelsX(int units) { return divideRoundingHalfAway(units * 7, 4); }
int dialogUnitsToPixelsY(int units) { return divideRoundingHalfAway(units * 14, 8); }

}  // namespace platform
