// Stand-ins for the windows the colony page and building panel open, until they exist: the
// training window of a training building and the ship design window. Each call is counted with
// its argument, for the tests.
#pragma once
#include <cstdint>

using ThingId = int32_t;

void ShowTrainingDialog(ThingId buildingId);
// A ship's id, or -1 for a new ship of the selected building.
void ShowShipDesign(ThingId shipId);
int32_t TrainingDialogCalls();
int32_t ShipDesignCalls();
ThingId LastShipDesignId();
