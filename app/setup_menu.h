// The set-up menu (screen 2), the new-game screen (3), the new network game screen (5) and the
// seat form of a network game (10). Both new-game screens fill one record, SetupGame, from their
// option and seat panels, whose controls carry fixed ids (1002 to 1004, 3000 to 3013, 4000 to
// 4014) by which the panels are read back. A seat has 40 points for its four modifiers and its abilities.
#pragma once
#include <cstdint>

#include "flow/game_info.h"
#include "flow/scenario_file.h"
#include "flow/scenario_load.h"
#include "flow/scenario_record.h"
#include "flow/setup_lists.h"

class Button;
class NumberSpinner;
class Window;
class WindowObject;

constexpr int32_t kSeatTab = 4000;
constexpr int32_t kOfferedAbilities = 10;

// Control ids of the panels.
constexpr int32_t kSeatNameId = 1003;
constexpr int32_t kTemplateNationId = 1004;
constexpr int32_t kOptionRowId = 3000;  // + row 0..11
constexpr int32_t kWorldSizeId = 3012;
constexpr int32_t kEarlyDiplomacyId = 3013;
constexpr int32_t kSeatNationId = 4000;
constexpr int32_t kModifierId = 4001;  // + modifier 0..3
constexpr int32_t kAbilityToggleId = 4005;  // + ability index 0..9
constexpr int32_t kPointsLineId = 18;
constexpr int32_t kAbilityTextId = 19;

Window* BuildSetupMenu();
Window* BuildScenarioScreen();
Window* BuildMultiplayerScreen();
// Set-up screen 10: a seat of one's own for the chosen network game, joined with its button.
Window* BuildCustomScenarioScreen();
int32_t JoinNetworkGame(Button* button, int32_t user);

int32_t OnTemplateChoice(Button* button, int32_t n);
// Files matching a wildcard pattern in the current directory.
int32_t CountFiles(const char* pattern);
void AddSeatNameField(Window* window, int x, int y);
const char* GetSeatNameText(Window* window);
// Puts the name into seat 0 of the set-up game and into field 1003.
void SetSeatNameText(Window* window, const char* name);
void AddTemplateNationChoice(Window* window, int x, int y);
int32_t GetTemplateNationKey(Window* window);  // 0xffff without the choice
void AddScenarioOptionsPanel(Window* window, int x, int y, int32_t multiplayer);
void AddSeatPanel(Window* window, int x, int y);
void ApplyScenarioPanel(Window* window);
int32_t StartNewGame(Button* button, int32_t user);
int32_t CreateNetworkGame(Button* button, int32_t user);

// Validation of the human and computer spinners: their sum is kept at 6 at most.
int32_t LimitPlayerCounts(NumberSpinner* spinner, int32_t user);
// The budget: points left in the window's seat panel, the points line, the checks.
int32_t AbilityPointsLeft(WindowObject* window);
void ShowAbilityPoints(WindowObject* window);
int32_t ValidateModifier(NumberSpinner* spinner, int32_t user);
int32_t ToggleAbility(Button* button, int32_t index);
int32_t ResetSeatPanel(Button* button, int32_t user);
