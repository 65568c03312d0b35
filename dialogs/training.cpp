// The training window is a modal window of three sections (first skills, second skills,
// ships). Each skill row holds a spinner for the gold and a drop-down for the mode; the
// natives (nation 5) train no artillery, so their artillery rows are left out and sent as
// mode 2 with no gold.
#include "dialogs/training.h"

#include <algorithm>
#include <string>

#include "dialogs/object_windows.h"
#include "dialogs/text_ids.h"
#include "engine/buttons.h"
#include "engine/choice_controls.h"
#include "engine/controls.h"
#include "engine/spinner.h"
#include "engine/window.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/colony_commands.h"
#include "model/colony_orders.h"
#include "model/command_record.h"
#include "model/players.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "rules/training.h"

namespace {

constexpr int kColour = 239;
constexpr int32_t kNativeNation = 5;
constexpr int32_t kTopThreshold = 999998;  // a next threshold above it: the skill is at the top
constexpr int32_t kMaxAmount = 99999;
constexpr int32_t kRows = 3;               // classes 3, 4, 5
constexpr int32_t kFirstClass = kClassInfantry;
// Index of the artillery row within a section, the row left out for the natives.
constexpr int32_t kArtilleryRow = kClassArtillery - kFirstClass;
// Every amount field and its mode drop-down, in the order of the settings record.
constexpr int32_t kAmountIds[7] = {kTrainingAmountAId, kTrainingAmountAId + 1, kTrainingAmountAId + 2,
                                   kTrainingAmountBId, kTrainingAmountBId + 1, kTrainingAmountBId + 2,
                                   kTrainingShipAmountId};
// Index i of this array and of kAmountIds names the same row; AddTrainingAmountFields and
// OnTrainingDialogOk rely on that pairing.
constexpr int32_t kModeIds[7] = {kTrainingModeAId, kTrainingModeAId + 1, kTrainingModeAId + 2,
                                 kTrainingModeBId, kTrainingModeBId + 1, kTrainingModeBId + 2,
                                 kTrainingShipModeId};
// Text ids of the three drop-down items; an item's key is its index here, and that key is the mode
// value stored in the settings.
constexpr const char* kModeTexts[3] = {"ATHj", "ATHk", "TR29"};

// What the window remembers from its opening.
ThingId gBuilding = kNoThing;
// The colony's gold at opening; all amount fields together may not exceed it.
int32_t gGold = 0;

const char* Text(const char* id) { return GetString(TextId(id)); }

Label* Caption(Window* w, const char* id, int style, int x, int y, int width) {
  return WinAddLabel(w, Text(id), style, kColour, x, y, width);
}

// The height a label's text takes, all its lines.
int TextHeight(Label* label) { return label ? RectHeight(WinLabelTextRect(label)) : 0; }

bool IsNatives(const Building* b) { return PlayerNation(b->owner) == kNativeNation; }

// A fixed (top-level) field gets max 0 and value 0 so it cannot take gold; otherwise the max
// starts at amount+1, at least 1, until its change callback AddTrainingAmountFields resets it from
// the gold left.
NumberSpinner* AmountField(Window* w, int32_t id, int32_t amount, bool fixed, int y) {
  auto* s = new NumberSpinner(w, 11, kColour, 250, y - 3, 45, 17, kSpinClamp, AddTrainingAmountFields, 0);
  WinSetId(s, id);
  WinSetAdviceTopic(s, 521);
  WinSpinSetMin(s, 0);
  WinSpinSetStep(s, 10);
  WinSpinSetPageStep(s, 1000);
  WinSpinSetMax(s, fixed ? 0 : std::max(1, amount + 1));
  s->value = fixed ? 0 : amount;
  WinSetLabelText(s, std::to_string(s->value).c_str());
  s->enabled = fixed ? 0 : 1;  // a label ignores SetEnabled; the flag marks the fixed field
  return s;
}

// Keys 0 to 2 follow kModeTexts; if the drop-down cannot be created the row has no mode, which
// makes OnTrainingDialogOk stop without issuing.
void ModeChoice(Window* w, int32_t id, int32_t mode, int y) {
  DropDown* d = WinAddDropDown(w, 300, y - 3, 80, nullptr);
  if (!d) return;
  WinSetId(d, id);
  WinSetAdviceTopic(d, 522);
  for (int32_t key = 0; key < 3; ++key) WinChoiceAddItem(d, Text(kModeTexts[key]), key, nullptr);
  WinChoiceSetKey(d, mode);
}

// One skill row: the class name, the level, points and threshold (or "ATHi" at the top), the
// amount and the mode.
void SkillRow(Window* w, int y, int32_t unitClass, int32_t level, int32_t points, int32_t threshold,
              bool topAllowed, int32_t amountId, int32_t amount, int32_t modeId, int32_t mode) {
  // The ship row has a name id of its own; every other class offsets a base id by its class
  // number.
  const StringId className = unitClass == kClassShip ? MakeStringId("Aulg")
                                                     : MakeStringId("Aula") + StringId(unitClass);
  WinAddLabelId(w, className, 3, kColour, 10, y, 70);
  WinAddLabel(w, DialogFormat("%d", level).c_str(), 11, kColour, 90, y, 70);
  // Only first-skill rows may be at the top; then the progress uses the formatted text and the
  // amount field is fixed at 0.
  const bool top = topAllowed && threshold > kTopThreshold;
  const std::string progress = top ? DialogFormat(Text("ATHi"), points, threshold)
                                   : DialogFormat("%d/%d", points, threshold);
  WinAddLabel(w, progress.c_str(), 11, kColour, 160, y, 90);
  AmountField(w, amountId, amount, top, y);
  ModeChoice(w, modeId, mode, y);
}

// Fills out with the row indices to show, skipping artillery for natives, and returns their count,
// 3 or 2; out must hold kRows entries.
int32_t Classes(const Building* b, int32_t* out) {
  int32_t n = 0;
  for (int32_t row = 0; row < kRows; ++row)
    if (!(IsNatives(b) && row == kArtilleryRow)) out[n++] = row;
  return n;
}

}  // namespace

