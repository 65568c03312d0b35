// Every game is played from the game list: the list screens show saved games, network games,
// templates and saved scenarios, and a chosen game is opened by OpenListedGame, which decides
// from the game's type, its seats and the other machines what follows: taking a seat, waiting
// on the seat screen, turn processing, or loading the chosen seat's turn for the map screen.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/window.h"
#include "flow/game_info.h"
#include "flow/scenario_file.h"
#include "flow/scenario_load.h"
#include "flow/scenario_record.h"

class Button;

// 100 entries of a file name (15 bytes with the terminator) and a description (80 bytes).
constexpr int32_t kFileListMax = 100;
constexpr int32_t kFileNameBytes = 15;
constexpr int32_t kFileDescBytes = 80;
struct FileListEntry {
  char name[kFileNameBytes];
  char desc[kFileDescBytes];
};
struct FileList {
  FileListEntry entries[kFileListMax];
};

using ListFilterFn = GameInfo* (*)(int32_t filter, int32_t index);
using ListChooseFn = int32_t (*)(Button* button, int32_t key);

constexpr int32_t kListControlId = 8000;
constexpr int32_t kListOkId = 8001;
constexpr int32_t kListDeleteId = 8002;
constexpr int32_t kListDetailsId = 8100;
constexpr int32_t kNetworkHintId = 8101;
constexpr int32_t kSeatScreenId = 4608;
constexpr int32_t kSeatStatusLineId = 4609;
constexpr int32_t kSeatButtonId = 4864;  // + seat
constexpr int32_t kTurnDoneWindowId = 290;
constexpr int32_t kProcessLineId = 291;
// The advice of the game's message boxes and their OK buttons.
constexpr int32_t kMessageBoxAdvice = 570;
constexpr int32_t kMessageOkAdvice = 571;
// The seat screen's button that starts the turn without the players still missing.
constexpr int32_t kStartWithoutAdvice = 572;

// A list of games (records, filter) or of files.
class SetupListWindow : public Window {
 public:
  SetupListWindow(int width, int height);
  ~SetupListWindow() override;
  std::vector<GameInfo*>* records = nullptr;  // unused: the game list is reached by the filter
  ListFilterFn filterFn = nullptr;
  int32_t showSeats = 0;
  FileList* files = nullptr;  // owned
  int32_t filter = 0;
  int32_t count = 0;
  ListChooseFn chooseFn = nullptr;
  ListChooseFn deleteFn = nullptr;
  int32_t pbemButton = 0;
  int32_t adviceOk = 0, adviceDelete = 0, adviceBack = 0;
  std::string title;
};

// The game-list filters 1 to 4: the listed game at index when it passes, else null.
GameInfo* GameListFilter(int32_t filter, int32_t index);
SetupListWindow* NewGameListWindow(int32_t filter, StringId title, ListChooseFn choose, ListChooseFn erase,
                                   const int32_t advice[4], int32_t showSeats, int32_t pbemButton);
SetupListWindow* NewFileListWindow(FileList* files, int32_t count, StringId title, ListChooseFn choose,
                                   ListChooseFn erase, const int32_t advice[4]);
void SetupListLayout(SetupListWindow* window);
// The network screens' hint: a line at (x, y) that tells the player how to open a network
// while none is open (NetworkHintText), and is empty while one is. NetworkHintTick, as the
// window's close callback, keeps it following the network from frame to frame; a screen that
// needs no network in some of its uses sets its own text with SetNetworkHint.
const char* NetworkHintText();
void AddNetworkHint(Window* window, int x, int y, int width, const char* text);
void SetNetworkHint(Window* window, const char* text);
int NetworkHintTick(Window* window, int code);
void RefillSetupList(SetupListWindow* window);
// The files of a pattern (at most 100, sorted; names longer than 14 characters are left out).
int32_t CollectFiles(const char* pattern, FileList* list);
int32_t CollectTemplateFiles(FileList* list);
int32_t CollectSavedScenarios(FileList* list);
void RemoveFileListEntry(SetupListWindow* window, int32_t index);

// The current set-up screen (0..27).
int32_t GetSetupScreen();
// The shared button callback: the user value is the next screen; 6667 cancels a file receive
// on screens 15 and 16 and goes to screen 2.
constexpr int32_t kSetupCancelCode = 6667;
int32_t OnSetupButton(Button* button, int32_t next);

