// The game driver: the whole program (its start-up table, its main loop frame by frame, its
// shutdown) on the headless backend with the real clock (sped up by U5CLOCKRATE when set),
// in a working directory of its own, with the shared game data named by U5DATA. It follows a
// step script and drives the screens through the mouse driver and the BIOS keyboard, as a player
// would; tests start two or three drivers in one IPX rendezvous directory (U5IPX) and read
// their logs.
//
// gamedriver --dir D --log F --script F
//
// Script: one step a line, blank lines and lines starting with '#' skipped. Leading "shift"
// steps act before start-up, so the program opens on the set-up menu.
//   shift on|off               hold or release the left Shift key
//   ipx                        open the network on IPX as a player does: the options dialog's
//                              network button, the status window's IPX button, then both
//                              windows closed again
//   click W C                  click the middle of control C of the window with id W (W 0: the
//                              current set-up screen's window)
//   type W C TEXT              click the edit field, then type TEXT a key a frame
//   retype W C TEXT            the same after emptying the field
//   spin W C N                 set the number spinner C to N
//   pick W C TEXT              select the list item whose text begins with TEXT
//   advice                     close the advisor's open windows as a player does: a click on
//                              each one's button (the first turn's advice opens at map entry),
//                              then the window that answering it opens (the landing's
//                              evaluation) through its close box
//   endturn                    end the playing seat's turn through the turn menu's question
//                              (closing the turn's newspaper first when it is open)
//   key CHAR SCAN              one key (decimal character and scan code)
//   choose W C TEXT            choose the item with that text in a drop-down
//   press TEXT                 click the middle of the button labelled TEXT
//   frames N                   run N frames
//   wait screen|mode|nodes N S wait up to S seconds for set-up screen N, screen mode N or at
//                              least N other nodes
//   wait file PATH S           wait up to S seconds for a file
//   wait battle S              wait up to S seconds for the meeting-room battle to begin
//   wait listed N S            wait up to S seconds for at least N network games in the list
//   wait seats N S             wait up to S seconds for a listed network game with at least N
//                              seats
//   wait turn T S              wait up to S seconds for the map screen at turn T with a seat to
//                              play
//   wait lost N S              wait up to S seconds until no more than N other nodes are known
//   wait handed N S            wait up to S seconds until seat N of the open game has handed in
//   wait button S TEXT         wait up to S seconds for an enabled button labelled TEXT
//   wait item W C S TEXT       wait up to S seconds for a drop-down to list TEXT
//   wait noitem W C S TEXT     wait up to S seconds for a drop-down to no longer list TEXT
//   wait any C S               wait up to S seconds for a control with id C in any window (a
//                              button: enabled)
//   clickany C                 click the first control with id C in any window, front first
//   choosekey C KEY            choose the item keyed KEY in the first drop-down with id C in
//                              any window
//   colony                     open the panel of the playing seat's first colony at its centre
//                              building, as a double click on the building does
//   texts W                    log "text W TEXT" for every text shown in window W
//   close W                    close window W, when it is open, as its close box does
//   look                       log what the screen shows: "mode M" with the screen mode, then
//                              front first "window ID" and "text ID TEXT" for each open window,
//                              "seen N" with the number of map cells the playing seat has seen,
//                              and "shown TEXT" for each text that a display object draws
//   nonews                     close the turn's newspaper when it is open
//   relation A B               log "relation A B LEVEL": seat A's relation level towards seat B
//   messages                   log "message ID" for each message in the playing seat's list
//   shot NAME                  save the displayed frame as NAME.png when U5_SAVE_FRAMES names a
//                              directory
//   touch PATH                 write a small file (a signal to another driver)
//   crc PATH                   log the file's CRC-32
//   game                       log the current game: "game ID TURN FILECRC" with the CRC-32 of
//                              its ".GU5", then "listed ID TURN CRC" for each listed game
//   quit                       set the quit flag and end
//
// Log lines: "step K LINE" before each step; "battle CALLS FIELD BUDGET" and "sideA HEX",
// "sideB HEX" (the 401-byte images of the local battle record) each time the meeting room's
// battle begins; "crc PATH XXXXXXXX"; "conflict" the first time the game-conflict box is open
// and "crcdir" the first time a "CRC" folder exists; "timeout K LINE" and exit status 2 when a
// wait runs out, "error K LINE" and status 3 for a step that cannot be done (also a click whose
// point another window covers: the click would land there).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/hooks.h"
#include "app/meeting_room.h"
#include "app/options_dialog.h"
#include "app/setup_screens.h"
#include "dialogs/advisor.h"
#include "dialogs/building_panel.h"
#include "dialogs/message_lists.h"
#include "dialogs/newspaper.h"
#include "dialogs/panel_selection.h"
#include "dialogs/turn_menu.h"
#include "engine/buttons.h"
#include "engine/choice_controls.h"
#include "engine/controls.h"
#include "engine/crc32.h"
#include "engine/spinner.h"
#include "engine/startup.h"
#include "engine/window.h"
#include "flow/game_file.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/network.h"
#include "flow/node_status.h"
#include "mapview/battle_screen.h"
#include "mapview/map_screen.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/host.h"
#include "model/map_cells.h"
#include "model/model_state.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/png.h"
#include "rules/battle_records.h"
#include "rules/diplomacy.h"
#include "tests/support/gamedriver/object_texts.h"
#include "tests/support/labelled_button.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int32_t kMapMode = 4;

