/*
 * Counts each call to ShowTrainingDialog and ShowShipDesign and keeps the last ship id given,
 * which the three getters read back.
 */
#include "dialogs/colony_dialogs_placeholder.h"

namespace {
int32_t gTraining = 0, gShipDesign = 0;
ThingId gLastShip = -1;
}  // namespace

void ShowTrainingDialog(ThingId /*buildingId*/) { ++gTraining; }
void ShowShipDesign(ThingId shipId) {
  ++gShipDesign;
  gLastShip = shipId;
}
int32_t TrainingDialogCalls() { return gTraining; }
int32_t ShipDesignCalls() { return gShipDesign; }
ThingId LastShipDesignId() { return gLastShip; }
