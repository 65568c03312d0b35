// New-game creation and the per-player values the rules use. A fresh world is made one step
// per frame during turn processing (InitNewGameStep), or a chosen scenario's saved world is
// loaded instead (StartFromScenario). Either way the main generator is seeded from the game's
// starting seed (the game id when that is 0), so every machine builds the same world.
#pragma once
#include <cstdint>

class Thing;

// The colour index of a nation 0..8 (nation 0's colour for any other value).
uint8_t NationColor(int32_t nation);
// Resets the step counter; turn processing calls it before the first step of a new game.
void ResetNewGameSteps();
int32_t NewGameStep();
// One step of the world's creation: 1 while steps remain, 0 once the world is complete.
int32_t InitNewGameStep();
// Loads the chosen scenario's world for a new game and sets it up for turn 0; always 1.
int32_t StartFromScenario();
// Clears every player's economy record and copies the player's traits into it.
void InitPlayerStats();
// Marks as seen by the player every cell within the radius (dx² + dy² <= r²) of the cell that
// lies on the map.
void RevealDisc(int32_t player, int32_t radius, int32_t cellX, int32_t cellY);
// RevealDisc for the thing's owner around the thing's cell.
void RevealAroundThing(Thing* thing, int32_t radius);

// The radius of the disc revealed around each start position and each scenario unit.
constexpr int32_t kStartRevealRadius = 4;
// The colour player 0 takes in a game of one human when a Shift key is held at creation.
constexpr uint8_t kShiftColour = 7;