FILE* gLog = nullptr;
int32_t gBattleCalls = 0;
bool gInBattle = false;
int gFrame = 0;
bool gSawConflict = false, gSawCrcDir = false;

void Log(const char* fmt, const std::string& a = "", const std::string& b = "") {
  std::fprintf(gLog, fmt, a.c_str(), b.c_str());
  std::fputc('\n', gLog);
  std::fflush(gLog);
}

std::string Hex(const uint8_t* p, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += kDigits[p[i] >> 4];
    out += kDigits[p[i] & 15];
  }
  return out;
}

// Logs the local battle record once each time the meeting room begins its battle.
void WatchBattle() {
  const bool now = CurrentBattleRecord() == &LocalBattleRecord && BattleIndex() == -1;
  if (now && !gInBattle) {
    ++gBattleCalls;
    std::fprintf(gLog, "battle %d %d %d\n", int(gBattleCalls), int(LocalBattleRecord.battlefield), int(ArmyBudget));
    uint8_t side[kBattleSideSize];
    PackBattleSide(LocalBattleRecord.a, side);
    std::fprintf(gLog, "sideA %s\n", Hex(side, sizeof side).c_str());
    PackBattleSide(LocalBattleRecord.b, side);
    std::fprintf(gLog, "sideB %s\n", Hex(side, sizeof side).c_str());
    std::fflush(gLog);
  }
  gInBattle = now;
}

// Notes once that the conflict box opened or a "CRC" folder appeared.
void WatchConflicts() {
  if (!gSawConflict && GameConflictOpen()) {
    gSawConflict = true;
    std::fprintf(gLog, "conflict\n");
  }
  if (!gSawCrcDir && (gFrame % 50) == 0 && access("CRC", F_OK) == 0) {
    gSawCrcDir = true;
    std::fprintf(gLog, "crcdir\n");
  }
}

int Frame() {
  const int quit = RunFrame();
  ++gFrame;
  WatchBattle();
  WatchConflicts();
  return quit;
}

void Frames(int n) {
  for (int i = 0; i < n; ++i) Frame();
}

WindowObject* Control(int32_t window, int32_t control) {
  if (window == 0) return CurrentSetupWindow() ? WinFindControl(CurrentSetupWindow(), control) : nullptr;
  return WinFindInWindow(control, window);
}

