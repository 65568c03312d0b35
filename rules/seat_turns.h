// The turn checks of a seat: the tutorial's help for a seat that has lost its way, the
// scenario's ships, the reveal of the rival's colonies and the native federation.
#pragma once
#include <cstdint>

// The tutorial's checks for a seat, run when its commands are applied and at the end of its
// turn: a seat that has named sites but holds no colony and no settlers gets a new fleet at
// its start (and a computer seat its scenario ships). Other scenarios place their ships.
void CheckPlayerRespawn(int32_t player);
// The end-of-turn form for the tutorial's human seat: a named fleet carrying settlers with a
// lot of 100 gold, 40 wood and 10 crops.
void ResupplyTutorialPlayer(int32_t player);
// In the tutorial, once the human seat has reached its last step, shows it the surroundings of
// the computer seat's colonies (once).
void RevealRivalColonies();
// A native seat under contract joins the federation (feature 12) and the villages' attitudes
// toward it fall around federated villages and its own colonies.
void UpdateNativeFederation(int32_t player);
