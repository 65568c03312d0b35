// A test peer for network tests across processes: the game's network layer and node table on
// the headless backend with the real clock. It opens IPX, names itself, waits until it sees
// the expected number of other nodes (and, when asked, a start file), sends numbered test
// messages to every other node and to all, and logs every test message it receives with its
// sender's name, length and CRC-32. It writes its node table to a file as it goes and closes
// the network and ends when its stop file appears. In attack mode it also fires malformed,
// oversized and forged datagrams and messages of unknown types and wrong lengths at every
// peer of the rendezvous directory.
//
// With --serial P it plays over a serial cable on port P (0 = COM1) instead of IPX, set up by
// the serial link's connect routine; the link's status texts go to the log as "status <id>",
// and "serial lost" marks each time the link is found lost. With --modem P it plays over a
// modem on port P instead: it dials --dial NUMBER, or else answers a call (its own number
// comes from U5MODEMNUMBER); when the file named by --hangup appears it hangs up.
//
// With --games it keeps the game list of its working directory (--dir D): it loads it from the
// turn files there, pulls the other machines' lists and logs the list whenever it changes
// ("game ID turn T owner N crc C type Y"). --fetch ID makes that game current once its holder
// is known and fetches its files ("fetch done owner N turn T crc C"); --bad-request first asks
// every node for "../x"; --pbem-write NAME:ID writes the e-mail file of a game ("pbem written R");
// --pbem-read reads the first valid e-mail file of the directory once a fetch (if any) is done
// ("pbem read R"). --own-again ID waits until that game, listed under another node, is listed as
// this machine's again (its holder left), logs "own again turn T", makes it current on the seat
// screen as opening it does, and only then lets --pbem-read read. With --games the peer starts the model over the game data named by U5DATA,
// since taking a turn file into the list reads it into the model. --new-game ID:TYPE writes,
// before the list is loaded, a game of that id and game type at turn 0 with two human seats
// through the game's own writers (its saved game, then its turn file). --fetch-again fetches
// the same game a second time once the first fetch is done ("fetch again done ... backoff B",
// B above 0 when it failed; the files of the first fetch stay as they were unless it completes). --close-on-game-send N closes the
// network while it sends a game-state file for the N-th request of one ("closed mid-send").
//
// netpeer --name N --log F --table F --stop F [--start F] [--expect K] [--messages M] [--attack]
//         [--serial P | --modem P [--dial NUMBER] [--hangup F]]
//         [--dir D --games [--new-game ID:TYPE]... [--fetch ID [--fetch-again]] [--bad-request]
//          [--close-on-game-send N] [--pbem-write NAME:ID] [--pbem-read] [--own-again ID]]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "app/setup_screens.h"
#include "engine/crc32.h"
#include "engine/datalib.h"
#include "engine/debug.h"
#include "engine/memory.h"
#include "engine/options.h"
#include "engine/random.h"
#include "engine/strings.h"
#include "flow/file_transfer.h"
#include "flow/game_file.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/network.h"
#include "flow/node_status.h"
#include "flow/pbem.h"
#include "flow/serial.h"
#include "flow/turn_files.h"
#include "mapview/map_host.h"
#include "model/game_settings.h"
#include "model/model_state.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/datagram.h"
#include "platform/ipx_driver.h"
#include "rules/game_state.h"
#include "rules/turn_update.h"
#include "tests/support/net_packets.h"
#include "tests/support/net_test_message.h"

