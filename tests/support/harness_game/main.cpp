// The whole-game harness: plays a game of computer seats turn after turn on the headless
// backend, without the screen modes, and prints the CRC-32 of every turn's saved game, so
// that separate processes, slicings, restarts and languages can be compared.
//
// tarvelon-harness [--dir D] [--seed S] [--seats K] [--turns N] [--slicing tick|still]
//                  [--idle-steps M] [--stop-after T] [--continue]
//                  [--language english|french|german] [--scenario NAME]
//                  [--diplomacy-fixture accept|decline] [--diplomacy-log]
// tarvelon-harness [--dir D] --resave ID
//
// One line per processed turn: "turn T crc XXXXXXXX". Exit 0 when the game ended (or the
// requested stop was reached); nonzero with a one-line reason otherwise. After every turn the
// files are checked: both exist, the record's turn has advanced and
// its CRC is the stored file's, no battle is left, ids are unique and owners in range, and at
// most 299 agreements stand.
//
// --resave loads the game of the hexadecimal id from its files and saves it again in its
// place; nothing is played. --diplomacy-fixture writes into the saved game, when the run
// stops (after the first turn with --stop-after 0), four seats in contact: seat 0 owing its
// mother country a demand that its colony pays, seat 2 holding seat 1's waiting proposal above
// (accept) or below (decline) the level before. --diplomacy-log prints every treaty answer
// (messages 3001 and 3003) posted while the computer seats play and every command 19 and 25
// of the processed turn.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "ai/diplomacy_ai.h"
#include "engine/byte_order.h"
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
#include "model/colony.h"
#include "model/colony_founding.h"
#include "model/colony_orders.h"
#include "model/command_queue.h"
#include "model/command_record.h"
#include "model/command_table.h"
#include "model/map_cells.h"
#include "model/model.h"
#include "model/model_state.h"
#include "model/neighbour_placeholders.h"
#include "model/thing.h"
#include "model/thing_store.h"
#include "model/turn_update.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "rules/agreements.h"
#include "rules/battle_records.h"
#include "rules/diplomacy.h"
#include "rules/routes.h"

