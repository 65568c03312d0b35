// Battle start and finish, and screen mode 5. The run state goes 0 -> 2 (a battle on the
// screen) or 1 (an auto battle) -> 3 (writing back) -> 0. A battle on the screen ends when the
// result window's button switches to mode 2: the leave operation writes the record back. An
// auto battle ends when the battle phase sees a result from AdvanceBattle and calls EndBattle.
// The model and the rules draw only from the main generator; everything the screen adds
// (sound variants, pitch, the birds, the snort countdown) comes from the second one.
#include "mapview/battle_screen.h"

#include <algorithm>
#include <cstring>

#include "ai/battle_ai.h"
#include "dialogs/advisor.h"
#include "engine/buttons.h"
#include "engine/compose.h"
#include "engine/controls.h"
#include "engine/cursor.h"
#include "engine/font.h"
#include "engine/frame_step.h"
#include "engine/objects.h"
#include "engine/picture.h"
#include "engine/random.h"
#include "engine/redraw.h"
#include "engine/screen.h"
#include "engine/sprite.h"
#include "engine/sprite_groups.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "mapview/ambience.h"
#include "mapview/combat_actors.h"
#include "media/sound.h"
#include "model/players.h"
#include "model/type_tables.h"
#include "platform/keyboard.h"
#include "rules/battle_model.h"
#include "rules/battle_rules.h"
#include "rules/text_refs.h"

// The record fought when BeginBattle gets index -1; because gIndex is then -1, EndBattle never
// packs it into the battle table.
BattleRecord LocalBattleRecord{};