Window* TopWindowOf(WindowObject* o) {
  while (o && WinGetParent(o)) o = WinGetParent(o);
  return dynamic_cast<Window*>(o);
}

// Whether a click on the middle of the object reaches it: no window in front of its own
// window holds the point, and no other window is modal.
bool Reachable(WindowObject* o, Point p) {
  Window* own = TopWindowOf(o);
  if (Window* modal = WinModalWindow(); modal && modal != own) return false;
  for (Window* w = WinFirstWindow(); w && w != own; w = static_cast<Window*>(WinNextSibling(w)))
    if (PointInRect(p, w->rect)) return false;
  return true;
}

// Clicks the middle of the object; false, with nothing clicked, when another window covers it.
bool ClickAt(WindowObject* o) {
  const Point origin = WinParentOrigin(o);
  const Rect r = OffsetRect(o->rect, origin.x, origin.y);
  const Point p{int16_t((r.x1 + r.x2) / 2), int16_t((r.y1 + r.y2) / 2)};
  if (!Reachable(o, p)) return false;
  MouseDrvMoveToPixel(p.x, p.y);
  Frames(1);
  MouseDrvSetButtons(1);
  Frames(1);
  MouseDrvSetButtons(0);
  Frames(1);
  return true;
}

// Runs frames until the condition holds or the seconds run out.
template <typename Cond>
bool WaitFor(double seconds, Cond cond) {
  const auto until = Clock::now() + std::chrono::milliseconds(int64_t(seconds * 1000));
  while (!cond()) {
    if (Clock::now() > until || Frame()) return cond();
  }
  return true;
}

// Presses the button with that label; false when there is none, it is disabled or covered.
bool Press(const std::string& label) {
  Button* b = FindLabelledButton(label);
  return b && b->IsEnabled() && ClickAt(b);
}

// Opens IPX through the options dialog and the network status window, then closes both.
bool OpenIpx() {
  if (!FindOptionsDialog() && !Press(GetString(MakeStringId("STW1")))) return false;
  Frames(1);
  if (!Press(GetString(MakeStringId("oPt5")))) return false;
  Frames(1);
  if (!Press(GetString(MakeStringId("ENTb")))) return false;
  if (!WaitFor(5, [] { return GetNetType() == kNetIpx; })) return false;
  for (Window* w : {FindNetStatusWindow(), FindOptionsDialog()})
    if (w) w->Close();
  Frames(2);
  return true;
}

// Closes the advisor's windows through their buttons, in front first, then a modal window
// that answering them opened; false when an advice window has no button that a click reaches.
bool CloseAdvice() {
  for (int i = 0; i < 8; ++i) {
    Window* w = WinFindWindow(kAdviceWindowId);
    if (!w) break;
    Button* button = nullptr;
    for (WindowObject* c = WinFirstChild(w); c && !button; c = WinNextSibling(c)) button = dynamic_cast<Button*>(c);
    if (!button || !ClickAt(button)) return false;
    Frames(1);
  }
  if (Window* modal = WinModalWindow(); modal && !WinFindWindow(kAdviceWindowId)) {
    modal->Close();
    Frames(1);
  }
  return WinFindWindow(kAdviceWindowId) == nullptr && WinModalWindow() == nullptr;
}

// Ends the playing seat's turn as the player does: the turn menu's key, then the question's
// button that agrees.
bool EndTurn() {
  if (NewsWindow* news = CurrentNewsWindow()) {
    news->Close();
    Frames(1);
  }
  KbdPushKey('e', 0x12);
  Frames(1);
  Window* ask = WinFindWindow(kEndTurnWindowId);
  return ask && Press(GetString(MakeStringId("DD21")));
}

bool IsNetworkGame(const GameInfo* g) {
  const int32_t type = g->settings.gameType;
  return type != kGameTypeOneHuman && type != kGameTypeEditorGame;
}

int32_t NetworkGames() {
  int32_t n = 0;
  for (int32_t i = 0; i < ListedGameCount(); ++i) n += IsNetworkGame(ListedGameAt(i));
  return n;
}

