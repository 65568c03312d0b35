#include "flow/pbem.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/buttons.h"
#include "engine/compose.h"
#include "engine/controls.h"
#include "engine/crc32.h"
#include "engine/debug.h"
#include "engine/dos_name.h"
#include "engine/handle_file.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "flow/game_file.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/host.h"
#include "flow/setup_lists.h"
#include "flow/turn_files.h"
#include "model/model_state.h"

namespace {

constexpr int kScreenColour = 215, kHeadingColour = 52, kHeadingStyle = 11, kLabelStyle = 19;
constexpr int kFieldStyle = 3, kFieldColour = 224;
constexpr int32_t kNameFieldId = 26;
constexpr int32_t kTurnSaturation = 0x7FFFFFFF;

std::string gRemembered;  // the name found last; empty when none
bool gHaveRemembered = false;
int32_t gRememberedRank = 0;  // the file found last's place in the search order (FindPbemFile)

std::string TurnFileOf(uint32_t id) {
  char name[kGameFileNameSize];
  MakeTurnFileName(name, id);
  return name;
}

void Delete(const char* name) { std::remove(DosResolve(name).c_str()); }

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool IsAdmittedName(const char* name) {
  if (!name) return false;
  const size_t n = strnlen(name, kPbemNameMax + 1);
  if (n < 1 || n > size_t(kPbemNameMax)) return false;
  for (size_t i = 0; i < n; ++i)
    if (!IsNameChar(name[i]) || static_cast<unsigned char>(name[i]) >= 128) return false;
  return true;
}

char Code(uint32_t v) { return v == 0 ? '`' : char(v + 32); }

// The reader's window over the file: refilled whenever the position comes within the margin
// of the end while file bytes remain.
class PbemWindow {
 public:
  explicit PbemWindow(int fd) : fd_(fd) { Fill(); }
  // Keeps at least the margin ahead of the position unless the file is exhausted.
  void Fill() {
    if (pos_ + kPbemWindowMargin < len_ || eof_) return;
    const int32_t rest = len_ - pos_;
    std::memmove(buf_, buf_ + pos_, size_t(rest));
    len_ = rest;
    pos_ = 0;
    while (len_ < kPbemWindowSize && !eof_) {
      const int32_t n = FileRead(fd_, buf_ + len_, kPbemWindowSize - len_);
      if (n <= 0) eof_ = true;
      else len_ += n;
    }
  }
  bool AtEnd() {
    Fill();
    return pos_ >= len_;
  }
  int Next() {
    Fill();
    return pos_ < len_ ? buf_[pos_++] : -1;
  }
  int32_t Pos() const { return pos_; }
  int32_t Len() const { return len_; }
  void Advance(int32_t n) { pos_ += n; }
  const uint8_t* Data() const { return buf_; }