namespace {
constexpr uint64_t kLoopNapNs = 200000;      // 0.2 ms of real time between passes
constexpr uint64_t kTableEveryNs = 50000000;  // on the (possibly faster) platform clock
constexpr int32_t kSendBelowFill = 30;
constexpr int32_t kSerialPeerIrq = 4;
constexpr int32_t kSerialPeerBaud = 115200;

struct Options {
  std::string name, log, table, stop, start;
  int expect = 0;
  uint32_t messages = 0;
  bool attack = false;
  int serialPort = -1;
  bool modem = false;
  std::string dial, hangup;
  std::string dir;
  bool games = false, badRequest = false, pbemRead = false;
  uint32_t fetch = 0, pbemId = 0, ownAgain = 0;
  std::string pbemName;
  std::vector<std::pair<uint32_t, int32_t>> newGames;  // id, game type
  bool fetchAgain = false;
  int closeOnGameSend = 0;
};

bool Exists(const std::string& path) { return !path.empty() && access(path.c_str(), F_OK) == 0; }

FILE* gLog = nullptr;
int gGameFileRequests = 0;  // requests for a game-state file received

void WriteTable(const Options& o) {
  std::string temp = o.table + ".new";
  FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) return;
  for (int32_t node = 0; node < kNetNodes; ++node) {
    NodeStatus s = GetNodeStatus(node);
    std::fprintf(f, "%d %d %s\n", node, int(s.state), s.name[0] ? s.name : "-");
  }
  static int dropped[kIpxDropReasons] = {};  // kept once the driver is gone
  for (int r = 0; r < kIpxDropReasons; ++r) {
    if (IpxDriver* d = TheNetLayer().Driver()) dropped[r] = d->Dropped(IpxDropReason(r));
    std::fprintf(f, "drop %d %d\n", r, dropped[r]);
  }
  std::fclose(f);
  std::rename(temp.c_str(), o.table.c_str());
}

void Deliver(int32_t node, uint32_t type, const uint8_t* data, int32_t length) {
  if (type == kTestMessageDirect || type == kTestMessageToAll) {
    if (node == 0) return;
    NodeStatus s = GetNodeStatus(node);
    std::fprintf(gLog, "msg %s %u %d %08x\n", s.name[0] ? s.name : "?", type, length,
                 Crc32Update(0, data, length));
    return;
  }
  if (type == kMsgFileRequest && length == 13 && data && std::memcmp(data + 8, ".GU5", 4) == 0) ++gGameFileRequests;
  if (type == kNetNodeLeft && node != 0) {
    NetSession* session = TheNetLayer().Session();
    int32_t retries = session ? session->slots[node].retries : -1;
    std::fprintf(gLog, "left %d %s %d\n", node, GetNodeStatus(node).name, retries);
  }
  NetDeliver(node, type, data, length);
}

// The subsystems the model needs to read and write game files, without the screen.
bool StartModel() {
  DebugInit();
  MemoryInit();
  OptionsInit();
  DataLibraryInit();
  if (StringsInit() != 0) return false;
  SeedRandom(&gMainRandom, 1);
  SeedRandom(&gSecondRandom, 1);
  InstallMapModelHost();
  ModelInit();
  ResetGameModel();
  return true;
}

// A game at turn 0 with two human seats, written as the game writes a new one: the saved game,
// whose CRC goes into the record, then the turn file.
bool WriteNewGame(uint32_t id, int32_t type) {
  GameInfo info{};
  std::snprintf(info.name, sizeof info.name, "Peer game %08X", unsigned(id));
  info.gameId = id;
  info.version = GetSaveVersion();
  info.settings.gameType = uint8_t(type);
  info.settings.humanPlayers = 2;
  info.seatCount = 2;
  for (int32_t i = 0; i < info.seatCount; ++i) {
    PlayerSeat& seat = info.seats[i];
    std::snprintf(seat.name, sizeof seat.name, "Seat %d", int(i + 1));
    seat.playerId = uint8_t(i);
    seat.nation = uint8_t(i);
    seat.type = kSeatHuman;
    seat.turnStatus = kTurnWaiting;
  }
  ApplyGameInfo(&info, 1);
  bool ok = SaveGame() == 0;
  if (ok) {
    SetGameCrc(LastSavedCrc());
    ok = WriteTurnFile() == 0;
  }
  ResetGameModel();
  return ok;
}

// The game-list side of a peer, one step per pass.
struct GameSide {
  uint32_t listCrc = 1;
  bool started = false, fetching = false, fetched = false, pbemDone = false, asked = false;
  bool again = false, againDone = false, closed = false;
  bool heldElsewhere = false, ownOpen = false;  // --own-again
  int32_t holder = 0;  // the node the first fetch came from