int32_t MostSeats() {
  int32_t most = 0;
  for (int32_t i = 0; i < ListedGameCount(); ++i)
    if (IsNetworkGame(ListedGameAt(i)) && ListedGameAt(i)->seatCount > most) most = ListedGameAt(i)->seatCount;
  return most;
}

void LogGame() {
  if (const GameInfo* g = CurrentGame()) {
    char name[kGameFileNameSize];
    MakeGameFileName(name, ".GU5", g->gameId);
    std::fprintf(gLog, "game %08X %d %08X\n", unsigned(g->gameId), int(g->turn),
                 access(name, R_OK) == 0 ? unsigned(Crc32File(name)) : 0u);
  }
  for (int32_t i = 0; i < ListedGameCount(); ++i) {
    const GameInfo* g = ListedGameAt(i);
    std::fprintf(gLog, "listed %08X %d %08X\n", unsigned(g->gameId), int(g->turn), unsigned(g->crc));
  }
  std::fflush(gLog);
}

// The first object with the id under root, depth first.
WindowObject* FindById(WindowObject* root, int32_t id) {
  for (WindowObject* c = root ? root->firstChild : nullptr; c; c = c->nextSibling) {
    if (c->id == id) return c;
    if (WindowObject* found = FindById(c, id)) return found;
  }
  return nullptr;
}

// The first control with the id in any window, front first.
WindowObject* FindAnywhere(int32_t id) {
  for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(WinNextSibling(w)))
    if (WindowObject* o = FindById(w, id)) return o;
  return nullptr;
}

std::string ShownText(WindowObject* o) {
  if (auto* e = dynamic_cast<EditField*>(o)) return e->buffer;
  if (auto* l = dynamic_cast<Label*>(o)) return l->labelText;
  if (auto* b = dynamic_cast<Button*>(o)) return b->label;
  return "";
}

void LogTexts(int32_t windowId, WindowObject* root) {
  for (WindowObject* c = root ? root->firstChild : nullptr; c; c = c->nextSibling) {
    const std::string text = ShownText(c);
    if (!text.empty()) std::fprintf(gLog, "text %d %s\n", int(windowId), text.c_str());
    LogTexts(windowId, c);
  }
  std::fflush(gLog);
}

void LogScreen() {
  std::fprintf(gLog, "mode %d\n", int(GetGameMode()));
  for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(WinNextSibling(w))) {
    std::fprintf(gLog, "window %d\n", int(w->id));
    LogTexts(w->id, w);
  }
  const int32_t seat = Host().GetCurrentPlayer();
  int32_t seen = 0;
  for (int32_t y = 0; seat >= 0 && y < kMapSide; ++y)
    for (int32_t x = 0; x < kMapSide; ++x) seen += IsCellSeen(seat, x, y) > 0;
  std::fprintf(gLog, "seen %d\n", int(seen));
  for (const std::string& text : DisplayObjectTexts()) std::fprintf(gLog, "shown %s\n", text.c_str());
  std::fflush(gLog);
}

// What a double click on the centre of the playing seat's first colony opens.
bool OpenColonyPanel() {
  Colony* colony = FindFirstColony(Host().GetCurrentPlayer());
  Building* centre = colony ? colony->FindCityCenter() : nullptr;
  if (!centre) return false;
  SelectedColonyId = colony->GetId();
  SelectedBuildingId = centre->GetId();
  ShowSelectedBuildingPanel();
  Frames(1);
  return true;
}

void SaveShot(const std::string& name) {
  const char* dir = std::getenv("U5_SAVE_FRAMES");
  if (!dir) return;
  const std::vector<uint8_t> rgb = DisplayFrameRgb();
  PngWriteRgb((std::string(dir) + "/" + name + ".png").c_str(), 640, 480, rgb.data());
}