 private:
  int fd_;
  uint8_t buf_[kPbemWindowSize];
  int32_t len_ = 0, pos_ = 0;
  bool eof_ = false;
};

struct Header {
  uint32_t crc = 0, game = 0;
  int32_t turn = 0;
  int32_t bar = 0;  // offset of the character after '|' from the header's start, 0 when none
};

// Reads the header format at p, never past end: the three values and the '|' of the line.
bool ParseHeader(const uint8_t* p, const uint8_t* end, Header* h) {
  const uint8_t* s = p;
  auto literal = [&](const char* text) {
    for (; *text; ++text, ++s)
      if (s >= end || *s != uint8_t(*text)) return false;
    return true;
  };
  auto spaces = [&] {
    while (s < end && (*s == ' ' || *s == '\t')) ++s;
  };
  auto hex = [&](uint32_t* out) {
    uint32_t v = 0;
    int digits = 0;
    for (; s < end && digits < 8 && std::isxdigit(*s); ++s, ++digits)
      v = v << 4 | uint32_t(std::isdigit(*s) ? *s - '0' : (std::toupper(*s) - 'A' + 10));
    *out = v;
    return digits > 0;
  };
  if (!literal("MVDPBEM")) return false;
  spaces();
  if (!literal("CRC:")) return false;
  spaces();
  if (!hex(&h->crc)) return false;
  spaces();
  if (!literal("GAME:")) return false;
  spaces();
  if (!hex(&h->game)) return false;
  spaces();
  if (!literal("TURN:")) return false;
  spaces();
  bool negative = false;
  if (s < end && (*s == '-' || *s == '+')) negative = *s++ == '-';
  if (s >= end || !std::isdigit(*s)) return false;
  int64_t turn = 0;
  for (; s < end && std::isdigit(*s); ++s) turn = turn >= kTurnSaturation ? kTurnSaturation : turn * 10 + (*s - '0');
  if (turn > kTurnSaturation) turn = kTurnSaturation;
  h->turn = int32_t(negative ? -turn : turn);
  h->bar = 0;
  for (; s < end && *s != '\r' && *s != '\n'; ++s)
    if (*s == '|') {
      h->bar = int32_t(s + 1 - p);
      break;
    }
  return true;
}

// The header's game and turn against the game open in the set-up screens.
bool HeaderFits(const Header& h) {
  const GameInfo* g = CurrentGame();
  if (g) return h.game == g->gameId && (h.turn == g->turn || h.turn == g->turn + 1);
  return h.turn == 0 || h.turn == 1;
}

// Decodes the data lines into out until the end line; false without an end line or when the
// output passes the cap or a write falls short. A line's first code character gives its byte
// count; the groups that follow are read, skipping anything that is not a code character
// (line ends included), until the count is met, and the rest of that line is dropped.
bool Decode(PbemWindow& in, int out) {
  enum State { kLineStart, kEndE, kEndN, kGroups, kSkipLine };
  State state = kLineStart;
  int32_t written = 0;
  int32_t remaining = 0;
  uint32_t group[4];
  int32_t inGroup = 0;
  for (int c; (c = in.Next()) >= 0;) {
    switch (state) {
      case kLineStart:
        if (c < 32 || c > 122) continue;
        remaining = (c - 32) & 63;
        inGroup = 0;
        state = c == 'e' ? kEndE : remaining > 0 ? kGroups : kSkipLine;
        continue;
      case kEndE:
        if (c == 'n') {
          state = kEndN;
          continue;
        }
        state = kGroups;
        break;
      case kEndN:
        if (c == 'd') return true;
        state = kGroups;
        break;
      case kSkipLine:
        if (c == '\n') state = kLineStart;
        continue;
      case kGroups:
        break;
    }
    if (c < 32 || c > 96) continue;
    group[inGroup++] = uint32_t(c - 32) & 63;
    if (inGroup < 4) continue;
    inGroup = 0;
    const uint8_t bytes[3] = {uint8_t(group[0] << 2 | group[1] >> 4), uint8_t(group[1] << 4 | group[2] >> 2),
                              uint8_t(group[2] << 6 | group[3])};
    const int32_t n = remaining < 3 ? remaining : 3;
    if (written > kPbemDecodeCap - n) return false;
    if (FileWrite(out, bytes, n) != n) return false;
    written += n;
    remaining -= n;
    if (remaining == 0) state = kSkipLine;
  }
  return false;
}

// Takes up a decoded turn file whose record was checked against the header: merged into the open
// game past turn 0, else moved into place as the game's turn file and listed. False when refused.
bool Apply(const Header& h, const GameInfo& record) {
  const GameInfo* g = CurrentGame();
  if (g && g->turn != 0) {
    if (GetSaveSerial() != g->gameId) ApplyGameInfo(g, 1);
    if (MergeTurnFile(kPbemTempName) == kMergeRefused) {
      ShowMessageBox(GetString(MakeStringId("STG1")));
      return false;
    }
    return true;
  }
  const std::string target = TurnFileOf(h.game);
  GameInfo local;
  if (!g && ReadTurnFileRecord(target.c_str(), &local) && local.turn > record.turn) {
    DebugWriteLine("E-mail file: the local turn file is of a later turn");
    return false;
  }
  if (std::rename(DosResolve(kPbemTempName).c_str(), DosResolve(target.c_str()).c_str()) != 0) return false;
  AddTurnFileToGameList(target.c_str());
  return true;
}

int32_t CompareNames(const std::string& a, const std::string& b) {
  const int c = strcasecmp(a.c_str(), b.c_str());
  return c != 0 ? c : std::strcmp(a.c_str(), b.c_str());
}

Button* AddButton(Window* w, StringId id, int x, int y, int width, ButtonFn action, int32_t user, int32_t advice) {
  Button* b = WinAddButton(w, GetString(id), kTextButtonStyle, kTextButtonColour, x, y, width, 18,
                           action, user);
  if (b) WinSetAdviceTopic(b, advice);
  return b;
}

Window* NewPbemWindow(int32_t advice) {
  Window* w = WinNewWindow(190, 350, 260, 100, kScreenColour, 0, nullptr);
  if (w) WinSetAdviceTopic(w, advice);
  return w;
}

}  // namespace

