// The new-game step counter runs 0 .. 6, one step per frame of turn processing: seed and start
// the map generator, run it to the end, find the height, water and river features, place the
// sites, then make the seats' start (objects, start areas, colours, ships, revealed discs),
// the native villages, the diplomacy and the computer players.
#include "flow/new_game.h"

#include "engine/frame_step.h"
#include "engine/random.h"
#include "engine/startup.h"
#include "engine/strings.h"
#include "flow/game_list.h"
#include "flow/host.h"
#include "flow/scenario_load.h"
#include "flow/setup_lists.h"
#include "flow/turn_files.h"
#include "flow/turn_process.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/map_cells.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/seat_checks.h"
#include "model/thing.h"
#include "model/thing_store.h"
#include "platform/keyboard.h"
#include "rules/diplomacy.h"
#include "rules/map_generator.h"
#include "rules/map_sites.h"
#include "rules/place_names.h"
#include "rules/unit_movement.h"

namespace {
// Indexed by nation 0 to 8 through NationColor, which maps any other nation to index 0.
constexpr uint8_t kNationColours[9] = {3, 2, 9, 5, 0, 6, 7, 10, 6};
constexpr int32_t kCityCentreType = 0;
constexpr int32_t kFatalNoGame = 15;

// The step InitNewGameStep runs next; it stays at 6 once the world is complete, until
// ResetNewGameSteps sets it back to 0.
int32_t gStep = 0;

// A starting seed of 0 means none was chosen, so the game id seeds the generator instead.
uint32_t GameSeed(const GameInfo& info) {
  return info.settings.startingSeed != 0 ? uint32_t(info.settings.startingSeed) : info.gameId;
}

void SetStatus(StringId id) { ProcessStatusText() = GetString(id); }

// Step 6: the seats' start on the fresh map.
void MakeSeatsStart() {
  // The things are cleared first, so the start is built on an empty list; SearchStartArea runs
  // before the start positions are read.
  DeleteAllThings();
  InitPlayerStats();
  ClearAdviceFlags();
  SearchStartArea();
  const GameInfo* info = CurrentGame();
  const bool oneHuman = info && info->settings.gameType == kGameTypeLocal;
  // The Shift colour applies only to seat 0, in a local game of one human, with either Shift key
  // held on that frame.
  const bool shift = (KbdShiftFlags() & (kShiftRight | kShiftLeft)) != 0;
  uint8_t* colours = GetSeatColours();
  const StartPoint* starts = GetStartPositions();
  // Bounded by both the player count and the seat array; start positions are in world units,
  // divided down to the cell each disc centres on.
  for (int32_t i = 0; i < GetPlayerCount() && i < kPlayerSeats; ++i) {
    colours[i] = NationColor(PlayerNation(i));
    if (i == 0 && oneHuman && shift) colours[i] = kShiftColour;
    PlaceScenarioShips(i, 0);
    RevealDisc(i, kStartRevealRadius, starts[i].x / kWorldUnitsPerCell, starts[i].y / kWorldUnitsPerCell);
  }
  RefreshThingsForTurn();
  PlaceNativeVillages();
  DipNewGame();
  FlowHooks().InitAi();
}
}  // namespace

uint8_t NationColor(int32_t nation) {
  // For example, nation 9 or -1 takes index 0's colour.
  return kNationColours[nation >= 0 && nation < 9 ? nation : 0];
}

void ResetNewGameSteps() { gStep = 0; }
int32_t NewGameStep() { return gStep; }

int32_t InitNewGameStep() {
  // No player is current while the world is built; each call does one step and brackets it with
  // the two checkpoints.
  SetCurrentPlayer(-1);
  Checkpoint("gameInit 1");
  switch (gStep) {
    case 0: {
      const GameInfo* info = CurrentGame();
      if (!info) FatalError(kFatalNoGame, "NULL CURRENTGAME IN INIT\n");
      SeedRandom(&gMainRandom, GameSeed(*info));
      ClearMap();
      MapGenStart();
      SetStatus(MakeStringId("GMS2"));
      ++gStep;
      break;
    }
    // The generator may need many frames: the step advances only on the frame MapGenStep reports
    // done, and 1 is returned meanwhile.
    case 1:
      if (MapGenStep()) {
        SetStatus(MakeStringId("GMS3"));
        ++gStep;
      }
      break;
    case 2:
      ClearSiteTable();
      Checkpoint("Peaks 1");
      FindHeightFeatures();
      Checkpoint("Peaks 2");
      SetStatus(MakeStringId("GMS4"));
      ++gStep;
      break;
    case 3:
      // The water features are the regions the site finder names (lakes, bays, seas).
      FindRegionFeatures();
      SetStatus(MakeStringId("GMS5"));
      ++gStep;
      break;
    case 4:
      FindRiverFeatures();
      SetStatus(MakeStringId("GMS6"));
      ++gStep;
      break;
    case 5:
      PlaceSites();
      CentreFeatureLabels();
      SetStatus(MakeStringId("GMS7"));
      ++gStep;
      break;
    // Step 6, or any other value, builds the seats' start without advancing gStep, so a further
    // call would build it again; the caller stops at the 0.
    default:
      MakeSeatsStart();
      Checkpoint("gameInit 2");
      return 0;
  }
  Checkpoint("gameInit 2");
  return 1;
}

