// Benchmark set-up for windows and dialogs: the headless screen with the game's data, strings,
// fonts and sprites, and a model host whose playing seat is seat 0.
#pragma once
#include <cstdlib>

#include "bench/bench_screen.h"
#include "engine/datalib.h"
#include "engine/font.h"
#include "engine/sprite_file.h"
#include "engine/strings.h"
#include "model/host.h"

class SeatZeroHost : public ModelHost {
 public:
  int32_t GetCurrentPlayer() override { return 0; }
};

// Starts it all on first call; later calls do nothing. False the first time it is called.
inline bool StartDialogScreen() {
  if (StartHeadlessScreen()) return true;
  ::setenv("U5DATA", TARVELON_GAME_DIR, 1);
  DataLibraryInit();
  StringsInit();
  FontInit();
  SpritesInit(0);
  static SeatZeroHost host;
  SetModelHost(&host);
  return false;
}
