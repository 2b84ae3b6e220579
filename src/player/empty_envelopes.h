#pragma once

#include <mikmod.h>

// The library reads point (number of points - 1) of a switched-on envelope.
// A note of an instrument without samples keeps the sound and the envelope
// switches of the note before it on that channel, and takes the new
// instrument's envelopes: one without points is then read at point 65535,
// far past the instrument records, on the library's tick inside the mixing.
// Instruments without samples have such envelopes, and so has every
// instrument that a cut-short XM file names but no longer holds.
//
// Gives each envelope without points one point that changes nothing: full
// volume, the centre of panning and pitch. The library can read an envelope
// without points only out of bounds, so nothing that a module plays safely
// sounds any different.
void fillEmptyEnvelopes(MODULE& module);
