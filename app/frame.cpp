// GameInit builds the game's tables once the engine's rows have run and enters the first
// mode; each mode's enter and leave belong to the screen that the mode shows.
#include "app/frame.h"

#include "ai/ai_driver.h"
#include "app/hooks.h"
#include "app/intro.h"
#include "app/meeting_room.h"
#include "app/options_dialog.h"
#include "app/startup_screen.h"
#include "dialogs/advisor.h"
#include "dialogs/message_lists.h"
#include "dialogs/unit_list.h"
#include "engine/options.h"
#include "engine/random.h"
#include "engine/startup.h"
#include "flow/game_list.h"
#include "flow/node_status.h"
#include "flow/turn_process.h"
#include "mapview/battle_screen.h"
#include "mapview/map_host.h"
#include "mapview/map_screen.h"
#include "mapview/map_tiles.h"
#include "model/players.h"
#include "model/tutorial_file.h"
#include "platform/keyboard.h"
#include "rules/battle_search.h"
#include "rules/game_state.h"
#include "rules/turn_update.h"

namespace {
bool gInitialised = false;
}  // namespace

void LeaveMode(int32_t mode) {
  switch (mode) {
    case 1: IntroLeave(); break;
    case 2: StartupLeave(); break;
    case 3: ExitLeave(); break;
    case 4: MapScreenLeave(); break;
    case 5: CombatScreenLeave(); break;
    default: break;
  }
}

void EnterMode(int32_t mode, int32_t argument) {
  switch (mode) {
    case 1: IntroEnter(); break;
    case 2: StartupEnter(argument); break;
    case 3: ExitEnter(); break;
    case 4: MapScreenEnter(); break;
    case 5: CombatScreenEnter(); break;
    default: break;
  }
}


int GameInit() {
  Checkpoint("gameInit");
  SetMyState(0);
  ComputeVersionWord();
  SetMyVersionWord();
  SeedRandom(&gMainRandom, 1);
  SeedRandom(&gSecondRandom, 1);
  ClearAdviceFlags();
  ResetAdvisor();
  LoadTutorialState();
  ResetExitCountdown();
  ResetOptionsDialogPosition();
  ResetNetStatusWindowPosition();
  ResetUnitListFilters();
  ResetGameConflict();
  gGameMode = GameModeCallbacks{};
  InstallHooks();
  InstallMapModelHost();
  ModelInit();
  ConstructAiGlobals();
  ResetGameModel();
  ResetTurnProcess();
  InitMeetingRoom();
  InitBattleSearch();
  InitCombatScreen();
  // The terrain tiles, and the shading ramps and textures that boxes and fills draw with.
  MapTilesInit(GetOption(kOptFinalZoom));
  // Either Shift key held at start-up skips the introduction.
  SetGameMode((KbdShiftFlags() & (kShiftRight | kShiftLeft)) ? 2 : 1, 0);
  gInitialised = true;
  Checkpoint("GameInit");
  return 0;
}

int GameShutdown() {
  if (!gInitialised) return 0;
  gInitialised = false;
  // The screen on show goes as a mode change takes it, with its objects and windows, before the
  // rows below free them; a fatal stop skips it, as its screen may be what failed.
  if (!gFatalFlag) SetGameMode(0, 0);
  SaveTutorialState();
  ResetTurnProcess();  // no seat plays once the game is shut down
  ModelShutdown();
  MapTilesShutdown();
  ShutdownBattleSearch();
  ClearMessageBuilders();
  return 0;
}
