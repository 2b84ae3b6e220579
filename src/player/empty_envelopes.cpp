#include "player/empty_envelopes.h"

namespace {

// The library's scales: volume 0 to 256, panning 0 to 256, pitch 0 to 64.
constexpr SWORD fullVolume = 256;
constexpr SWORD centrePanning = 128;
constexpr SWORD centrePitch = 32;

void fillIfEmpty(UBYTE& points, ENVPT* envelope, SWORD value) {
  if (points > 0) return;
  envelope[0] = {.pos = 0, .val = value};
  points = 1;
}

}  // namespace

void fillEmptyEnvelopes(MODULE& module) {
  if (module.instruments == nullptr) return;  // a module without instruments
  for (int index = 0; index < module.numins; ++index) {
    INSTRUMENT& instrument = module.instruments[index];
    fillIfEmpty(instrument.volpts, instrument.volenv, fullVolume);
    fillIfEmpty(instrument.panpts, instrument.panenv, centrePanning);
    fillIfEmpty(instrument.pitpts, instrument.pitenv, centrePitch);
  }
}