// Builders of set-up screens 4, 6, 7, 8, 9, 11 and 14, and the two pickers of screen 3.
Window* BuildLoadScreen();
Window* BuildSavedGameList();
Window* BuildSavedScenarioList();
Window* BuildNewNetGameList();
Window* BuildNetGameList();
Window* BuildTurnDoneScreen();
Window* EnterMapScreen();
Window* BuildSeatScreen();
Window* BuildPlayerInfoScreen();
int32_t OnTemplateListButton(Button* button, int32_t user);
int32_t OnScenarioListButton(Button* button, int32_t user);
Window* ShowTemplateList();
Window* ShowSavedScenarioList();

// Choose and delete callbacks of the lists.
int32_t OpenGameFromList(Button* button, int32_t index);
int32_t OpenScenarioFromList(Button* button, int32_t index);
int32_t ChooseSavedScenario(Button* button, int32_t index);
int32_t LoadTemplateFile(Button* button, int32_t index);
int32_t ConfirmDeleteGame(Button* button, int32_t index);
int32_t ConfirmDeleteFile(Button* button, int32_t index);

// Opening and playing.
void OpenListedGame(uint32_t id);
int32_t CheckPeerVersions();
int32_t AllHumansHandedIn(const GameInfo* info);
int32_t CountHumanSeats(const GameInfo* info);
void FillComputerSeats(GameInfo* info);
void StartSetupProcess();
void ContinueSetupProcess();
int32_t LoadListedGame();
// Back to set-up screen 2 (in mode 2) with this node in the set-up state; a message that is not
// empty is shown in a box over the menu (give it in the game's language). Always 1.
int ReturnToSetupMenu(const char* message);
// A modal box with the text and an "OK" button.
Window* ShowMessageBox(const char* text);
int32_t ChooseSeat(Button* button, int32_t seat);
int SeatScreenTick(Window* window, int code);
int32_t OnBattleChoiceButton(Button* button, int32_t user);

// A labelled name field of 30 characters with the control id and advice topic, filled with
// the text.
void AddNameField(Window* window, StringId label, int32_t id, int32_t topic, int x, int y, const char* text);
// A copy of the text of the window's name field id (valid until the next call), or null
// without it.
const char* GetNameFieldText(Window* window, int32_t id);
// The game-name field (control 1002) that the new-game screens and the save dialog share.
constexpr int32_t kGameNameId = 1002;
// The advice topics of the game-name field and of the new-game form's seat-name field.
constexpr int32_t kGameNameAdvice = 524;
constexpr int32_t kSeatNameAdvice = 525;
void AddNameEntryField(Window* window, int x, int y, const char* text);
const char* GetNameEntryText(Window* window);

// The template choices "custom" and "none", the new-game screen's options tab, and the number
// of seat abilities.
constexpr int32_t kTemplateCustom = 0;
constexpr int32_t kTemplateNone = 6;
constexpr int32_t kOptionsTab = 3000;
constexpr int32_t kAbilityCount = 13;
// A seat has 40 points for its four modifiers and its abilities; each ability costs its entry.
constexpr int32_t kAbilityBudget = 40;
extern const int32_t AbilityCosts[kAbilityCount];
// Gives a computer seat its nation's profile: the profile's abilities, and shares of the points
// left for its modifiers. A nation without a profile is left as it is.
void ApplyNationProfile(PlayerSeat* seat);

// The scenario editor's flag: on while a scenario is being made or edited.
void SetScenarioEditMode(int32_t on);
int32_t IsScenarioEditMode();

// State kept across the screens.
GameInfo& SetupGame();
int32_t& TemplateChoice();
int32_t& SetupPanel();
int32_t& SeatTabVisited();
uint32_t& SavedScenarioId();
int32_t& ComputerMaximum();
uint8_t* AbilityToggles();  // 13 entries
int32_t& ChosenSeat();
int32_t& ListSelectionMemory();
int32_t& ShowListDetails();
int32_t& MissingHumans();
uint8_t* SeatEnabled();  // 7 flags
std::string& ProcessStatusText();
int32_t& OpenAfterSend();