int32_t WritePbemFile(const char* name) {
  if (!IsAdmittedName(name)) return 1;
  const GameInfo* g = CurrentGame();
  if (!g) return 1;
  if (g->turn == 0) {
    ApplyGameInfo(g, 1);
    if (WriteTurnFile() != 0) return 1;
  }
  const std::string turnName = TurnFileOf(g->gameId);
  const uint32_t crc = Crc32File(turnName.c_str());
  const std::string target = std::string(name) + ".pbm";
  const std::string temporary = std::string(name) + ".$PB";
  const int in = FileOpen(turnName.c_str(), kFileRead);
  if (in < 0) return 1;
  const int out = FileOpen(temporary.c_str(), kFileWrite);
  if (out < 0) {
    FileClose(in);
    return 1;
  }
  bool ok = true;
  auto put = [&](const char* text, int32_t n) { ok = ok && FileWrite(out, text, n) == n; };
  char line[128];
  const int header = std::snprintf(line, sizeof line, "MVDPBEM  CRC:%08lX  GAME:%08lX  TURN:%d  |  \r\n\r\n",
                                   static_cast<unsigned long>(crc), static_cast<unsigned long>(g->gameId), g->turn);
  put(line, header);
  uint8_t bytes[kPbemLineBytes + 2];
  for (int32_t n; ok && (n = FileRead(in, bytes, kPbemLineBytes)) > 0;) {
    bytes[n] = bytes[n + 1] = 0;
    int32_t at = 0;
    line[at++] = char(32 + n);
    for (int32_t i = 0; i < n; i += 3) {
      const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
      line[at++] = Code(v >> 18 & 63);
      line[at++] = Code(v >> 12 & 63);
      line[at++] = Code(v >> 6 & 63);
      line[at++] = Code(v & 63);
    }
    line[at++] = '\r';
    line[at++] = '\n';
    put(line, at);
  }
  put("\r\n", 2);
  put(kPbemEndLine, int32_t(sizeof kPbemEndLine - 1));
  put("\r\n", 2);
  FileClose(in);
  if (FileClose(out) != 0) ok = false;
  if (ok) ok = std::rename(DosResolve(temporary.c_str()).c_str(), DosResolve(target.c_str()).c_str()) == 0;
  if (!ok) Delete(temporary.c_str());
  return ok ? 0 : 1;
}