int32_t StartFromScenario() {
  SetCurrentPlayer(-1);
  // The serial and the settings block are saved before LoadGame and put back after it, so the new
  // game keeps its own values whatever the load stores.
  const uint32_t id = GetSaveSerial();
  uint8_t settings[kGameSettingsSize];
  GetGameSettingsBlock(settings);
  LoadGame();
  SavedScenarioId() = 0;
  SetGameSettings(settings);
  SetSaveSerial(id);
  // Without a current game the generator is left unseeded.
  if (const GameInfo* info = CurrentGame()) SeedRandom(&gMainRandom, GameSeed(*info));
  const int32_t players = GetPlayerCount();
  // Only things whose owner is below the player count reveal: a type 0 building reveals its
  // owner's build radius at its level, a unit reveals kStartRevealRadius, and anything else
  // reveals nothing.
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || t->owner >= players) continue;
    if (t->kind == kKindBuilding && t->GetType() == kCityCentreType)
      RevealAroundThing(t, ComputeBuildRadius(t->owner, t->GetLevel()));
    else if (t->kind == kKindUnit)
      RevealAroundThing(t, kStartRevealRadius);
  }
  InitPlayerStats();
  ClearAdviceFlags();
  for (int32_t i = 0; i < players && i < kPlayerSeats; ++i) PlaceScenarioShips(i, 0);
  return 1;
}

void InitPlayerStats() {
  // Every seat starts empty, also one past the game's seats that an earlier game used.
  for (int32_t i = 0; i < kPlayerSeats; ++i) {
    PlayerEconomy* e = GetPlayerEconomy(i);
    *e = PlayerEconomy{};
    // Seats at or beyond the player count, and seats without a player record, keep the zeroed
    // record.
    const PlayerRecord* p = i < GetPlayerCount() ? FindPlayer(i) : nullptr;
    if (!p) continue;
    // The four modifiers fill percent 0 to 3 in this order; each feature slot keeps its key and a
    // 1 or 0 for whether the key is set.
    e->percent[0] = p->colonyModifier;
    e->percent[1] = p->explorationModifier;
    e->percent[2] = p->combatModifier;
    e->percent[3] = p->diplomacyModifier;
    for (int32_t k = 0; k < kFeatureSlots; ++k) {
      e->featureKey[k] = p->abilities[k];
      e->featureByte[k] = p->abilities[k] != 0 ? 1 : 0;
    }
  }
}

void RevealDisc(int32_t player, int32_t radius, int32_t cellX, int32_t cellY) {
  // Nothing is revealed before the map cells exist, or for a negative radius, since the loops then
  // make no pass.
  if (!gMapCells) return;
  for (int32_t dy = -radius; dy <= radius; ++dy)
    for (int32_t dx = -radius; dx <= radius; ++dx) {
      const int32_t x = cellX + dx, y = cellY + dy;
      // At radius 4, offset (4,0) stays (16 <= 16) and (3,3) is skipped (18 > 16), which leaves 49
      // cells before clipping at the map's edges.
      if (dx * dx + dy * dy > radius * radius) continue;
      if (x < 0 || x >= kMapSide || y < 0 || y >= kMapSide) continue;
      SetCellSeen(player, x, y);
    }
}

void RevealAroundThing(Thing* thing, int32_t radius) {
  if (!thing) return;
  // The thing's world position is made whole and divided by kWorldUnitsPerCell to give its cell.
  RevealDisc(thing->owner, radius, WorldInt(thing->x) / kWorldUnitsPerCell,
             WorldInt(thing->y) / kWorldUnitsPerCell);
}
