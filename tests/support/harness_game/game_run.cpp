/*
 * Runs a game turn by turn without a screen: it parses the command line, sets up the process,
 * creates or resumes and lists the game, processes each turn to its end, and checks the files and
 * the model after it. A run calls PrepareGameRun once, then FinishNewGame and OpenGame or
 * ResumeGame, then alternates ProcessOneTurn and CheckTurn while MoreTurns holds; CloseGame resets
 * the model so that another game can follow. Any failed check goes through RunFail, which ends the
 * process with status 2.
 */
#include "tests/support/harness_game/game_run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "ai/ai_state.h"
#include "app/hooks.h"
#include "engine/byte_order.h"
#include "engine/crc32.h"
#include "engine/datalib.h"
#include "engine/debug.h"
#include "engine/handle_file.h"
#include "engine/memory.h"
#include "engine/options.h"
#include "engine/random.h"
#include "engine/strings.h"
#include "flow/battle_phase.h"
#include "flow/game_file.h"
#include "flow/game_list.h"
#include "flow/node_status.h"
#include "flow/turn_files.h"
#include "flow/turn_process.h"
#include "mapview/map_host.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/thing.h"
#include "model/thing_store.h"
#include "model/trade_offers.h"
#include "model/unit.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "rules/agreements.h"
#include "rules/battle_records.h"
#include "rules/game_state.h"
#include "rules/routes.h"
#include "rules/shipments.h"
#include "rules/turn_update.h"

namespace {
constexpr int32_t kProcessingNodeState = 5;
constexpr int32_t kMaxAgreements = 299;
constexpr int32_t kLastOwner = 11;
constexpr int32_t kStepLimit = 2000000;  // frames per turn before the run gives up
constexpr uint32_t kRunIdBase = 0x48000000u;

// What the model holds must be sound, whether live or read back from the game file.
void CheckModel() {
  // After a turn, every battle slot must be free, each live thing's id unique, every owner at most
  // kLastOwner and no unit still engaged; occupied trade-offer and shipment slots must hold types,
  // goods and players within range.
  for (int32_t i = 0; i < kBattleSlots; ++i)
    if (GetBattleState(i) != kBattleFree) RunFail("a battle record is left");
  std::set<int32_t> ids;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    if (!e.thing) continue;
    if (!ids.insert(e.id).second) RunFail("a thing id is used twice");
    if (e.thing->owner > kLastOwner) RunFail("an owner out of range");
    if (e.thing->kind == kKindUnit && (static_cast<Unit*>(e.thing)->unitFlags & kUnitEngaged))
      RunFail("a unit is still engaged");
  }
  for (int32_t slot = 0; slot < kTradeOfferSlots; ++slot) {
    const uint8_t* offer = GetTradeOffer(slot);
    // A slot whose target field holds kFreeOffer is empty and skipped; any occupied slot below
    // kFirstOfferSlot fails the check.
    if (GetLeS32(offer + kOfferTargetOffset) == kFreeOffer) continue;
    const int32_t type = GetLeS32(offer + kOfferTypeOffset), good = GetLeS32(offer + kOfferGoodOffset);
    if (slot < kFirstOfferSlot || type < kOfferSale || type > kOfferRoute || good < 0 ||
        good >= kCommodityCount || offer[kOfferPlayerOffset] >= kPlayerSeats)
      RunFail("a trade offer slot holds an unsound offer");
  }
  for (int32_t slot = 0; slot < kShipmentSlots; ++slot) {
    const Shipment* s = GetShipment(slot);
    if (s->tag == kFreeShipment) continue;
    if (s->tag < 0 || s->turnsLeft < 0 || s->kind >= kDroppedKinds || s->good < 0 ||
        s->good >= kCommodityCount)
      RunFail("a shipment slot holds an unsound shipment");
  }
  if (GetAgreementCount(GetAgreementList()) > kMaxAgreements) RunFail("too many agreements");
}
}  // namespace

bool ParseGameRunOption(int argc, char** argv, int* i, GameRunOptions* o) {
  const std::string a = argv[*i];
  // take returns the next argument as the option's value and moves *i onto it, so the caller's
  // loop skips it; a missing value ends the run.
  auto take = [&]() -> const char* {
    if (*i + 1 >= argc) RunFail("option without a value");
    return argv[++*i];
  };
  if (a == "--dir") o->dir = take();
  else if (a == "--seed") o->seed = uint32_t(std::strtoul(take(), nullptr, 0));
  else if (a == "--turns") o->turns = std::atoi(take());
  else if (a == "--slicing") o->tick = std::strcmp(take(), "still") != 0;
  else if (a == "--idle-steps") o->idleSteps = std::atoi(take());
  else if (a == "--stop-after") o->stopAfter = std::atoi(take());
  else if (a == "--continue") o->resume = true;
  else if (a == "--first-game") o->firstGame = uint32_t(std::strtoul(take(), nullptr, 0));
  else if (a == "--language") {
    const std::string l = take();
    o->language = l == "french" ? kLanguageFrench : l == "german" ? kLanguageGerman : kLanguageEnglish;
  } else {
    return false;
  }
  return true;
}

void RunFail(const char* reason) {
  std::printf("error %s\n", reason);
  std::fflush(stdout);
  // _Exit ends the process without running atexit handlers or flushing streams, so the fflush
  // above is what gets the error line out.
  std::_Exit(2);
}

