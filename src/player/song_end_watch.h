#pragma once

// Songs end when they would start over, so that a play list moves on: the
// watch sits in front of the library's player routine, follows the song run
// in PlayerState after every tick, and ends the song before it plays again
// what it has played. With false the library's own routine plays alone, and
// songs that loop play on for ever.
void WatchForSongEnds(bool watch);
