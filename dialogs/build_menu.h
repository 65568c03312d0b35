// The build menu, from which a colony adds one of eleven building types (the pick arms the map
// screen's placement), gated in the tutorial to the building the tutorial asks for next; and
// the scenario editor's two tool windows: the placement palette (a colony and its size, the
// buildings, the unit classes) and the seat choice.
#pragma once
#include <cstdint>

class Button;
class Window;

constexpr int32_t kBuildMenuId = 23060;
constexpr int32_t kPlacePaletteId = 23061;
constexpr int32_t kSeatChoiceId = 34567;
constexpr int32_t kSeatChoiceListId = 34568;
constexpr int32_t kPaletteSizeId = 23062;
// Building buttons carry 100 + type, unit buttons 200 + class, the colony button 99.
constexpr int32_t kBuildButtonBase = 100;
constexpr int32_t kUnitButtonBase = 200;
constexpr int32_t kColonyButtonId = 99;
constexpr int32_t kNoSeatKey = 99;

// Without a window (key B) the menu builds for the selected own colony or building and opens
// nothing without one.
void OpenBuildMenu(Window* from = nullptr, int32_t unused = 0);
int32_t OnBuildMenuChoice(Button* button, int32_t type);
// The next type of the tutorial's order 2, 8, 5, 10 that the seat has not built, or -1.
int32_t TutorialNextBuilding();
// Whether the playing seat owns a building of the type; farms count by their land.
int32_t SeatHasBuilding(int32_t type);
void OpenEditorPlacePalette();
void OpenEditorPlayerChoice();
int32_t OnPlaceColonyButton(Button* button, int32_t unused);
int32_t OnPlaceUnitButton(Button* button, int32_t unitClass);
// The size a colony (and the units and buildings) placed by the editor get.
extern int32_t EditorColonySize;
int32_t EditorPaletteSize();
// The tutorial's step back to its start, for the game now open.
void ResetTutorialBuildStep();
