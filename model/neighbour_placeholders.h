// Calls of the seat checks into neighbouring subsystems that are not built yet: the site
// table's namers, the natives' raid decisions and attitude changes, the scenario's ship
// arrivals, the seats' message lists and the disc reveal of the game flow. Each stands here
// with the arguments and effect the seat checks rely on, until its owner provides it; tests
// set the site counts directly.
#pragma once
#include <cstdint>

// The number of map sites whose namer is the seat.
int32_t CountSitesNamedBy(int32_t seat);
void SetSitesNamedBy(int32_t seat, int32_t count);
// The natives decide on raids and attacks against the seat (no effect until built).
void DecideNativeRaids(int32_t seat);
// Changes the attitude of the native villages within the radius (cells) of a cell toward the
// seat by delta (no effect until built).
void ChangeNativeAttitudes(int32_t seat, int32_t cellX, int32_t cellY, int32_t radius,
                           int32_t delta);
// Places the scenario's ship arrivals of the turn for the seat (no effect until built).
void PlaceScenarioShipsFor(int32_t seat, int32_t turn);
// Posts a message without parameters to the seat's message list (no effect until built).
void PostSeatMessage(int32_t seat, int32_t messageId);
// Marks every cell within the radius (dx² + dy² <= r²) of the cell as seen by the seat.
void RevealDiscFor(int32_t seat, int32_t radius, int32_t cellX, int32_t cellY);
// Announces the scenario's ship arrivals of the turn to the seat (no effect until built).
void AnnounceScenarioShipsFor(int32_t seat, int32_t turn);
