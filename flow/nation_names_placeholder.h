// The nation names now come with the game list.
#pragma once
#include "flow/game_list.h"