int32_t ItemIndex(WindowObject* o, const std::string& text) {
  auto* choice = dynamic_cast<ChoiceButton*>(o);
  if (!choice) return -1;
  for (int32_t i = 0; i < choice->count; ++i)
    if (choice->items[size_t(i)].text == text) return i;
  return -1;
}

bool Choose(WindowObject* o, const std::string& text) {
  const int32_t index = ItemIndex(o, text);
  if (index < 0) return false;
  WinChoiceSelect(static_cast<ChoiceButton*>(o), index);
  Frames(1);
  return true;
}

int32_t OtherNodes() {
  int32_t n = 0;
  for (int32_t node = 1; node < kNetNodes; ++node) n += GetNodeStatus(node).state != 0;
  return n;
}

std::string Rest(std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  const size_t start = rest.find_first_not_of(' ');
  return start == std::string::npos ? "" : rest.substr(start);
}

// 0 done, 1 quit, 2 a wait ran out, 3 a step that cannot be done.
int RunStep(const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  if (verb == "shift") {
    std::string on;
    in >> on;
    KbdSetShiftFlags(on == "on" ? kShiftLeft : 0);
    Frames(1);
  } else if (verb == "ipx") {
    if (!OpenIpx()) return 3;
  } else if (verb == "click" || verb == "type" || verb == "retype" || verb == "choose" || verb == "spin" ||
             verb == "pick") {
    int32_t window = 0, control = 0;
    in >> window >> control;
    WindowObject* o = Control(window, control);
    if (verb == "spin") {
      // A spinner is a label: it has no enabled state of its own.
      auto* spinner = dynamic_cast<NumberSpinner*>(o);
      int32_t value = 0;
      in >> value;
      if (!spinner) return 3;
      WinSpinSetValue(spinner, value);
      Frames(1);
      if (spinner->value != value) Log("spinner holds %s", std::to_string(spinner->value));
      return spinner->value == value ? 0 : 3;
    }
    if (!o || !o->IsEnabled()) return 3;
    if (verb == "choose") return Choose(o, Rest(in)) ? 0 : 3;
    if (verb == "pick") {
      auto* list = dynamic_cast<ChoiceButton*>(o);
      const std::string text = Rest(in);
      for (int32_t i = 0; list && i < list->count; ++i)
        if (list->items[size_t(i)].text.rfind(text, 0) == 0) {
          WinChoiceSelectIndex(list, i, 1);
          Frames(1);
          return 0;
        }
      return 3;
    }
    if (!ClickAt(o)) return 3;
    if (verb == "retype") {
      KbdPushKey(0, kScanEnd);
      Frames(1);
      for (auto* field = dynamic_cast<EditField*>(o); field && !field->buffer.empty();) {
        KbdPushKey(kKeyBackspace, 0x0E);
        Frames(1);
      }
    }
    if (verb == "type" || verb == "retype")
      for (char c : Rest(in)) {
        KbdPushKey(uint8_t(c), 0);
        Frames(1);
      }
  } else if (verb == "clickany") {
    int32_t id = 0;
    in >> id;
    WindowObject* o = FindAnywhere(id);
    if (!o || !o->IsEnabled() || !ClickAt(o)) return 3;
  } else if (verb == "choosekey") {
    int32_t id = 0, key = 0;
    in >> id >> key;
    auto* choice = dynamic_cast<ChoiceButton*>(FindAnywhere(id));
    if (!choice || !choice->IsEnabled() || !WinChoiceSelectKeyEx(choice, key, 1)) return 3;
    // The choice's action may have built the window's controls again.
    Frames(1);
    choice = dynamic_cast<ChoiceButton*>(FindAnywhere(id));
    if (!choice || WinChoiceKey(choice) != key) return 3;
  } else if (verb == "colony") {
    if (!OpenColonyPanel()) return 3;
  } else if (verb == "texts") {
    int32_t id = 0;
    in >> id;
    Window* w = WinFindWindow(id);
    if (!w) return 3;
    LogTexts(id, w);
  } else if (verb == "close") {
    int32_t id = 0;
    in >> id;
    if (Window* w = WinFindWindow(id)) {
      w->Close();
      Frames(1);
    }
  } else if (verb == "names") {
    // "names <own> <first other> ...": the node table's names, this machine's first.
    std::string names = GetNodeStatus(0).name;
    for (int32_t node = 1; node < kNetNodes; ++node)
      if (GetNodeStatus(node).state != 0) names += std::string("|") + GetNodeStatus(node).name;
    Log("names %s", names);
    // "node N": this machine's IPX node (address and port) as one number, which its name is made of.
    if (const NetSession* session = TheNetLayer().Session(); session && session->ipx) {
      uint64_t number = 0;
      for (int i = 4; i < 10; ++i) number = number << 8 | session->ipx->ownAddress[i];
      Log("node %s", std::to_string(number));
    }
  } else if (verb == "look") {
    LogScreen();
  } else if (verb == "nonews") {
    if (NewsWindow* news = CurrentNewsWindow()) {
      news->Close();
      Frames(1);
    }
  } else if (verb == "relation") {
    int32_t a = 0, b = 0;
    in >> a >> b;
    if (!DipIsRelationPair(a, b)) return 3;
    std::fprintf(gLog, "relation %d %d %d\n", int(a), int(b), int(DipRelation(a, b)->level));
    std::fflush(gLog);
  } else if (verb == "messages") {
    const MessageList* list = GetPlayerMessageList(Host().GetCurrentPlayer());
    for (const MessageRecord* m = list ? list->head : nullptr; m; m = MessageNext(m))
      std::fprintf(gLog, "message %d\n", int(m->id));
    std::fflush(gLog);
  } else if (verb == "shot") {
    std::string name;
    in >> name;
    SaveShot(name);
  } else if (verb == "press") {
    if (!Press(Rest(in))) return 3;
  } else if (verb == "advice") {
    if (!CloseAdvice()) return 3;
  } else if (verb == "endturn") {
    if (!EndTurn()) return 3;
  } else if (verb == "game") {
    LogGame();
  } else if (verb == "key") {
    int character = 0, scan = 0;
    in >> character >> scan;
    KbdPushKey(uint8_t(character), uint8_t(scan));
    Frames(1);
  } else if (verb == "frames") {
    int n = 0;
    in >> n;
    Frames(n);
  } else if (verb == "wait") {
    std::string what;
    in >> what;
    if (what == "file") {
      std::string path;
      double seconds = 0;
      in >> path >> seconds;
      return WaitFor(seconds, [&] { return access(path.c_str(), F_OK) == 0; }) ? 0 : 2;
    }
    if (what == "item" || what == "noitem") {
      int32_t window = 0, control = 0;
      double seconds = 0;
      in >> window >> control >> seconds;
      const std::string text = Rest(in);
      const bool listed = what == "item";
      return WaitFor(seconds, [&] { return (ItemIndex(Control(window, control), text) >= 0) == listed; }) ? 0 : 2;
    }
    if (what == "any") {
      int32_t id = 0;
      double seconds = 0;
      in >> id >> seconds;
      return WaitFor(seconds, [id] {
               WindowObject* o = FindAnywhere(id);
               return o && (!dynamic_cast<Button*>(o) || o->IsEnabled());
             }) ? 0 : 2;
    }
    if (what == "button") {
      double seconds = 0;
      in >> seconds;
      const std::string label = Rest(in);
      return WaitFor(seconds, [&] {
               Button* b = FindLabelledButton(label);
               return b && b->IsEnabled();
             }) ? 0 : 2;
    }
    if (what == "battle") {
      double seconds = 0;
      in >> seconds;
      return WaitFor(seconds, [] { return gBattleCalls > 0; }) ? 0 : 2;
    }
    int32_t n = 0;
    double seconds = 0;
    in >> n >> seconds;
    if (what == "screen") return WaitFor(seconds, [n] { return GetGameMode() == 2 && GetSetupScreen() == n; }) ? 0 : 2;
    if (what == "mode") return WaitFor(seconds, [n] { return GetGameMode() == n; }) ? 0 : 2;
    if (what == "nodes") return WaitFor(seconds, [n] { return OtherNodes() >= n; }) ? 0 : 2;
    if (what == "lost") return WaitFor(seconds, [n] { return OtherNodes() <= n; }) ? 0 : 2;
    if (what == "handed")
      return WaitFor(seconds, [n] {
               const GameInfo* g = CurrentGame();
               return g && n >= 0 && n < g->seatCount && n < kMaxSeats && g->seats[n].turnStatus == kTurnHandedIn;
             }) ? 0 : 2;
    if (what == "seats") return WaitFor(seconds, [n] { return MostSeats() >= n; }) ? 0 : 2;
    if (what == "listed") return WaitFor(seconds, [n] { return NetworkGames() >= n; }) ? 0 : 2;
    if (what == "turn")
      return WaitFor(seconds, [n] {
               return GetGameMode() == kMapMode && GetTurnCounter() == n && Host().GetCurrentPlayer() >= 0;
             }) ? 0 : 2;
    return 3;
  } else if (verb == "touch") {
    std::string path;
    in >> path;
    std::ofstream(path) << "signal\n";
  } else if (verb == "crc") {
    std::string path;
    in >> path;
    uint32_t crc = 0;
    if (access(path.c_str(), R_OK) != 0) return 3;
    crc = Crc32File(path.c_str());
    char text[16];
    std::snprintf(text, sizeof text, "%08X", crc);
    Log("crc %s %s", path, text);
  } else if (verb == "quit") {
    gQuitFlag = 1;
    return 1;
  } else {
    return 3;
  }
  return 0;
}

