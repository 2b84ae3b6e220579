#include "player/player_state.h"

PlayerStateRecord PlayerState{};
