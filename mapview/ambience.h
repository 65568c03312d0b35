// The ambient sound director: while the map screen runs, a census of the seen cells on the
// screen chooses the background loop that suits the land in view, a river loop, a colony loop
// and now and then an animal call, and cross-fades them. It also plays the loops that other
// screens ask for (menu, battle, end of game), the named loops of the advice and discovery
// dialogs, and the looping sounds of the building panels. Every sound is a channel of the
// sound layer marked with a tag whose high byte names its kind.
#pragma once
#include <cstdint>

#include "media/sound_tags.h"

// Ambience indexes.
constexpr int32_t kAmbienceNone = 0;
constexpr int32_t kAmbienceMountainWind = 4;
constexpr int32_t kAmbienceBattle = 7;
constexpr int32_t kAmbienceMenu = 10;
constexpr int32_t kAmbienceEnd = 11;
constexpr int32_t kAmbienceCount = 12;

constexpr int32_t kCensusRowsPerStep = 6;
constexpr int32_t kCensusTerrainCounters = 6;

struct AmbienceCounters {
  int32_t censusRow;
  int32_t terrain[kCensusTerrainCounters];
  int32_t rivers;
  int32_t built;
  uint32_t victoryStart;  // time-base tick; 0 when the victory loop is not running
};
AmbienceCounters& MapAmbienceCounters();

// full = 1 restarts the census (map screen entry); 0 runs one step (every map frame). 0.
int32_t MapAmbienceCensus(int32_t full);
// Cross-fades the ambience loop to index (0 silence).
void MapSetAmbience(int32_t index);
// The index last asked for, whether or not sound plays.
int32_t MapRequestedAmbience();
// Starts (or fades to its volume) or fades out one named loop.
void MapAmbienceLoop(int32_t tag, int32_t on);
// The looping sound of a colony's (or, native set, a village's) building of type 0..11.
void PlayBuildingSound(int32_t type, int32_t native);
void StopBuildingSounds();
bool IsBuildingSoundPlaying();
// One animal call (codes 0x1401..0x1406), at zoom levels 6 to 8 only.
void PlayAnimalCall(int32_t code);
// Seen by the playing seat, and the centre of the cell lies on the screen.
bool IsCellOnScreen(int32_t x, int32_t y);

// The sample names, for the ambience index, a tag of the named loops or an animal call, and a
// building type; null when there is none.
const char* AmbienceSampleName(int32_t index);
const char* LoopSampleName(int32_t tag);
const char* BuildingSoundName(int32_t type, bool native);