void PrepareGameRun(const GameRunOptions& o) {
  setenv("U5BACKEND", "headless", 0);
  PlatformSetBackend(Backend::Headless);
  ClockUseVirtual(1000000000ull);
  ClockSetTickOnRead(o.tick);
  std::error_code ec;
  std::filesystem::create_directories(o.dir, ec);
  // The game directory is made absolute before the chdir below, because a relative path would then
  // resolve inside the run directory.
  const std::string data = std::filesystem::absolute(TARVELON_GAME_DIR).string() + "/";
  if (chdir(o.dir.c_str()) != 0) RunFail("directory not usable");
  setenv("U5DATA", data.c_str(), 1);
  DebugInit();
  MemoryInit();
  OptionsInit();
  SetOption(kOptLanguage, o.language);
  TextLanguage = o.language;
  DataLibraryInit();
  if (StringsInit() != 0) RunFail("strings not loaded");
  PlayersInit();
  SeedRandom(&gMainRandom, 1);
  SeedRandom(&gSecondRandom, 1);
  InstallHooks();
  InstallMapModelHost();
  ModelInit();
  ResetGameModel();
}

// The low 24 bits of the seed go under the fixed high byte: seed 1234 (0x4D2) gives 0x480004D2,
// and seeds that differ only above bit 23 share an id.
uint32_t RunGameId(uint32_t seed) { return kRunIdBase | (seed & 0xffffffu); }

void FinishNewGame(GameInfo* info, const GameRunOptions& o) {
  info->gameId = RunGameId(o.seed);
  info->turn = 0;
  // The saves carry the record's version, and only this program's own version is read back.
  info->version = GetSaveVersion();
  info->settings.gameType = kGameTypeNetwork;
  info->settings.startingSeed = int32_t(o.seed);
  info->settings.turnLimit = o.turns;
  info->settings.winningScore = 0;
  for (int32_t i = 0; i < info->seatCount && i < kGameInfoSeats; ++i) {
    info->seats[i].playerId = uint8_t(i);
    info->seats[i].turnStatus = kTurnWaiting;
  }
}

void OpenGame(const GameInfo& info) {
  // The game is merged into the game list before the lookup, so CurrentGame points at the listed
  // record; a lookup that finds nothing ends the run.
  MergeListedGame(&info);
  SetCurrentGame(FindListedGame(info.gameId));
  if (!CurrentGame()) RunFail("game not listed");
  SetMyStatus(kProcessingNodeState, "harness", info.gameId, 0, info.turn);
}

void ResumeGame(uint32_t seed) {
  if (ReadTurnFile(RunGameId(seed), 0) != 0) RunFail("turn file not read");
  GameInfo info{};
  BuildGameInfoRecord(&info);
  OpenGame(info);
}

void CloseGame() { ResetGameModel(); }

std::string GameFileOf(uint32_t id, const char* extension) {
  char name[kGameFileNameSize];
  MakeGameFileName(name, extension, id);
  return name;
}

int32_t ProcessOneTurn(const GameRunOptions& o, TurnWatcher* watcher) {
  // The turn number is taken before processing, which advances the record's turn; it is the value
  // that CheckTurn compares against and that the watcher receives.
  const int32_t before = CurrentGame()->turn;
  int32_t state = StartProcess(CurrentGame(), 2);
  // Each pass is one frame: the idle path-finder steps, then one ContinueProcess between the
  // watcher calls; a state of 0 ends the turn, and more than kStepLimit frames ends the run.
  for (int32_t frames = 0; state != 0; ++frames) {
    if (frames > kStepLimit) RunFail("turn processing does not end");
    for (int32_t k = 0; k < o.idleSteps; ++k) PathSearchStep();
    if (watcher) watcher->BeforeStep(before);
    state = ContinueProcess();
    if (watcher) watcher->AfterStep(before);
  }
  return before;
}

void CheckTurn(int32_t turnBefore) {
  const GameInfo* info = CurrentGame();
  const std::string game = GameFileOf(info->gameId, ".GU5"), turn = GameFileOf(info->gameId, ".TU5");
  if (!FileExists(game.c_str()) || !FileExists(turn.c_str())) RunFail("game or turn file missing");
  if (info->turn != turnBefore + 1) RunFail("the record's turn has not advanced");
  if (info->crc != Crc32File(game.c_str())) RunFail("the record's CRC is not the game file's");
  // The live model is checked first; then the turn file and the game file are read back, replacing
  // it, and the result is checked again, so both what was processed and what was saved must pass.
  CheckModel();
  if (ReadTurnFile(info->gameId, 0) != 0) RunFail("the turn file does not read back");
  if (LoadGame() != 0) RunFail("the game file does not read back");
  CheckModel();
}

bool MoreTurns(const GameRunOptions& o) {
  // With stopAfter 3, processing turn 3 makes the turn 4 and MoreTurns turns false, so turns 0 to
  // 3 are processed; -1 turns the stop off.
  return GetGamePhase() != kGamePhaseOver && !(o.stopAfter >= 0 && CurrentGame()->turn > o.stopAfter);
}

int32_t BattleOutcomeWatch::Step() {
  const bool outcome =
      GetMyNodeState() == kNodeOutcomeKnown && !CurrentNetBattleApplied() && CurrentNetBattle() >= 0;
  const bool fresh = outcome && !inOutcome_;
  inOutcome_ = outcome;
  return fresh ? CurrentNetBattle() : -1;
}

int64_t PeakMemoryKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6);
  return 0;
}