int32_t ShowTrainingDialog(ThingId buildingId) {
  // A building that is not a training building, or that has no colony, opens nothing.
  auto* b = dynamic_cast<TrainingBuilding*>(BuildingById(buildingId));
  Colony* colony = b ? ColonyOfBuilding(b) : nullptr;
  if (!colony) return 0;
  // Only one training window exists at a time; a second request raises the open one without
  // re-reading the gold.
  if (Window* old = WinFindWindow(kTrainingWindowId)) {
    WinBringToFront(old);
    return 0;
  }
  gBuilding = buildingId;
  gGold = colony->GetGold();
  Window* w = WinNewWindow(20, 30, 390, 336, 0, 1, nullptr);
  if (!w) return 0;
  WinMakeModal(w);
  WinSetId(w, kTrainingWindowId);
  WinSetAdviceTopic(w, 520);
  const int32_t seat = b->owner;
  Caption(w, "ATHa", 46, 0, 10, 390);
  Caption(w, "ATHb", 139, 90, 50, 70);
  Caption(w, "ATHc", 139, 160, 50, 90);
  Caption(w, "ATHd", 139, 250, 50, 130);
  // The skill rows stand below the column captions, which may take two lines in a language.
  int tallest = 0;
  tallest = std::max(tallest, TextHeight(Caption(w, "ATHe", 131, 10, 62, 80)));
  tallest = std::max(tallest, TextHeight(Caption(w, "ATHf", 139, 90, 62, 70)));
  tallest = std::max(tallest, TextHeight(Caption(w, "ATHg", 139, 160, 62, 90)));
  tallest = std::max(tallest, TextHeight(Caption(w, "ATHh", 139, 250, 62, 130)));
  int32_t rows[kRows];
  const int32_t count = Classes(b, rows);
  // The first row, placed at y+20, sits 2 pixels below the tallest caption but never above the
  // single-line layout: tallest 28 gives y=72 and first row 92; tallest 10 gives max(62,54)=62 and
  // first row 82.
  int y = std::max(62, 62 + tallest + 2 - 20);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t r = rows[i], unitClass = kFirstClass + r;
    y += 20;
    // Row r of section A uses amount id kTrainingAmountAId+r and modes[r], so ids and settings
    // keep their row index even when artillery is skipped.
    SkillRow(w, y, unitClass, GetTrainingLevelA(seat, unitClass), GetTrainingPointsA(seat, unitClass),
             NextTrainingThresholdA(seat, unitClass), true, kTrainingAmountAId + r, b->groupA[r],
             kTrainingModeAId + r, b->modes[r]);
  }
  y += 30;
  Caption(w, "ATHl", 131, 10, y, 240);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t r = rows[i], unitClass = kFirstClass + r;
    y += 20;
    // Section B stores its modes after section A's, at modes[kRows + r].
    SkillRow(w, y, unitClass, GetTrainingLevelB(seat, unitClass), GetTrainingPointsB(seat, unitClass),
             NextTrainingThresholdB(seat, unitClass), false, kTrainingAmountBId + r, b->groupB[r],
             kTrainingModeBId + r, b->modes[kRows + r]);
  }
  y += 30;
  Caption(w, "ATHm", 131, 10, y, 240);
  y += 20;
  // The ship row stores its amount in lastAmount, has its own mode slot, and never shows the
  // top-level text.
  SkillRow(w, y, kClassShip, GetShipTrainingLevel(seat, kClassShip), GetShipTrainingPoints(seat, kClassShip),
           NextShipTrainingThreshold(seat, kClassShip), false, kTrainingShipAmountId, b->lastAmount,
           kTrainingShipModeId, b->shipMode);
  y += 50;
  if (Button* ok = WinAddTextButton(w, Text("ATHn"), 280, y, 100, OnTrainingDialogOk, buildingId)) {
    WinSetId(ok, kTrainingOkId);
    WinSetAdviceTopic(ok, 523);
  }
  // Grows the window to fit the rows and the button, keeping at least the initial height of 336.
  w->rect.y2 = int16_t(w->rect.y1 + std::max(336, y + 24));
  // Sets each field's max from the gold left, now that all fields exist.
  AddTrainingAmountFields(nullptr, 0);
  return 0;
}