namespace {

// Looks for the first header with its "|"; false at the end of the file. The window then stands
// after the "|".
bool FindHeader(PbemWindow& in, Header* h) {
  while (!in.AtEnd()) {
    const uint8_t* data = in.Data();
    const uint8_t* end = data + in.Len();
    const uint8_t* p = data + in.Pos();
    if (*p != 'M' || !ParseHeader(p, end, h)) {
      in.Advance(1);
      continue;
    }
    if (h->bar == 0) {
      in.Advance(1);
      continue;
    }
    in.Advance(h->bar);
    return true;
  }
  return false;
}

// The header of a file, whatever game and turn it names.
bool ReadHeader(const char* path, Header* h) {
  const int fd = path ? FileOpen(path, kFileRead) : -1;
  if (fd < 0) return false;
  auto window = std::make_unique<PbemWindow>(fd);
  const bool found = FindHeader(*window, h);
  FileClose(fd);
  return found;
}

// What the header says of the file against the open game, or with none open against this
// machine's turn file of the header's game: a turn before the one in play is stale; a file of
// another game, or of a turn past the next one, is not this game's.
PbemOutcome HeaderOutcome(const Header& h) {
  if (const GameInfo* g = CurrentGame()) {
    if (h.game != g->gameId) return kPbemOtherGame;
    if (h.turn < g->turn) return kPbemStale;
    return h.turn <= g->turn + 1 ? kPbemTaken : kPbemOtherGame;
  }
  GameInfo local;
  if (ReadTurnFileRecord(TurnFileOf(h.game).c_str(), &local) && local.turn > h.turn) return kPbemStale;
  return h.turn == 0 || h.turn == 1 ? kPbemTaken : kPbemOtherGame;
}

// Whether this machine's turn file of the game already holds what the received record brings:
// the same turn and game CRC, the same seats, and every seat handed in there handed in here.
bool BringsNothingNew(const GameInfo& received) {
  GameInfo local;
  if (!ReadTurnFileRecord(TurnFileOf(received.gameId).c_str(), &local)) return false;
  if (local.turn != received.turn || local.crc != received.crc || received.seatCount > local.seatCount) return false;
  for (int32_t s = 0; s < received.seatCount && s < kMaxSeats; ++s) {
    const PlayerSeat &theirs = received.seats[s], &ours = local.seats[s];
    if (std::strncmp(theirs.name, ours.name, sizeof theirs.name) != 0) return false;
    if (theirs.turnStatus == kTurnHandedIn && ours.turnStatus != kTurnHandedIn) return false;
  }
  return true;
}

// Whether the turn of a file that brings nothing new waits here to be played: the open game is
// at that turn (from turn 1 on) and, in this machine's turn file, the seat chosen here has not
// handed it in, or, with no seat chosen yet, some human seat has not.
bool TurnWaitsHere(const GameInfo& received) {
  const GameInfo* g = CurrentGame();
  GameInfo local;
  if (!g || g->gameId != received.gameId || received.turn == 0 ||
      !ReadTurnFileRecord(TurnFileOf(received.gameId).c_str(), &local) || local.turn != received.turn)
    return false;
  const int32_t chosen = ChosenSeat();
  if (chosen >= 0 && chosen < local.seatCount && chosen < kMaxSeats)
    return local.seats[chosen].turnStatus != kTurnHandedIn;
  for (int32_t s = 0; s < local.seatCount && s < kMaxSeats; ++s)
    if (local.seats[s].type == kSeatHuman && local.seats[s].turnStatus != kTurnHandedIn) return true;
  return false;
}

// Judges a file as loading it would, short of taking it up: on kPbemTaken the decoded turn file
// stands in the temporary file (the caller removes it) and h and record hold its header and
// record.
PbemOutcome JudgePbemFile(const char* path, Header* h, GameInfo* record) {
  const int fd = path ? FileOpen(path, kFileRead) : -1;
  if (fd < 0) return kPbemDamaged;
  auto window = std::make_unique<PbemWindow>(fd);
  PbemWindow& in = *window;
  const PbemOutcome judged = FindHeader(in, h) ? HeaderOutcome(*h) : kPbemDamaged;
  if (judged != kPbemTaken) {
    FileClose(fd);
    return judged;
  }
  const int out = FileOpen(kPbemTempName, kFileWrite);
  bool ok = out >= 0 && Decode(in, out);
  FileClose(fd);
  if (out >= 0 && FileClose(out) != 0) ok = false;
  if (ok && Crc32File(kPbemTempName) != h->crc) {
    DebugWriteLine("E-mail file: bad CRC");
    ok = false;
  }
  if (out < 0) return kPbemRefused;
  if (!ok) return kPbemDamaged;
  // The header, which the CRC does not cover, judged the file: the turn file's own record must
  // name the same game and turn.
  if (!ReadTurnFileRecord(kPbemTempName, record) || record->gameId != h->game || record->turn != h->turn) {
    DebugWriteLine("E-mail file: the turn file's record is not the header's game and turn");
    return kPbemDamaged;
  }
  // Moved into place as it came or merged, the turn file must read whole as that game and turn, to
  // the "DONE" that ends it: what follows would be taken in with it.
  if (!TurnFileReadsAsOneGame(kPbemTempName, h->game, h->turn)) {
    DebugWriteLine("E-mail file: the turn file does not read whole as the header's game and turn");
    return kPbemDamaged;
  }
  if (!BringsNothingNew(*record)) return kPbemTaken;
  return TurnWaitsHere(*record) ? kPbemTurnHere : kPbemNothingNew;
}

}  // namespace

