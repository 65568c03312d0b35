// The training window of a training building (type 11): per military skill of the seat the
// level, the points towards the next level, the gold the building invests in it each turn and
// the investment mode; "ATHn" sends the whole set as one TrainingSettings command (40). The
// amounts together stay within the colony's gold as it was when the window opened.
#pragma once
#include <cstdint>

class Button;
class NumberSpinner;
using ThingId = int32_t;

constexpr int32_t kTrainingWindowId = 15104;
// Amount and mode controls: row 0, 1, 2 for the unit classes 3, 4, 5.
constexpr int32_t kTrainingAmountAId = 15120;
constexpr int32_t kTrainingModeAId = 15136;
constexpr int32_t kTrainingAmountBId = 15152;
constexpr int32_t kTrainingModeBId = 15168;
constexpr int32_t kTrainingShipAmountId = 15184;
constexpr int32_t kTrainingShipModeId = 15200;
constexpr int32_t kTrainingOkId = 15216;

// Opens the window for the building; nothing without its colony. 0.
int32_t ShowTrainingDialog(ThingId buildingId);
// The amount fields' validate callback: keeps their sum within the remembered gold; over it
// every amount is frozen at its value and every mode forced to 2 ("none") and disabled. 1.
int32_t AddTrainingAmountFields(NumberSpinner* spinner, int32_t unused);
// Sends the settings and closes the window: 0, also when the building is gone; 1 when a
// control of the window is missing.
int32_t OnTrainingDialogOk(Button* button, int32_t buildingId);
