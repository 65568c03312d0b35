// The whole-game harness: plays a game of computer seats turn after turn on the headless
// backend, without the screen modes, and prints the CRC-32 of every turn's saved game, so
// that separate processes, slicings, restarts and languages can be compared.
//
// tarvelon-harness [--dir D] [--seed S] [--seats K] [--turns N] [--slicing tick|still]
//                  [--idle-steps M] [--stop-after T] [--continue]
//                  [--language english|french|german] [--scenario NAME]
//
// One line per processed turn: "turn T crc XXXXXXXX". Exit 0 when the game ended (or the
// requested stop was reached); nonzero with a one-line reason otherwise. After every turn the
// files are checked: both exist, the record's turn has advanced and
// its CRC is the stored file's, no battle is left, ids are unique and owners in range, and at
// most 299 agreements stand.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "engine/crc32.h"
#include "engine/datalib.h"
#include "engine/debug.h"
#include "engine/handle_file.h"
#include "engine/memory.h"
#include "engine/strings.h"
#include "flow/game_file.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/node_status.h"
#include "flow/options.h"
#include "flow/random.h"
#include "flow/scenario_load.h"
#include "flow/game_info.h"
#include "flow/turn_files.h"
#include "flow/turn_process.h"
#include "mapview/map_host.h"
#include "model/model.h"
#include "model/model_state.h"
#include "model/thing.h"
#include "model/thing_store.h"
#include "model/turn_update.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "rules/agreements.h"
#include "rules/battle_records.h"
#include "rules/routes.h"

namespace {
constexpr int32_t kProcessingNodeState = 5;
constexpr int32_t kMaxAgreements = 299;
constexpr int32_t kLastOwner = 11;
constexpr int32_t kStepLimit = 2000000;  // frames per turn before the harness gives up

struct Options {
  std::string dir = ".";
  uint32_t seed = 1234;
  int32_t seats = 3;
  int32_t turns = 20;
  bool tick = true;
  int32_t idleSteps = 0;
  int32_t stopAfter = -1;
  bool resume = false;
  int32_t language = kLanguageEnglish;
  std::string scenario;
};

[[noreturn]] void Fail(const char* reason) {
  std::printf("error %s\n", reason);
  std::fflush(stdout);
  std::_Exit(2);
}

bool ParseArgs(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    auto take = [&]() -> const char* {
      if (!v) Fail("option without a value");
      ++i;
      return v;
    };
    if (a == "--dir") o->dir = take();
    else if (a == "--seed") o->seed = uint32_t(std::strtoul(take(), nullptr, 0));
    else if (a == "--seats") o->seats = std::atoi(take());
    else if (a == "--turns") o->turns = std::atoi(take());
    else if (a == "--slicing") o->tick = std::strcmp(take(), "still") != 0;
    else if (a == "--idle-steps") o->idleSteps = std::atoi(take());
    else if (a == "--stop-after") o->stopAfter = std::atoi(take());
    else if (a == "--continue") o->resume = true;
    else if (a == "--scenario") o->scenario = take();
    else if (a == "--language") {
      const std::string l = take();
      o->language = l == "french" ? kLanguageFrench : l == "german" ? kLanguageGerman : kLanguageEnglish;
    } else {
      return false;
    }
  }
  return o->seats >= 1 && o->seats <= kGameInfoSeats && o->turns >= 1 && o->seed != 0;
}

// The subsystems the model needs, without the screen, the mouse and the sound.
void StartSubsystems(const Options& o) {
  DebugInit();
  MemoryInit();
  OptionsInit();
  SetOption(kOptLanguage, o.language);
  TextLanguage = o.language;
  DataLibraryInit();
  if (StringsInit() != 0) Fail("strings not loaded");
  PlayersInit();
  SeedRandom(&gMainRandom, 1);
  SeedRandom(&gSecondRandom, 1);
  InstallMapModelHost();
  ModelInit();
  ResetGameModel();
}