PbemOutcome ReceivePbemFile(const char* path) {
  Header h;
  GameInfo record;
  PbemOutcome outcome = JudgePbemFile(path, &h, &record);
  if (outcome == kPbemTaken && !Apply(h, record)) outcome = kPbemRefused;
  Delete(kPbemTempName);
  return outcome;
}

int32_t ReadPbemFile(const char* path, int32_t checkOnly) {
  if (!checkOnly) return ReceivePbemFile(path) == kPbemTaken ? 1 : 0;
  Header h;
  return ReadHeader(path, &h) && HeaderFits(h) ? 1 : 0;
}

int32_t CheckPbemFile(const char* path) { return ReadPbemFile(path, 1); }

std::string PbemOutcomeText(PbemOutcome outcome, const char* path) {
  StringId id;
  switch (outcome) {
    case kPbemDamaged: id = MakeStringId("ePb1"); break;
    case kPbemStale: id = MakeStringId("ePb2"); break;
    case kPbemOtherGame: id = MakeStringId("ePb3"); break;
    case kPbemNothingNew: id = MakeStringId("ePb4"); break;
    case kPbemTurnHere: id = MakeStringId("ePb5"); break;
    default: return "";
  }
  const char* name = path ? path : "";
  char text[512];
  Header h;
  if ((outcome == kPbemStale || outcome == kPbemTurnHere) && ReadHeader(path, &h))
    xsprintf(text, GetString(id), name, h.turn);
  else
    xsprintf(text, GetString(id), name, 0);
  return text;
}

const char* FindPbemFile() {
  // The search goes through the files with a header in one order, files of the game and turn at
  // hand that loading would take up first, then the other files of that game and turn (this
  // machine's own, one already taken, a game already joined, a damaged one), then the others,
  // each by name, and goes on after the file found last.
  struct Found {
    int32_t rank;
    std::string name;
  };
  std::vector<Found> found;
  for (const std::string& name : DosListMatches("*.pbm")) {
    Header h;
    if (!ReadHeader(name.c_str(), &h)) continue;
    GameInfo record;
    const bool fresh = HeaderFits(h) && JudgePbemFile(name.c_str(), &h, &record) == kPbemTaken;
    Delete(kPbemTempName);
    found.push_back({!HeaderFits(h) ? 2 : fresh ? 0 : 1, name});
  }
  auto before = [](const Found& a, const Found& b) {
    return a.rank != b.rank ? a.rank < b.rank : CompareNames(a.name, b.name) < 0;
  };
  std::sort(found.begin(), found.end(), before);
  const Found last{gRememberedRank, gRemembered};
  for (const Found& f : found) {
    if (gHaveRemembered && !before(last, f)) continue;
    gRemembered = f.name;
    gRememberedRank = f.rank;
    gHaveRemembered = true;
    return gRemembered.c_str();
  }
  ForgetPbemFile();
  return nullptr;
}

const char* RememberedPbemFile() { return gHaveRemembered ? gRemembered.c_str() : nullptr; }
void ForgetPbemFile() {
  gHaveRemembered = false;
  gRememberedRank = 0;
  gRemembered.clear();
}