  void LogList() {
    uint32_t crc = 0;
    for (int32_t i = 0; i < ListedGameCount(); ++i) {
      uint8_t raw[kGameInfoSize];
      PackGameInfo(*ListedGameAt(i), raw);
      crc = Crc32Update(crc, raw, kGameInfoSize);
    }
    if (crc == listCrc) return;
    listCrc = crc;
    std::fprintf(gLog, "list %d\n", ListedGameCount());
    for (int32_t i = 0; i < ListedGameCount(); ++i) {
      const GameInfo* g = ListedGameAt(i);
      std::fprintf(gLog, "game %08X turn %d owner %d crc %08X type %d\n", unsigned(g->gameId), g->turn, g->owner,
                   unsigned(g->crc), g->settings.gameType);
    }
  }

  void Step(const Options& o) {
    if (!started) {
      started = true;
      for (const auto& [id, type] : o.newGames)
        std::fprintf(gLog, "new game %08X %d\n", unsigned(id), WriteNewGame(id, type) ? 0 : 1);
      LoadGameList();
      SetCurrentSetupScreen(6);
      if (!o.pbemName.empty()) {
        SetCurrentGame(FindListedGame(o.pbemId));
        std::fprintf(gLog, "pbem written %d\n", WritePbemFile(o.pbemName.c_str()));
        SetCurrentGame(nullptr);
      }
    }
    if (o.badRequest && !asked)
      for (int32_t node = 1; node < kNetNodes; ++node)
        if (GetNodeStatus(node).state == 1) {
          SendSetupMessage(node, kMsgFileRequest, "../x", 5);
          asked = true;
        }
    if (o.fetch && !fetching && (!o.badRequest || asked)) {
      GameInfo* g = FindListedGame(o.fetch);
      if (g && g->owner > 0 && IsFileTransferIdle()) {
        SetCurrentGame(g);
        SetCurrentSetupScreen(11);
        holder = g->owner;
        fetching = RequestGameFiles(g->owner, o.fetch) == 0;
      }
    }
    if (fetching && !fetched && IsFileTransferIdle()) {
      fetched = true;
      const GameInfo* g = CurrentGame();
      std::fprintf(gLog, "fetch done owner %d turn %d crc %08X\n", g ? g->owner : -1, g ? g->turn : -1,
                   g ? unsigned(g->crc) : 0u);
      SetCurrentGame(nullptr);
      SetCurrentSetupScreen(6);
    }
    if (o.fetchAgain && fetched && !again) {
      GameInfo* g = FindListedGame(o.fetch);
      if (g && holder > 0 && IsFileTransferIdle()) {
        SetCurrentGame(g);
        SetCurrentSetupScreen(11);
        again = RequestGameFiles(holder, o.fetch) == 0;
        std::fprintf(gLog, "fetch again started %d\n", again ? 1 : 0);
      }
    }
    if (again && !againDone && IsFileTransferIdle()) {
      againDone = true;
      const GameInfo* g = CurrentGame();
      // A failed receive backs off; a complete one leaves no back-off.
      std::fprintf(gLog, "fetch again done owner %d turn %d crc %08X backoff %d\n", g ? g->owner : -1,
                   g ? g->turn : -1, g ? unsigned(g->crc) : 0u, int(TransferBackoffBase()));
      SetCurrentGame(nullptr);
      SetCurrentSetupScreen(6);
    }
    if (o.closeOnGameSend > 0 && !closed) {
      if (IsSendingFile() && gGameFileRequests >= o.closeOnGameSend) {
        closed = true;
        std::fprintf(gLog, "closed mid-send %d\n", int(FileSendBytesLeft()));
        NetClose();
      }
    }
    if (o.ownAgain && !ownOpen) {
      GameInfo* g = FindListedGame(o.ownAgain);
      if (g && g->owner > 0) heldElsewhere = true;
      if (g && g->owner == 0 && heldElsewhere) {
        ownOpen = true;
        std::fprintf(gLog, "own again turn %d\n", g->turn);
        SetCurrentGame(g);
        SetCurrentSetupScreen(11);
      }
    }
    if (o.pbemRead && !pbemDone && (!o.fetch || fetched) && (!o.fetchAgain || againDone) && (!o.ownAgain || ownOpen)) {
      if (const char* name = FindPbemFile()) {
        const std::string found = name;
        pbemDone = true;
        std::fprintf(gLog, "pbem read %d\n", ReadPbemFile(found.c_str(), 0));
      }
    }
    LogList();
  }
};

