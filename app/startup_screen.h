// Screen mode 2, the host of the start-up and set-up screens: the start picture with its
// hidden labels, the set-up screen that the node state calls for, and every frame the
// ambience, the reopen and rejoin requests, the options dialog and network status window, the
// game-list conflict box, the game-list request timer and the set-up processing step.
#pragma once
#include <cstdint>

struct DisplayObject;

void StartupEnter(int32_t argument);
void StartupLeave();
void StartupFrame();
int StartupIdle(int32_t pass);
void StartupMouse(int32_t event, int32_t position, int32_t buttons);
void StartupKey(int32_t ascii, int32_t scan, int32_t shift);

// The next start-up frame rebuilds the current set-up screen (screens 2, 6 and 7) or reopens
// the current listed game (screen 11); 1.
int RequestSetupReopen();
// The next start-up frame reopens the current listed game; 1.
int RequestRejoinGame();
// Asks for ambient loop 10 when the 4-second slot of the time base changed, or when forced.
void RefreshStartupAmbience(int force);

// The hidden labels of the start picture: six spots, each a 5 x 5 rectangle.
constexpr int32_t kStartupSpots = 6;
constexpr int32_t kStartupPictureSwapClicks = 3;
struct StartupSpot {
  int16_t left, top, right, bottom;  // right and bottom exclusive
  char label[5];
  uint8_t colour;
};
extern const StartupSpot kStartupSpotTable[kStartupSpots];
// Starts the rising label of a spot; null when no display object is free.
DisplayObject* AddStartupLabel(int32_t spot);

// Inspection for tests.
bool StartupLabelInFlight();
int32_t StartupSpotZeroClicks();
const char* StartupBackgroundName();