namespace {
constexpr int32_t kProcessingNodeState = 5;
constexpr int32_t kMaxAgreements = 299;
constexpr int32_t kLastOwner = 11;
constexpr int32_t kStepLimit = 2000000;  // frames per turn before the harness gives up
// Fields of the logged commands: 25 (demand index, amount) and 19 (the treaty).
constexpr int32_t kPayIndexOffset = 4, kPayAmountOffset = 6, kTreatyOffset = 5;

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
  std::string resave;
  std::string diplomacyFixture;
  bool diplomacyLog = false;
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
    else if (a == "--resave") o->resave = take();
    else if (a == "--diplomacy-fixture") o->diplomacyFixture = take();
    else if (a == "--diplomacy-log") o->diplomacyLog = true;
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

// Loads the game of the id as a seat's turn loads it (its turn file, then its saved game) and
// saves it again in its place.
int ResaveGame(const std::string& id) {
  if (ReadTurnFile(uint32_t(std::strtoul(id.c_str(), nullptr, 16)), 0) != 0) Fail("turn file not read");
  if (LoadGame() != 0) Fail("saved game not read");
  if (SaveGame() != 0) Fail("game not saved");
  std::printf("resaved %08X\n", unsigned(LastSavedCrc()));
  return 0;
}

// Seat 0 owes its mother country 100 gold that its colony holds; seat 2 holds seat 1's
// proposal at one level above the level before (accept) or one below it (decline). Every
// pair meets at level 3, long settled, and the computer seats may negotiate. Saved over the
// game of the processed turn, with its record and turn file.
void WriteDiplomacyFixture(bool accept) {
  constexpr int32_t kLevel = 3, kSettledTurns = 3, kRegard = 50, kDemand = 100, kStock = 300;
  if (GetPlayerCount() < 4) Fail("the diplomacy fixture needs four seats");
  LiveSettings().flags = int16_t(LiveSettings().flags | 1);
  for (int32_t a = 0; a < 4; ++a)
    for (int32_t b = 0; b < 4; ++b) {
      if (a == b) continue;
      RelationRecord* r = DipRelation(a, b);
      r->level = r->prevLevel = int8_t(kLevel);
      r->turnsSinceChange = int16_t(kSettledTurns);
      r->regard = int16_t(kRegard);
    }
  Treaty offer = DipTreatyInitFrom(1);
  offer.to = 2;
  offer.level = int8_t(accept ? kLevel + 1 : kLevel - 1);
  offer.state = kTreatyAsking;
  offer.answer = kAnswerOpen;
  DipRelation(1, 2)->treaty = std::make_unique<Treaty>(offer);

  // The colony is founded by its command, on the first site that the check allows; queuing
  // applies it, and the record leaves the queue again so that the turn file stays as it was.
  char name[] = "Harbour";
  for (int32_t y = 8; y < kMapSide - 8 && !FindFirstColony(0); ++y)
    for (int32_t x = 8; x < kMapSide - 8 && !FindFirstColony(0); ++x) {
      if (IssueFoundColony(kPhaseApply, nullptr, 0, kNoThing, name, x, y) != kIssueAllowed) continue;
      if (IssueFoundColony(kPhaseTurnUpdate, nullptr, 0, kNoThing, name, x, y) == kNoThing)
        Fail("the fixture's colony not founded");
      RemoveCommandsOfKind(kCmdFoundColony);
    }
  Colony* colony = FindFirstColony(0);
  if (!colony) Fail("no site for the fixture's colony");
  AddToColonyStore(colony, kGold, kStock);
  DipMotherRelation(0)->demands.assign(1, DemandItem{int16_t(kGold), int16_t(kDemand)});

  if (SaveGame() != 0) Fail("the fixture not saved");
  SetGameCrc(LastSavedCrc());
  if (WriteTurnFile() != 0) Fail("the fixture's turn file not written");
  BuildGameInfoRecord(CurrentGame());
  std::printf("fixture %08X\n", unsigned(LastSavedCrc()));
}

// What the diplomacy of a processed turn did: the treaty answers posted while the computer
// seats play, and the treaty and demand commands once the turn file is read back.
class DiplomacyLog {
 public:
  void StartTurn() {
    posted_ = PostedMessages().size();
    commandsShown_ = false;
  }
  void Step() {
    std::vector<PostedMessage>& posts = PostedMessages();
    for (; posted_ < posts.size(); ++posted_) {
      const PostedMessage& m = posts[posted_];
      if (m.id != kMsgTreatyAccepted && m.id != kMsgTreatyDeclined) continue;
      std::printf("message %d seat %d from %d level %d\n", m.id, m.seat,
                  m.ints.size() > 0 ? m.ints[0] : -1, m.ints.size() > 1 ? m.ints[1] : -1);
    }
    if (commandsShown_ || ProcessPhase() < 4) return;
    commandsShown_ = true;
    uint8_t* buffer = nullptr;
    int32_t* used = nullptr;
    GetCommandBuffer(&buffer, &used);
    if (!used || *used == 0) return;
    for (uint8_t* r = buffer; r; r = NextCommand(r)) {
      if (CommandKindOf(r) == kCmdPayDemand)
        std::printf("command 25 seat %d demand %d amount %d\n", CommandPlayerOf(r),
                    GetLeS16(r + kPayIndexOffset), GetLeS16(r + kPayAmountOffset));
      if (CommandKindOf(r) == kCmdTreatyProposal) {
        Treaty t;
        std::memcpy(&t, r + kTreatyOffset, sizeof t);
        std::printf("command 19 seat %d from %d to %d level %d state %d\n", CommandPlayerOf(r),
                    t.from, t.to, t.level, t.state);
      }
    }
  }

 private:
  size_t posted_ = 0;
  bool commandsShown_ = false;
};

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
  if (!o.resave.empty()) return ResaveGame(o.resave);

  if (o.resume) ResumeGame(o);
  else OpenGame(MakeGame(o));

  DiplomacyLog log;
  while (GetGamePhase() != kGamePhaseOver) {
    const int32_t before = CurrentGame()->turn;
    if (o.stopAfter >= 0 && before > o.stopAfter) break;
    int32_t state = StartProcess(CurrentGame(), 2);
    log.StartTurn();
    for (int32_t frames = 0; state != 0; ++frames) {
      if (frames > kStepLimit) Fail("turn processing does not end");
      for (int32_t k = 0; k < o.idleSteps; ++k) PathSearchStep();
      state = ContinueProcess();
      if (o.diplomacyLog) log.Step();
    }
    std::printf("turn %d crc %08X\n", before, CurrentGame()->crc);
    std::fflush(stdout);
    CheckTurn(before);
  }
  if (!o.diplomacyFixture.empty()) WriteDiplomacyFixture(o.diplomacyFixture == "accept");
  return 0;
}