// ---- screens 25 to 27 ----

Window* BuildPbemMenu() {
  Window* w = NewPbemWindow(432);
  if (!w) return nullptr;
  WinAddLabelId(w, MakeStringId("PS03"), kHeadingStyle, kHeadingColour, 0, 5, 260);
  Button* send = AddButton(w, MakeStringId("PS04"), 10, 26, 240, OnSetupButton, 26, 430);
  if (send && !CurrentGame()) send->SetEnabled(0);
  AddButton(w, MakeStringId("PS05"), 10, 48, 240, OnPbemReceive, kPbemSearchFromFirst, 431);
  if (Button* back = AddButton(w, MakeStringId("SWS5"), 10, 70, 240, OnPbemBack, 0, 440)) w->cancelButton = back;
  WinBringToFront(w);
  return w;
}

Window* BuildPbemSendScreen() {
  Window* w = NewPbemWindow(435);
  if (!w) return nullptr;
  WinAddLabelId(w, MakeStringId("PS04"), kHeadingStyle, kHeadingColour, 0, 5, 260);
  WinAddLabelId(w, MakeStringId("PS06"), kLabelStyle, 239, 8, 28, 110);
  if (EditField* f = WinAddEditField(w, "SAVEME", kFieldStyle, kFieldColour, kPbemNameMax, 125, 26, 120, nullptr, 0)) {
    f->identifierOnly = 1;
    WinSetId(f, kNameFieldId);
    WinSetAdviceTopic(f, 433);
  }
  AddButton(w, MakeStringId("PS07"), 40, 50, 180, OnPbemWrite, 0, 434);
  if (Button* back = AddButton(w, MakeStringId("SWS5"), 40, 72, 180, OnSetupButton, 25, 443)) w->cancelButton = back;
  WinBringToFront(w);
  return w;
}

Window* BuildPbemReceiveScreen() {
  Window* w = NewPbemWindow(444);
  if (!w) return nullptr;
  if (const char* name = RememberedPbemFile()) {
    WinAddLabel(w, name, kHeadingStyle, kHeadingColour, 0, 5, 260);
    AddButton(w, MakeStringId("STPr"), 15, 40, 110, OnPbemLoad, 0, 446);
    AddButton(w, MakeStringId("PS08"), 135, 40, 110, OnPbemReceive, 0, 447);
  } else {
    WinAddLabelId(w, MakeStringId("PS09"), kHeadingStyle, kHeadingColour, 0, 5, 260);
  }
  if (Button* back = AddButton(w, MakeStringId("SWS5"), 10, 72, 240, OnSetupButton, 25, 445)) w->cancelButton = back;
  WinBringToFront(w);
  return w;
}

int32_t OnPbemReceive(Button*, int32_t from) {
  if (from == kPbemSearchFromFirst) ForgetPbemFile();
  if (!FindPbemFile()) FindPbemFile();
  FlowHooks().GotoSetupScreen(27);
  return 0;
}

int32_t OnPbemWrite(Button* button, int32_t) {
  Window* w = button ? button->GetWindow() : nullptr;
  const char* text = w ? WinControlText(w, kNameFieldId) : nullptr;
  if (text && *text) WritePbemFile(text);
  LeavePbemScreens();
  return 0;
}

int32_t OnPbemLoad(Button*, int32_t) {
  // The reason a file is not taken up goes to the player over the screen the load returns to.
  std::string reason;
  if (const char* name = RememberedPbemFile()) {
    const std::string copy = name;
    reason = PbemOutcomeText(ReceivePbemFile(copy.c_str()), copy.c_str());
  }
  LeavePbemScreens();
  if (!reason.empty()) ShowMessageBox(reason.c_str());
  return 0;
}

int32_t OnPbemBack(Button*, int32_t) {
  LeavePbemScreens();
  return 0;
}

void LeavePbemScreens() {
  if (const GameInfo* g = CurrentGame())
    OpenListedGame(g->gameId);
  else
    FlowHooks().GotoSetupScreen(2);
}