GameInfo MakeGame(const Options& o) {
  GameInfo info{};
  if (!o.scenario.empty()) {
    if (LoadScenario(o.scenario.c_str(), &info) != 0) Fail("scenario not loaded");
  } else {
    std::snprintf(info.name, sizeof(info.name), "Harness %u", o.seed);
    info.settings.computerPlayers = uint8_t(o.seats);
    info.settings.nativeTribes = 4;
    info.settings.nativeDisposition = 1;
    info.settings.landSeeds = 6;
    info.settings.waterSeeds = 3;
    info.settings.resources = 2;
    info.settings.movement = 1;
    info.settings.difficulty = 1;
    info.settings.worldSize = 96;
    info.seatCount = o.seats;
    for (int32_t i = 0; i < o.seats; ++i) {
      PlayerSeat& s = info.seats[i];
      std::snprintf(s.name, sizeof(s.name), "Seat %d", i + 1);
      s.nation = uint8_t(i % 5);
    }
  }
  info.gameId = 0x48000000u | (o.seed & 0xffffffu);
  info.turn = 0;
  // The saves carry the record's version, and only this program's own version is read back.
  info.version = GetSaveVersion();
  info.settings.gameType = kGameTypeNetwork;
  info.settings.startingSeed = int32_t(o.seed);
  info.settings.turnLimit = o.turns;
  info.settings.winningScore = 0;
  for (int32_t i = 0; i < info.seatCount; ++i) {
    info.seats[i].playerId = uint8_t(i);
    info.seats[i].type = kSeatComputer;
    info.seats[i].turnStatus = kTurnWaiting;
  }
  return info;
}

void OpenGame(const GameInfo& info) {
  MergeListedGame(&info);
  SetCurrentGame(FindListedGame(info.gameId));
  if (!CurrentGame()) Fail("game not listed");
  SetMyStatus(kProcessingNodeState, "harness", info.gameId, 0, info.turn);
}

// The game of the files in the directory (its turn file names the id).
void ResumeGame(const Options& o) {
  const uint32_t id = 0x48000000u | (o.seed & 0xffffffu);
  if (ReadTurnFile(id, 0) != 0) Fail("turn file not read");
  GameInfo info{};
  BuildGameInfoRecord(&info);
  OpenGame(info);
}

std::string FileOf(uint32_t id, const char* extension) {
  char name[kGameFileNameSize];
  MakeGameFileName(name, extension, id);
  return name;
}

// The checks after every turn; a failure ends the run.
void CheckTurn(int32_t turnBefore) {
  const GameInfo* info = CurrentGame();
  const std::string game = FileOf(info->gameId, ".GU5"), turn = FileOf(info->gameId, ".TU5");
  if (!FileExists(game.c_str()) || !FileExists(turn.c_str())) Fail("game or turn file missing");
  if (info->turn != turnBefore + 1) Fail("the record's turn has not advanced");
  if (info->crc != Crc32File(game.c_str())) Fail("the record's CRC is not the game file's");
  for (int32_t i = 0; i < kBattleSlots; ++i)
    if (GetBattleState(i) != kBattleFree) Fail("a battle record is left");
  std::set<int32_t> ids;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    if (!e.thing) continue;
    if (!ids.insert(e.id).second) Fail("a thing id is used twice");
    if (e.thing->owner > kLastOwner) Fail("an owner out of range");
  }
  if (GetAgreementCount(GetAgreementList()) > kMaxAgreements) Fail("too many agreements");
}
}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, &o)) Fail("bad command line");
  setenv("U5BACKEND", "headless", 0);
  PlatformSetBackend(Backend::Headless);
  ClockUseVirtual(1000000000ull);
  ClockSetTickOnRead(o.tick);
  std::error_code ec;
  std::filesystem::create_directories(o.dir, ec);
  const std::string data = std::filesystem::absolute(TARVELON_GAME_DIR).string() + "/";
  if (chdir(o.dir.c_str()) != 0) Fail("directory not usable");
  setenv("U5DATA", data.c_str(), 1);
  StartSubsystems(o);

  if (o.resume) ResumeGame(o);
  else OpenGame(MakeGame(o));

  while (GetGamePhase() != kGamePhaseOver) {
    const int32_t before = CurrentGame()->turn;
    if (o.stopAfter >= 0 && before > o.stopAfter) break;
    int32_t state = StartProcess(CurrentGame(), 2);
    for (int32_t frames = 0; state != 0; ++frames) {
      if (frames > kStepLimit) Fail("turn processing does not end");
      for (int32_t k = 0; k < o.idleSteps; ++k) PathSearchStep();
      state = ContinueProcess();
    }
    std::printf("turn %d crc %08X\n", before, CurrentGame()->crc);
    std::fflush(stdout);
    CheckTurn(before);
  }
  return 0;
}