// After any amount change, each unfixed field may rise by the gold left, capped at 99999; once the
// sum exceeds the gold, maxes are pinned to current values and every mode is forced off and
// disabled. With gold 500 and fields 100 and 300, 100 is left, so the maxes become 200 and 400.
int32_t AddTrainingAmountFields(NumberSpinner* /*spinner*/, int32_t /*unused*/) {
  Window* w = WinFindWindow(kTrainingWindowId);
  if (!w) return 1;
  NumberSpinner* fields[7] = {};
  int64_t sum = 0;
  for (int32_t i = 0; i < 7; ++i) {
    fields[i] = dynamic_cast<NumberSpinner*>(WinFindControl(w, kAmountIds[i]));
    if (fields[i]) sum += fields[i]->value;
  }
  const int64_t left = int64_t(gGold) - sum;
  for (int32_t i = 0; i < 7; ++i) {
    auto* mode = dynamic_cast<DropDown*>(WinFindControl(w, kModeIds[i]));
    if (fields[i] && fields[i]->enabled)  // a skill at its top level stays at 0
      WinSpinSetMax(fields[i], left < 0 ? fields[i]->value
                                        : int32_t(std::min<int64_t>(kMaxAmount, fields[i]->value + left)));
    if (!mode) continue;
    if (left < 0) WinChoiceSetKey(mode, TrainingBuilding::kModeOff);
    mode->SetEnabled(left >= 0);
  }
  return 1;
}

// Reads every row back into a fresh settings record, encodes it, issues it as a turn-update
// command for the building's owner and closes the window; a missing control on a shown row returns
// 1 and leaves the window open.
int32_t OnTrainingDialogOk(Button* /*button*/, int32_t buildingId) {
  auto* b = dynamic_cast<TrainingBuilding*>(BuildingById(buildingId));
  if (!b) return 0;
  Window* w = WinFindWindow(kTrainingWindowId);
  if (!w) return 1;
  TrainingBuilding settings;
  int32_t* amounts[7] = {&settings.groupA[0], &settings.groupA[1], &settings.groupA[2], &settings.groupB[0],
                         &settings.groupB[1], &settings.groupB[2], &settings.lastAmount};
  uint8_t* modes[7] = {&settings.modes[0], &settings.modes[1], &settings.modes[2], &settings.modes[3],
                       &settings.modes[4], &settings.modes[5], &settings.shipMode};
  for (int32_t i = 0; i < 7; ++i) {
    // Record indices match row indices within each section, so the artillery row is found at
    // kArtilleryRow in either.
    const bool artillery = i == kArtilleryRow || i == kRows + kArtilleryRow;
    auto* amount = dynamic_cast<NumberSpinner*>(WinFindControl(w, kAmountIds[i]));
    auto* mode = dynamic_cast<DropDown*>(WinFindControl(w, kModeIds[i]));
    // Tested before the missing-control check, since the natives' artillery rows were never
    // created.
    if (artillery && IsNatives(b)) {
      *amounts[i] = 0;
      *modes[i] = TrainingBuilding::kModeOff;
      continue;
    }
    if (!amount || !mode) return 1;
    *amounts[i] = amount->value;
    *modes[i] = uint8_t(WinChoiceKey(mode));
  }
  uint8_t bytes[kTrainingBytes];
  EncodeTrainingSettings(settings, bytes);
  IssueTrainingSettings(kPhaseTurnUpdate, nullptr, b->owner, buildingId, bytes);
  w->Close();
  return 0;
}