std::vector<uint8_t> Packet(const NetAddr& source, const NetAddr& to, uint32_t type, int32_t seq, size_t length) {
  std::vector<uint8_t> data(length, 0x5A);
  return IpxPacket(source, to, type, seq, data.data(), length);
}

// One volley of bad datagrams at every listed peer: the driver must drop the first four
// kinds; the layer and the dispatch the rest.
void Attack(DatagramChannel* own, DatagramChannel* raw, uint32_t round) {
  NetAddr me = own->LocalAddress();
  NetAddr other = raw->LocalAddress();
  for (const NetAddr& to : own->BroadcastTargets()) {
    std::vector<uint8_t> p = Packet(other, to, 0, 0, 0);
    raw->Send(to, p.data(), 39);                                     // too short
    std::vector<uint8_t> big = Packet(other, to, 0, 0, 700);
    raw->Send(to, big.data(), big.size());                           // too long
    p = Packet(other, to, 17, 0, 28);
    p[3] ^= 1;
    raw->Send(to, p.data(), p.size());                               // length field wrong
    p = Packet(me, to, 17, 0, 28);
    raw->Send(to, p.data(), p.size());                               // forged source
    p = Packet(other, to, kNetAck, int32_t(round), 0);
    raw->Send(to, p.data(), p.size());                               // acknowledgement from a stranger
    const uint32_t types[] = {99, 0x7FFFFFFF, 0xFFFFFFFF, kNetNodeJoined, kNetResend, 0, 3, 13, 17, 14};
    for (uint32_t type : types) {
      size_t length = (round * 7 + type) % 537;
      p = Packet(me, to, type, 0, length);
      own->Send(to, p.data(), p.size());                              // unknown types, wrong lengths
    }
  }
}
}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--name") o.name = next();
    else if (a == "--log") o.log = next();
    else if (a == "--table") o.table = next();
    else if (a == "--stop") o.stop = next();
    else if (a == "--start") o.start = next();
    else if (a == "--expect") o.expect = std::atoi(next().c_str());
    else if (a == "--messages") o.messages = uint32_t(std::atoi(next().c_str()));
    else if (a == "--attack") o.attack = true;
    else if (a == "--serial") o.serialPort = std::atoi(next().c_str());
    else if (a == "--modem") o.serialPort = std::atoi(next().c_str()), o.modem = true;
    else if (a == "--dial") o.dial = next();
    else if (a == "--hangup") o.hangup = next();
    else if (a == "--dir") o.dir = next();
    else if (a == "--games") o.games = true;
    else if (a == "--fetch") o.fetch = uint32_t(std::strtoul(next().c_str(), nullptr, 16));
    else if (a == "--bad-request") o.badRequest = true;
    else if (a == "--pbem-read") o.pbemRead = true;
    else if (a == "--fetch-again") o.fetchAgain = true;
    else if (a == "--own-again") o.ownAgain = uint32_t(std::strtoul(next().c_str(), nullptr, 16));
    else if (a == "--close-on-game-send") o.closeOnGameSend = std::atoi(next().c_str());
    else if (a == "--new-game") {
      const std::string v = next();
      const size_t colon = v.find(':');
      const int32_t type = colon == std::string::npos ? 4 : std::atoi(v.c_str() + colon + 1);
      o.newGames.emplace_back(uint32_t(std::strtoul(v.substr(0, colon).c_str(), nullptr, 16)), type);
    }
    else if (a == "--pbem-write") {
      const std::string v = next();
      const size_t colon = v.find(':');
      o.pbemName = v.substr(0, colon);
      if (colon != std::string::npos) o.pbemId = uint32_t(std::strtoul(v.c_str() + colon + 1, nullptr, 16));
    }
  }
  if (o.name.empty() || o.log.empty() || o.table.empty() || o.stop.empty()) {
    std::fprintf(stderr, "netpeer: --name, --log, --table and --stop are needed\n");
    return 2;
  }
  PlatformSetBackend(Backend::Headless);
  // The message handlers and the link's status texts come through the hooks.
  InstallHooks();
  gLog = std::fopen(o.log.c_str(), "w");
  if (!gLog) return 2;
  if (!o.dir.empty() && chdir(o.dir.c_str()) != 0) return 2;
  GameSide games;
  std::setvbuf(gLog, nullptr, _IOLBF, 0);
  if (o.games && !StartModel()) {
    std::fprintf(stderr, "netpeer: the game data did not load\n");
    return 2;
  }
  PlayersInit();
  SetMyName(o.name.c_str(), -1);
  TheNetLayer().hooks.deliver = Deliver;
  if (o.serialPort >= 0) {
    TheSerialLink().showStatus = [](StringId id) {
      std::fprintf(gLog, "status %c%c%c%c\n", char(id >> 24), char(id >> 16), char(id >> 8), char(id));
    };
    const int32_t transport = o.modem ? kNetModem : kNetSerial;
    TheNetLayer().serial.openDialog = [](int32_t) {};  // no dialog: the connect routine below
    if (NetOpen(transport) != transport) return 1;
    StringId failed = o.modem ? TheSerialLink().ConnectModem(o.serialPort, kSerialPeerIrq, kSerialPeerBaud,
                                                             o.dial.c_str(), "", o.dial.empty() ? 0 : 1)
                              : TheSerialLink().Connect(o.serialPort, kSerialPeerIrq, kSerialPeerBaud);
    if (failed) {
      std::fprintf(stderr, "netpeer: the serial port did not open (%08x)\n", unsigned(failed));
      return 1;
    }
  } else if (NetOpen(kNetIpx) != kNetIpx) {
    std::fprintf(stderr, "netpeer: no IPX\n");
    return 1;
  }
  bool serialLost = false;
  bool hungUp = false;
  std::unique_ptr<DatagramChannel> raw = o.attack ? OpenUdpChannel(false) : nullptr;
  std::vector<int32_t> targets;
  bool sending = false;
  uint32_t k = 0;
  size_t t = 0;
  uint32_t round = 0;
  uint64_t lastTable = 0;
  const pid_t parent = getppid();
  if (o.games) games.Step(o);
  // Ends with its stop file, or when the test that started it is gone.
  while (!Exists(o.stop) && getppid() == parent) {
    NetPoll();
    if (o.games) games.Step(o);
    if (!hungUp && Exists(o.hangup)) {
      hungUp = true;
      TheSerialLink().HangUp();
      std::fprintf(gLog, "hung up\n");
    }
    if (SerialChannel* c = TheSerialLink().Channel(); c && c->lost != serialLost) {
      serialLost = c->lost;
      if (serialLost) std::fprintf(gLog, "serial lost\n");
    }
    if (!sending && !o.attack && (o.start.empty() || Exists(o.start))) {
      std::vector<int32_t> seen;
      for (int32_t node = 1; node < kNetNodes; ++node)
        if (GetNodeStatus(node).state == 1) seen.push_back(node);
      if (int(seen.size()) >= o.expect) {
        targets = seen;
        sending = true;
        std::fprintf(gLog, "start %zu\n", targets.size());
      }
    }
    while (sending && k < o.messages && GetNetQueueFill() < kSendBelowFill) {
      if (t < targets.size()) {
        std::vector<uint8_t> m = TestMessage(o.name, kTestMessageDirect, k);
        NetSend(targets[t++], kTestMessageDirect, m.data(), int32_t(m.size()));
      } else {
        std::vector<uint8_t> m = TestMessage(o.name, kTestMessageToAll, k);
        NetSend(kNetAllNodes, kTestMessageToAll, m.data(), int32_t(m.size()));
        t = 0;
        ++k;
      }
    }
    if (o.attack && raw && TheNetLayer().Driver() && (round++ % 64) == 0)
      Attack(TheNetLayer().Driver()->Channel(), raw.get(), round);
    if (ClockNowNs() - lastTable >= kTableEveryNs) {
      WriteTable(o);
      lastTable = ClockNowNs();
    }
    usleep(kLoopNapNs / 1000);
  }
  WriteTable(o);
  NetClose();
  WriteTable(o);
  std::fprintf(gLog, "closed\n");
  std::fclose(gLog);
  return 0;
}