namespace {

// Moves through kBattleNone, kBattleOnScreen or kBattleAuto, then kBattleWritingBack, and back to
// kBattleNone.
int32_t gRunState = kBattleNone;
// -1 means LocalBattleRecord is being fought; 0 or more names the table slot that EndBattle packs
// the result into.
int32_t gIndex = -1;
BattleRecord gTableRecord{};  // the unpacked table record being fought
// The screen's view, frame clocks and sounds; they start afresh with the program.
struct ScreenState {
  // The side whose end of the field PositionRect puts position 0 at: with viewSide 1 positions map
  // straight through, with 0 they are mirrored.
  int32_t viewSide = 0;
  // The side whose turn enables the End turn, Give up and Undo buttons.
  int32_t localSide = 0;
  // Frames since the screen was entered or the computer last moved; TestBattleEnd, the computer
  // move and the result window each wait until it passes 2.
  int32_t idleFrames = 0;
  // Starts at 100 so that every sound kind, whose lastStart is 0, passes the 20-frame guard at
  // once (100 - 0 >= 20).
  int32_t frameCounter = 100;
  int32_t blink = 0;
  int32_t redraw = 0;
  int32_t fastMode = 0;
  // -1 when no position is highlighted.
  int32_t highlight = -1;
  Window* resultWindow = nullptr;
  // Counts down once for each frame a hoof was flagged; a snort plays when it reaches 0.
  int32_t snortCountdown = 0;
  int32_t hoofFlag = 0;
  // Per sound kind, the frameCounter value when that kind last passed the guard.
  int32_t lastStart[9] = {};
  // Per sound kind, the variant number tried next; it cycles 1..variants.
  int32_t nextVariant[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  // Marching points gathered during the current frame; UpdateMarchingSound averages them for the
  // pan and then clears both.
  int32_t marchCount = 0;
  int32_t marchSumX = 0;
} gScreen;
// Side a's nation, side b's nation, and a third entry for b's allies; -1 marks an empty entry.
int32_t gNations[3] = {-1, -1, -1};

constexpr int32_t kMaxArmyEntries = kBattleArmyEntries;
constexpr int32_t kAdviceLast = 523;
constexpr int32_t kAdviceBattleStart = 42;
constexpr int32_t kAdviceEndTurn = 49;
constexpr int32_t kAdviceGiveUp = 50;
constexpr int32_t kAdviceUndo = 517;
constexpr int32_t kAdviceGauges = 516;
constexpr int32_t kWindowColour = 215;
constexpr int32_t kButtonStyle = 11;
constexpr int32_t kButtonColour = 239;
// The least number of frames between two starts of the same sound kind.
constexpr int32_t kSoundGuardFrames = 20;
constexpr int32_t kSoundKinds = 9;
constexpr int32_t kMarchingTag = 778;
constexpr int32_t kSoundTries = 6;
constexpr int32_t kNormalRate = 65536;

struct SoundKind {
  const char* name;
  int32_t variants;
  int32_t mode;
};
// Indexed by the kind passed to PlayCombatSound; the name is formatted with the variant number,
// and only mono kinds are panned.
constexpr SoundKind kSounds[kSoundKinds] = {
    {"canon%d", 2, kSndModeMono},    {"explos%d", 4, kSndModeStereo}, {"snort%d", 1, kSndModeStereo},
    {"horse%d", 2, kSndModeStereo},  {"marching", 1, kSndModeMono},   {"grpfire%d", 3, kSndModeMono},
    {"gethit%da", 3, kSndModeMono},  {"die%da", 2, kSndModeMono},     {"birdfly", 1, kSndModeMono}};

// The army classes of the record by their low 7 bits: 4 artillery, 5 mounted, the rest foot.
int32_t BattleClassOf(uint8_t armyClass) {
  switch (armyClass & 0x7F) {
    case 4: return kArtillery;
    case 5: return kMounted;
    default: return kFoot;
  }
}

// Side 0 is a; any other value gives b.
BattleSide& SideOf(BattleRecord& record, int32_t side) { return side == 0 ? record.a : record.b; }

// A side's title as the player reads it: the stored text (cut at 59 characters when it has
// no terminator) with its text references resolved.
std::string SideTitle(int32_t side) {
  if (!CurrentBattleRecord()) return std::string();
  char stored[kBattleTitleSize];
  std::memcpy(stored, SideOf(*CurrentBattleRecord(), side).title, kBattleTitleSize - 1);
  stored[kBattleTitleSize - 1] = 0;
  return ResolveText(std::string(stored));
}

// Returns 0 after asking for mode 2; the leave operation that runs on the mode switch writes the
// battle back.
int32_t ResultButton(Button*, int32_t) {
  ReturnToSetupScreens();
  return 0;
}

void AddResultLine(Window* window, StringId id, const std::string& title, int32_t y) {
  // The formatted string takes the side title through GetString(id), which is expected to hold one
  // %s.
  char line[160];
  xsprintf(line, GetString(id), title.c_str());
  WinAddLabel(window, line, 12, kButtonColour, 10, y, 360);
}

// All three buttons start disabled; RefreshCombatControls enables them when it is the local side's
// turn. The user values passed to ComCommandButton are 1 for End turn, 0 for Give up and 2 for
// Undo.
void CreateCommandWindow() {
  Window* window = WinNewWindow(540, 180, 80, 64, kWindowColour, 0, NoCloseFn());
  if (!window) return;
  WinSetId(window, kCommandWindowId);
  struct ButtonRow {
    int32_t id;
    StringId text;
    int32_t y;
    int32_t user;
    int32_t advice;
  };
  const ButtonRow rows[3] = {{kEndTurnButtonId, MakeStringId("CSBD"), 4, 1, kAdviceEndTurn},
                             {kGiveUpButtonId, MakeStringId("CSBR"), 24, 0, kAdviceGiveUp},
                             {kUndoButtonId, MakeStringId("CST1"), 44, 2, kAdviceUndo}};
  for (const ButtonRow& row : rows) {
    Button* b = WinAddButton(window, GetString(row.text), kButtonStyle, kButtonColour, 10, row.y, 60, 16,
                             ComCommandButton, row.user);
    if (!b) continue;
    WinSetId(b, row.id);
    WinSetAdviceTopic(b, row.advice);
    b->SetEnabled(0);
  }
}

// Its two labels start empty and UpdateTurnGauges fills them; CombatScreenEnter creates this
// window only for battle kind 1 when side b is not the native side nation.
void CreateGaugeWindow() {
  Window* window = WinNewWindow(0, 380, 120, 62, kWindowColour, 0, NoCloseFn());
  if (!window) return;
  WinSetId(window, kGaugeWindowId);
  WinSetAdviceTopic(window, kAdviceGauges);
  if (Label* l = WinAddLabel(window, "", 3, 52, 6, 3, 108)) WinSetId(l, kGaugeLabel1Id);
  if (Label* l = WinAddLabel(window, "", 3, 52, 6, 31, 108)) WinSetId(l, kGaugeLabel2Id);
}

// Sends message 2 to each active display object as the screen is left.
void SendGoToEveryObject() {
  for (DisplayObject* o = FirstActiveObject(); o; o = o->nextActive) SendObjectMessage(o, 2, 0, 0, 0);
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

int32_t BattleRunState() { return gRunState; }
int32_t BattleIndex() { return gIndex; }
int32_t ViewSide() { return gScreen.viewSide; }
int32_t LocalSide() { return gScreen.localSide; }
int32_t CombatIdleFrames() { return gScreen.idleFrames; }
void SetCombatIdleFrames(int32_t frames) { gScreen.idleFrames = frames; }
void SetCombatRedraw() { gScreen.redraw = 1; }
int32_t CombatRedrawPending() { return gScreen.redraw; }
void ClearCombatRedraw() { gScreen.redraw = 0; }
int32_t CombatFastMode() { return gScreen.fastMode; }
int32_t CombatBlinkCounter() { return gScreen.blink; }
std::string BattleSideTitle(int32_t side) { return SideTitle(side); }
int32_t CombatFrameCounter() { return gScreen.frameCounter; }
int32_t HighlightPosition() { return gScreen.highlight; }
void SetHighlightPosition(int32_t p) { gScreen.highlight = p; }

// Nations 0..4 use their own sprite set, both native nations share set 5, and any other nation
// falls back to set 0.
int32_t ArmySpriteSet(int32_t nation) {
  if (nation >= 0 && nation <= 4) return nation;
  if (nation == kNativeNation || nation == kNativeSideNation) return 5;
  return 0;
}

void InitCombatScreen() {
  // Replacing the whole state also puts frameCounter back to 100 and every variant back to 1.
  gScreen = ScreenState{};
  ResetCombatActors();
}

// Always returns 0; a failure is only counted. A battle already in progress, an index outside
// -1..kBattleSlots-1, or a table record that does not unpack all count a fault and start nothing.
int32_t BeginBattle(int32_t index) {
  if (CurrentBattleRecord()) {
    CountBattleFault();
    return 0;
  }
  BattleRecord* record = nullptr;
  if (index == -1) {
    record = &LocalBattleRecord;
  } else if (index >= 0 && index < kBattleSlots && UnpackBattle(GetBattleRecord(index), &gTableRecord)) {
    record = &gTableRecord;
  } else {
    CountBattleFault();
    return 0;
  }
  gIndex = index;
  LoadBattleModel(record);
  return 0;
}

// Needs no current battle. A battle runs automatically only when both sides are computer
// controlled and it comes from the table; the local record always goes to the screen.
void LoadBattleModel(BattleRecord* record) {
  if (CurrentBattleRecord() || !record) {
    CountBattleFault();
    return;
  }
  SetCurrentBattleRecord(record);
  gRunState = kBattleOnScreen;
  if (record->a.control == kControlComputer && record->b.control == kControlComputer && gIndex != -1)
    gRunState = kBattleAuto;
  for (BattleSide* side : {&record->a, &record->b}) {
    if (side->control != kControlComputer) continue;
    // A computer side must arrive with node 0; any other value is counted as a fault and then
    // cleared.
    if (side->node != 0) CountBattleFault();
    side->node = 0;
  }
  ResetBattleState(record->a.extraActions, record->b.extraActions);
  for (int32_t s = 0; s < 2; ++s) {
    const BattleSide& side = SideOf(*record, s);
    // At most kMaxArmyEntries entries are read even if armyCount claims more.
    const int32_t count = std::min<int32_t>(side.armyCount, kMaxArmyEntries);
    for (int32_t i = 0; i < count; ++i) {
      const ArmyEntry& e = side.army[i];
      const int32_t left = e.strength - e.damage;
      // Only entries with strength left become pieces: strength 5 with damage 5 gives left 0 and
      // is skipped, so that entry keeps its damage when the battle is written back.
      if (e.strength <= 0 || left <= 0) continue;
      AddBattlePiece(s, i, BattleClassOf(e.unitClass), left, e.strength, HomeLineOf(s),
                     (e.unitClass & kArmyAllyBit) ? 1 : 0);
    }
    for (int32_t v = 0; v < kBattleLevels; ++v) SetSideValue(s, v, static_cast<int8_t>(side.levels[v]));
  }
  SetBattleKind(record->battleKind);
  ResetBattleAI();
  // An auto battle stays in the current mode; the battle phase drives it through AdvanceBattle.
  if (gRunState != kBattleAuto) SetGameMode(kCombatScreenMode, 0);
}

void WriteBackBattle() {
  BattleRecord* record = CurrentBattleRecord();
  if (!record) return;
  // Pieces with no side, or an entry number past the army, are skipped; each other piece rewrites
  // its entry's damage as strength at start minus strength now, e.g. 8 - 3 = 5.
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    const BattlePiece& q = *GetBattlePiece(i);
    if ((q.side != 0 && q.side != 1) || q.entry >= kBattleArmyEntries) continue;
    ArmyEntry& e = SideOf(*record, q.side).army[q.entry];
    e.damage = static_cast<int8_t>(e.strength - q.strength);
  }
  record->battleTurns = static_cast<uint16_t>(BattleTurn());
  const int32_t result = BattleResult();
  // Bit 2 of outcomeFlags records that a side is gone and bit 1 that it withdrew; both can be set.
  if (result & kSide0Gone) record->a.outcomeFlags |= 2;
  if (result & kSide1Gone) record->b.outcomeFlags |= 2;
  if (result & kSide0Withdrew) record->a.outcomeFlags |= 1;
  if (result & kSide1Withdrew) record->b.outcomeFlags |= 1;
  // Only the low two bits of the result choose the status; 0 and 3 both leave the battle
  // undecided.
  switch (result & 3) {
    case kSide0Wins: record->status = kBattleAWon; break;
    case kSide1Wins: record->status = kBattleBWon; break;
    default: record->status = kBattleUndecided; break;
  }
}

void EndBattle() {
  if (!CurrentBattleRecord()) return;
  // Holding kBattleWritingBack during the write-back stops AdvanceBattle from testing the end or
  // running the computer.
  gRunState = kBattleWritingBack;
  WriteBackBattle();
  if (gIndex >= 0) PackBattle(*CurrentBattleRecord(), GetBattleRecord(gIndex));
  ResetBattleAI();
  gRunState = kBattleNone;
  // Clearing the current record last is what lets BeginBattle accept the next battle.
  SetCurrentBattleRecord(nullptr);
}

int32_t AdvanceBattle() {
  // With no battle it returns 1, a non-zero result, so a caller stops advancing.
  if (!CurrentBattleRecord()) return 1;
  if (gRunState != kBattleWritingBack) {
    TestBattleEnd();
    // The computer moves at most once per call and only while no result is set.
    if (BattleResult() == 0) BattleAIRun();
  }
  return BattleResult();
}

void CombatScreenEnter() {
  SndFadeAll();
  // For the local battle every advice topic from 1 to 523 is marked unseen and topic 0 seen.
  if (gIndex == -1) {
    SetAdviceSeenLocal(0, 1);
    for (int32_t i = 1; i <= kAdviceLast; ++i) SetAdviceSeenLocal(i, 0);
  }
  SetBusy(0);
  gGameMode.frame = CombatScreenFrame;
  gGameMode.idle = CombatScreenIdle;
  gGameMode.mouse = ComClickSprite;
  gGameMode.key = nullptr;
  LoadCombatSprites(1);
  SetCursorSprite(MakeSpriteId(1, 2));
  WinCloseAll();
  WinProcessCloseRequests();

  const BattleRecord* record = CurrentBattleRecord();
  // The battlefield is clamped to 0..2, which picks the background picture Scom1.LBM to Scom3.LBM.
  const int32_t field = record ? Clamp(record->battlefield, 0, 2) : 0;
  char picture[16];
  xsprintf(picture, "Scom%d.LBM", field + 1);
  LoadImage(kBackgroundSurface, picture, 0);
  SetDacPalette(WorkingPalette(), 0, PaletteCount());
  RequestFullRedraw();
  gScreen.highlight = -1;

  CreateCommandWindow();
  if (record && record->battleKind == 1 && record->b.nation != kNativeSideNation) CreateGaugeWindow();
  CreateHighlightActor();

  const bool aLocal = record && record->a.control == kControlLocal;
  const bool bLocal = record && record->b.control == kControlLocal;
  // Side b played here puts the view on b; otherwise it starts on a. FollowSideToMove then may
  // move it to the side to move.
  gScreen.viewSide = gScreen.localSide = bLocal ? 1 : aLocal ? 0 : 0;
  FollowSideToMove();
  gScreen.idleFrames = 0;
  gScreen.redraw = 1;
  gScreen.resultWindow = nullptr;
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    const BattlePiece& q = *GetBattlePiece(i);
    if (q.side == 0 || q.side == 1) CreatePieceActor(i);
  }
  CreateSidePanel(0);
  CreateSidePanel(1);
  CreateSpectator();
  CreateWalker();
  RefreshCombatControls();
  ShowAdvice(kAdviceBattleStart);
  if (record) {
    // The second argument is true for the side not viewed.
    CreateBannerActor(record->a.colour, gScreen.viewSide != 0);
    CreateBannerActor(record->b.colour, gScreen.viewSide != 1);
    // Ambience 7 is the plain battle loop; a native nation on either side changes it to 9 and
    // nation 0 to 8, and the later side in the loop wins, so a as nation 0 with b native gives 9.
    int32_t ambience = 7;
    for (const int32_t nation : {record->a.nation, record->b.nation}) {
      if (nation == kNativeSideNation || nation == kNativeNation) ambience = 9;
      if (nation == 0) ambience = 8;
    }
    MapSetAmbience(ambience);
  }
}

void CombatScreenLeave() {
  // EndBattle runs before the sprites are released, while the current record still names the
  // nations whose groups are released.
  EndBattle();
  LoadCombatSprites(0);
  WinCloseAll();
  SendGoToEveryObject();
  gScreen.resultWindow = nullptr;
  SndFadeAll();
}

void CombatScreenFrame() {
  FollowSideToMove();
  // While it is the local side's turn the end is tested only after two idle frames.
  if (gScreen.idleFrames > 2 && SideToMove() == gScreen.localSide) TestBattleEnd();
  gScreen.fastMode = (KbdShiftFlags() & (kShiftLeft | kShiftRight)) != 0;
  // The hold counts down by one a frame until -1; any result forces it to 0 so animations do not
  // hold up the result window.
  int32_t& hold = AnimationHold();
  if (hold >= 0) --hold;
  if (BattleResult() != 0) hold = 0;
  ++gScreen.idleFrames;
  BattleRecord* record = CurrentBattleRecord();
  const BattleSide* mover = record ? &SideOf(*record, SideToMove()) : nullptr;
  // The computer moves once per call after two idle frames; resetting idleFrames makes the next
  // computer move wait two more frames.
  if (mover && mover->control == kControlComputer && gScreen.idleFrames > 2) {
    TestBattleEnd();
    if (BattleResult() == 0) {
      BattleAIRun();
      gScreen.idleFrames = 0;
    }
  }
  ++gScreen.blink;
  UpdateSidePanels();
  SetCommandButton(kUndoButtonId, UndoCount() > 0 && SideToMove() == gScreen.localSide);
  RunObjectProcesses();
  SortObjects();
  RedrawObjects();
  ++gScreen.frameCounter;
  if (BattleResult() != 0) {
    SetCommandButton(kEndTurnButtonId, 0);
    SetCommandButton(kGiveUpButtonId, 0);
    SetCommandButton(kUndoButtonId, 0);
    if (gScreen.idleFrames > 2) ShowBattleResult();
  }
  // Sounds come after the object processes because those processes add the marching points and set
  // the hoof flag for this frame.
  UpdateMarchingSound();
  HoofSound();
}

// The first idle pass always asks for another; later passes go on only while the battle AI has
// work pending.
int CombatScreenIdle(int32_t pass) { return pass == 0 ? 1 : BattleAIRunPending(); }

// With one person at this machine the view stays with that person's side; with nobody here
// (computer or remote sides only) or with both sides played here, it follows the side to move
// so that each side plays from its own end of the field.
void FollowSideToMove() {
  const BattleRecord* record = CurrentBattleRecord();
  if (!record) return;
  if ((record->a.control == kControlLocal) != (record->b.control == kControlLocal)) return;
  gScreen.viewSide = gScreen.localSide = SideToMove();
}

void SetCommandButton(int32_t id, int32_t enabled) {
  Window* window = WinFindWindow(kCommandWindowId);
  WindowObject* button = window ? WinFindControl(window, id) : nullptr;
  // Nothing changes and nothing is redrawn when the button is missing or already in the asked-for
  // state.
  if (!button || (button->IsEnabled() ? 1 : 0) == (enabled ? 1 : 0)) return;
  button->SetEnabled(enabled ? 1 : 0);
  WinInvalidateObject(button);
}

void RefreshCombatControls() {
  gScreen.redraw = 1;
  FollowSideToMove();
  // Every active object is marked for redraw because the view side may just have changed.
  for (DisplayObject* o = FirstActiveObject(); o; o = o->nextActive) o->drawMode |= kDrawPending;
  const int32_t ours = SideToMove() == gScreen.localSide;
  // End turn needs the local side's turn and at least turn 2; Give up and Undo only need the local
  // side's turn.
  SetCommandButton(kEndTurnButtonId, ours && BattleTurn() >= 2);
  SetCommandButton(kGiveUpButtonId, ours);
  SetCommandButton(kUndoButtonId, ours);
  UpdateTurnGauges();
}

void UpdateTurnGauges() {
  Window* window = WinFindWindow(kGaugeWindowId);
  if (!window) return;
  char text[96];
  if (auto* l = static_cast<Label*>(WinFindControl(window, kGaugeLabel1Id))) {
    xsprintf(text, GetString(MakeStringId("CST2")), PercentCurve(BattleTurn()));
    WinSetLabelText(l, text);
  }
  if (auto* l = static_cast<Label*>(WinFindControl(window, kGaugeLabel2Id))) {
    xsprintf(text, GetString(MakeStringId("CST3")), HalfMinusFive(BattleTurn()));
    WinSetLabelText(l, text);
  }
}

void ShowBattleResult() {
  // The window is made once; resultWindow is cleared on entering and leaving the screen, so each
  // battle gets one.
  if (gScreen.resultWindow) return;
  Window* window = WinNewWindow(130, 240, 380, 120, kWindowColour, 0, NoCloseFn());
  if (!window) return;
  gScreen.resultWindow = window;
  WinSetId(window, kResultWindowId);
  int32_t y = 3;
  WinAddLabel(window, GetString(MakeStringId("CSR0")), 14, 52, 10, y, 360);
  y += FontLineHeight(6) + 10;
  const int32_t result = BattleResult();
  // A single winner shows CSR1 with that side's title; 3 shows CSR3; 0 adds an empty label so the
  // flag lines below keep their place.
  switch (result & 3) {
    case kSide0Wins: AddResultLine(window, MakeStringId("CSR1"), SideTitle(0), y); break;
    case kSide1Wins: AddResultLine(window, MakeStringId("CSR1"), SideTitle(1), y); break;
    case 3: WinAddLabel(window, GetString(MakeStringId("CSR3")), 12, kButtonColour, 10, y, 360); break;
    default: WinAddLabel(window, "", 12, kButtonColour, 10, y, 360); break;
  }
  y += FontLineHeight(4) + 10;
  const struct {
    int32_t flag;
    StringId id;
    int32_t side;
  } lines[4] = {{kSide0Gone, MakeStringId("CSR4"), 0}, {kSide1Gone, MakeStringId("CSR4"), 1},
                {kSide0Withdrew, MakeStringId("CSR6"), 0}, {kSide1Withdrew, MakeStringId("CSR6"), 1}};
  // One line for each set flag, each one line height lower.
  for (const auto& line : lines) {
    if (!(result & line.flag)) continue;
    AddResultLine(window, line.id, SideTitle(line.side), y);
    y += FontLineHeight(4);
  }
  Button* ok = WinAddButton(window, GetString(MakeStringId("CSR8")), 12, kButtonColour, 165, 95, 50, 16,
                            ResultButton, 0);
  if (ok) {
    WinSetId(ok, kResultButtonId);
    ok->SetEnabled(1);
    // The OK button is both the default and the cancel button, so either key ends the battle the
    // same way.
    window->defaultButton = ok;
    window->cancelButton = ok;
  }
}

void ReturnToSetupScreens() { SetGameMode(2, 0); }

void LoadCombatSprites(int32_t load) {
  const BattleRecord* record = CurrentBattleRecord();
  if (load && record) {
    // The third entry is b's nation unless any entry of either army carries the ally bit, which
    // makes it the native side nation.
    gNations[0] = record->a.nation;
    gNations[1] = record->b.nation;
    gNations[2] = record->b.nation;
    for (const BattleSide* side : {&record->a, &record->b})
      for (int32_t i = 0; i < std::min<int32_t>(side->armyCount, kMaxArmyEntries); ++i)
        if (side->army[i].unitClass & kArmyAllyBit) gNations[2] = kNativeSideNation;
  }
  // Two nations sharing a sprite set load or release its groups once.
  bool handled[6] = {};
  for (const int32_t nation : gNations) {
    if (nation < 0) continue;
    const int32_t set = ArmySpriteSet(nation);
    if (handled[set]) continue;
    handled[set] = true;
    // Set s owns groups 10 + 5s upwards: set 2 uses 20..24, while the native set 5 has four
    // groups, 35..38.
    const int32_t groups = set == 5 ? 4 : 5;
    for (int32_t k = 0; k < groups; ++k) {
      if (load)
        LoadGr(10 + 5 * set + k, 0);
      else
        ReleaseSpriteGroup(10 + 5 * set + k);
    }
  }
  for (const int32_t group : {44, 90, 2}) {
    if (load)
      LoadGr(group, 0);
    else
      ReleaseSpriteGroup(group);
  }
  // Releasing uses the nations recorded when loading, so a release must follow a load; the entries
  // are then cleared.
  if (!load) gNations[0] = gNations[1] = gNations[2] = -1;
}

void PlayCombatSound(int32_t kind, Point point) {
  if (kind < 0 || kind >= kSoundKinds) return CountBattleFault();
  // The guard stamp is taken before a channel is sought, so a start that fails still blocks that
  // kind for 20 frames.
  if (gScreen.frameCounter - gScreen.lastStart[kind] < kSoundGuardFrames) return;
  gScreen.lastStart[kind] = gScreen.frameCounter;
  const SoundKind& sound = kSounds[kind];
  SoundChannel* channel = SndNewChannel();
  if (channel) {
    int32_t rate = kNormalRate;
    // Cannon and explosion keep their pitch; other kinds get a random deviation, dropped when it
    // lies within 999 either way.
    if (kind != 0 && kind != 1) {
      const int32_t deviation = static_cast<int32_t>(RandomRange(&gSecondRandom, 6000)) - 3000;
      if (deviation <= -1000 || deviation >= 1000) rate += deviation;
    }
    // Pan runs from 0 at the left edge to 0xFFFF at the right; volume rises from 0x3FFF at the top
    // to 0x7FFF at the bottom, e.g. half height gives about 0x5FFE.
    const uint32_t pan = static_cast<uint32_t>(Clamp(point.x * 0xFFFF / kScreenWidth, 0, 0xFFFF));
    int32_t volume = Clamp(point.y * 0x3FFF / kScreenHeight + 0x3FFF, 0x3FFF, 0x7FFF);
    // Snorts lose a fifth of their volume and horses a tenth.
    if (kind == 2) volume -= volume / 5;
    if (kind == 3) volume -= volume / 10;
    SndSetMode(channel, sound.mode);
    if (sound.mode == kSndModeMono) SndSetPan(channel, pan);
    SndSetVolume(channel, volume);
    if (rate != kNormalRate) SndSetRate(channel, static_cast<uint32_t>(rate));
    for (int32_t t = 0; t < kSoundTries; ++t) {
      char name[32];
      xsprintf(name, sound.name, gScreen.nextVariant[kind]);
      // Up to six names are tried, each advancing the variant: with 3 variants 1 -> 2 -> 3 -> 1.
      gScreen.nextVariant[kind] = gScreen.nextVariant[kind] % sound.variants + 1;
      if (SndOpen(channel, name) == 0) {
        SndStart(channel);
        break;
      }
    }
  }
  // Cannon or group fire may also start the birds at the top left; the birds have their own guard.
  if ((kind == 0 || kind == 5) && RandomRange(&gSecondRandom, 4) == 0) PlayCombatSound(8, Point{0, 200});
}

void SetHoofFlag() { gScreen.hoofFlag = 1; }

void HoofSound() {
  if (!gScreen.hoofFlag) return;
  gScreen.hoofFlag = 0;
  // The countdown only moves on frames when a hoof was flagged.
  if (--gScreen.snortCountdown > 0) return;
  // The next snort waits 127 to 254 flagged frames.
  gScreen.snortCountdown = 127 + static_cast<int32_t>(NextRandom(&gSecondRandom) & 127);
  PlayCombatSound(2, Point{320, 0});
}

void AddMarchingPoint(Point point) {
  ++gScreen.marchCount;
  gScreen.marchSumX += point.x;
}

// The marching loop has tag 778 and loops without end. A new channel is opened at volume 0 and
// started only after its pan and full volume are set.
void UpdateMarchingSound() {
  SoundChannel* channel = SndFindTag(kMarchingTag);
  if (gScreen.marchCount > 0) {
    bool fresh = false;
    if (!channel && (channel = SndNewChannel()) != nullptr) {
      fresh = true;
      SndSetMode(channel, kSndModeMono);
      SndSetVolume(channel, 0);
      SndSetLoops(channel, -1);
      SndSetTag(channel, kMarchingTag);
      SndOpen(channel, "marching");
    }
    if (channel) {
      // The pan follows the mean x of this frame's points: points at 100 and 300 centre it at 200.
      const int32_t x = gScreen.marchSumX / gScreen.marchCount;
      SndSetPan(channel, static_cast<uint32_t>(Clamp(x * 0xFFFF / kScreenWidth, 0, 0xFFFF)));
      SndSetVolume(channel, kSndFullVolume);
      if (fresh) SndStart(channel);
    }
  } else if (channel && !(SndFadeRate(channel) != 0 && channel->fadeTarget == 0)) {
    SndFade(channel, 0, 500);
  }
  gScreen.marchCount = 0;
  gScreen.marchSumX = 0;
}

// Returns a rectangle in field coordinates, before FieldToScreen; an out-of-range position gives
// an empty rectangle.
Rect PositionRect(int32_t position) {
  static constexpr int16_t kColumns[4] = {128, 256, 384, 512};
  static constexpr int16_t kRows[5] = {112, 176, 239, 305, 380};
  if (position < 0 || position >= kBattlePositions) return Rect{0, 0, 0, 0};
  // With viewSide 0 positions are mirrored, so position 0 becomes k 13.
  const int32_t k = gScreen.viewSide == 1 ? position : 13 - position;
  if (k == 0) return Rect{128, 73, 512, 112};
  if (k == 13) return Rect{128, 380, 512, 450};
  // k 1..12 fill four rows of three: k 5 is row 1, column 1, giving {256, 176, 384, 239}.
  const int32_t row = (k - 1) / 3, column = (k - 1) % 3;
  return Rect{kColumns[column], kRows[row], kColumns[column + 1], kRows[row + 1]};
}

Point FieldToScreen(Point field) {
  // x is scaled by (y + 780) / 1000 and shifted left 16, so rows lower on the screen spread wider:
  // x 128 at y 112 becomes 128 * 892 / 1000 - 16 = 98.
  return Point{static_cast<int16_t>(field.x * (field.y + 780) / 1000 - 16), field.y};
}

Point ScreenToField(Point screen) {
  // Inverts FieldToScreen; integer division can leave x one off after a round trip.
  return Point{static_cast<int16_t>((screen.x + 16) * 1000 / (screen.y + 780)), screen.y};
}

Point PiecePlace(int32_t position, int32_t slot) {
  const Rect r = PositionRect(position);
  int32_t x, y;
  // Ordinary positions hold two rows of slots 40 apart: slot 3 lies at x1 + 66, y1 + 56.
  if (!IsHomeLine(position)) {
    x = r.x1 + 26 + 40 * (slot / 2);
    y = r.y1 + 28 + 28 * (slot % 2);
  } else {
    const int32_t n = HomeLineCapacity(position);
    // A home line spreads its capacity over 768 units, e.g. capacity 12 gives steps of 64, and
    // slots past the capacity wrap; the top strip, whose y1 is 73, uses 20-unit rows instead of
    // 28.
    const int32_t step = n == 0 ? 32 : 768 / n;
    const int32_t s = n == 0 ? slot : slot % n;
    x = r.x1 + 20 + step * (s / 2);
    y = r.y1 + (r.y1 < 112 ? 20 + 20 * (s % 2) : 28 + 28 * (s % 2));
  }
  return FieldToScreen(Point{static_cast<int16_t>(x), static_cast<int16_t>(y)});
}

int32_t ScreenToPosition(Point point) {
  const Point field = ScreenToField(point);
  // Points outside the whole field give -1 quietly; a point inside the field that fits no position
  // counts a fault.
  if (!PointInRect(field, Rect{128, 73, 512, 450})) return -1;
  for (int32_t p = 0; p < kBattlePositions; ++p)
    if (PointInRect(field, PositionRect(p))) return p;
  CountBattleFault();
  return -1;
}