struct Options {
  std::string dir, log, script;
};

bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string key = argv[i];
    if (key == "--dir") o->dir = argv[i + 1];
    else if (key == "--log") o->log = argv[i + 1];
    else if (key == "--script") o->script = argv[i + 1];
    else return false;
  }
  return !o->log.empty() && !o->script.empty();
}
}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, &o)) {
    std::fprintf(stderr, "usage: gamedriver --dir D --log F --script F\n");
    return 64;
  }
  std::vector<std::string> steps;
  {
    std::ifstream in(o.script);
    if (!in) {
      std::fprintf(stderr, "gamedriver: cannot read %s\n", o.script.c_str());
      return 66;
    }
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] != '#') steps.push_back(line);
  }
  gLog = std::fopen(o.log.c_str(), "w");
  if (!gLog) return 73;
  if (!o.dir.empty() && chdir(o.dir.c_str()) != 0) {
    Log("error cannot enter %s", o.dir);
    return 73;
  }
  size_t next = 0;
  while (next < steps.size() && steps[next].rfind("shift", 0) == 0) {
    std::istringstream in(steps[next]);
    std::string verb, on;
    in >> verb >> on;
    KbdSetShiftFlags(on == "on" ? kShiftLeft : 0);
    ++next;
  }
  char program[] = "tarvelon";
  char* args[] = {program, nullptr};
  InstallHooks();
  if (Init(1, args) != 0) {
    Log("error start-up failed");
    Shutdown();
    return 3;
  }
  Frames(2);
  int status = 0;
  for (; next < steps.size(); ++next) {
    Log("step %s %s", std::to_string(next), steps[next]);
    const int result = RunStep(steps[next]);
    if (result == 1) break;
    if (result == 2 || result == 3) {
      Log(result == 2 ? "timeout %s %s" : "error %s %s", std::to_string(next), steps[next]);
      status = result;
      break;
    }
  }
  gQuitFlag = 1;
  Frame();
  if (GetNetType() != kNetNone) NetClose();
  Shutdown();
  Log("end %s", std::to_string(status));
  std::fclose(gLog);
  return status;
}
