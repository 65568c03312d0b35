// The turn's news and the status panel's lists, played through the program: a person names a
// site in its discovery window and ends the turn with "Paper During Process" on, so the year
// page shows while the turn is processed and the turn completes only after it is closed. In the
// same turn the person's soldier stands on a native village's ground, where the natives attack
// it (the encounter window's only answer), and two nations' standing is about to cross a level:
// the saved game of the turn is set so before the turn is played. The battle comes up while the
// turn is processed; the person takes the side on the combat screen and gives up. The next turn
// opens with the newspaper telling of the named site, the battle and the nations' new level and
// ranking the seats. Key 1 opens the status panel and L the unit list, in which a settler party
// with its goods is dragged from the fleet onto the fleet's ship; the game saved after the next
// processed turn has them in the ship.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/news_state.h"
#include "dialogs/site_discovery.h"
#include "dialogs/status_panel.h"
#include "dialogs/unit_list.h"
#include "engine/options.h"
#include "flow/battle_phase.h"
#include "flow/setup_lists.h"
#include "mapview/battle_screen.h"
#include "mapview/map_screen_hooks.h"
#include "model/colony.h"
#include "model/commodity_lot.h"
#include "model/players.h"
#include "model/thing_classes.h"
#include "rules/combat.h"
#include "rules/diplomacy.h"
#include "rules/map_sites.h"
#include "rules/text_refs.h"
#include "tests/flow/one_seat_game.h"
#include "tests/support/frame_golden.h"

namespace {

constexpr char kSiteName[] = "Mirrow Heights";

// Whether a control under the object shows a text containing the part.
bool ShowsText(WindowObject* root, const std::string& part) {
  for (WindowObject* c = root ? root->firstChild : nullptr; c; c = c->nextSibling)
    if (UiText(c).find(part) != std::string::npos || ShowsText(c, part)) return true;
  return false;
}

void ExpandAll(TreeNode* first) {
  for (TreeNode* n = first; n; n = n->nextNode) {
    if (n->firstNode) WinTreeNodeSetExpanded(n, 1);
    ExpandAll(n->firstNode);
  }
}

class NewsGame : public OneSeatGame {
 protected:
  void TearDown() override {
    SetOption(kOptPaperDuringProcess, 0);
    OneSeatGame::TearDown();
  }
  // Sets the game saved for this turn (the live model, which holds nothing of the turn yet):
  // a soldier of the seat on the ground of a native village, and two nations' standing one turn
  // of drift away from rising over the first level (65 apart, closing by 4 a turn; every other
  // nation stands still in the middle). Returns the village.
  Village* SetUpBattleAndLevelChange(int32_t* nationA, int32_t* nationB) {
    Village* village = nullptr;
    for (int32_t i = 0; i < GetThingCount() && !village; ++i)
      if (auto* v = dynamic_cast<Village*>(ThingListAt(i).thing); v && v->owner == kNativeOwner) village = v;
    if (!village) return nullptr;
    Unit* soldier = NewThing<Unit>();
    soldier->owner = uint8_t(seat_);
    soldier->unitClass = uint8_t(kClassInfantry);
    soldier->level = 1;
    soldier->SetContainer(kNoThing);
    soldier->movesLeft = UnitTypeMoveAllowance(seat_, kClassInfantry, 1);
    if (RegisterThing(soldier, NewThingId(seat_), kKindUnit) == kNoThing) return nullptr;
    soldier->x = village->x;
    soldier->y = village->y;
    soldier->targetX = int16_t(village->x >> 16);
    soldier->targetY = int16_t(village->y >> 16);
    soldierId_ = soldier->GetId();
    *nationA = PlayerNation(seat_);
    *nationB = -1;
    for (int32_t seat = 0; seat < GetPlayerCount() && *nationB < 0; ++seat)
      if (PlayerNation(seat) != *nationA) *nationB = PlayerNation(seat);
    if (*nationB < 0) return nullptr;
    for (int32_t n = 0; n < kNationCount; ++n) DipNationValues()[n] = {50.0, 0.0};
    DipNationValues()[*nationA] = {70.0, -2.0};
    DipNationValues()[*nationB] = {5.0, 2.0};
    if (SaveGame() != 0) return nullptr;
    return village;
  }
  // One frame's work of a person at the battle while the turn is processed: the person takes
  // the side on the battle screen, gives up on the combat screen once it is the side's move,
  // and closes the result. Returns true once the result has been closed.
  bool WorkTheBattle() {
    if (GetGameMode() == kCombatScreenMode) {
      sawCombatScreen_ = true;
      if (Window* result = WinFindWindow(kResultWindowId)) {
        Click(dynamic_cast<Button*>(WinFindControl(result, kResultButtonId)));
        return true;
      }
      Window* command = WinFindWindow(kCommandWindowId);
      WindowObject* giveUp = command ? WinFindControl(command, kGiveUpButtonId) : nullptr;
      if (giveUp && giveUp->IsEnabled()) Click(dynamic_cast<Button*>(giveUp));
      return false;
    }
    if (GetGameMode() != kSetupMode || GetSetupScreen() != kBattleSetupScreen || !CurrentSetupWindow()) return false;
    const std::string computer = IdText("KMBA");
    for (WindowObject* c = CurrentSetupWindow()->firstChild; c; c = c->nextSibling) {
      auto* b = dynamic_cast<Button*>(c);
      if (b && b->action == OnBattleChoiceButton && b->label != computer) {
        Click(b);
        break;
      }
    }
    return false;
  }
  // The news item of the kind whose first numbers are these, or null.
  static const MessageRecord* NewsItem(int32_t id, const std::vector<int32_t>& first) {
    for (const MessageRecord* r = GetNewsState().news.head; r; r = MessageNext(r))
      if (r->id == id && r->ints.size() >= first.size() && std::equal(first.begin(), first.end(), r->ints.begin()))
        return r;
    return nullptr;
  }

  // The news list, an item a line, for a failure message.
  static std::string NewsDump() {
    std::string out;
    for (const MessageRecord* r = GetNewsState().news.head; r; r = MessageNext(r)) {
      out += std::to_string(r->id) + ":";
      for (int32_t v : r->ints) out += " " + std::to_string(v);
      out += "\n";
    }
    return out;
  }

  ThingId soldierId_ = kNoThing;
  bool sawCombatScreen_ = false;

  // A site that nobody has named yet, of the first kinds when there is one.
  static int32_t NameableSite() {
    const SiteTable& table = GetSiteTable();
    int32_t any = -1;
    for (int32_t i = 0; i < table.count; ++i) {
      const SiteRecord& s = table.sites[i];
      if (s.namer != kSiteUndiscovered && s.namer != kSiteDiscovered) continue;
      if (s.type < 5) return i;
      if (any < 0) any = i;
    }
    return any;
  }
};

TEST_F(NewsGame, TheNewsOfAProcessedTurnAndCargoDraggedInTheUnitList) {
  StartNewGame();
  ASSERT_FALSE(HasFatalFailure());
  CloseNewspaper();
  for (int32_t topic : {43, 44, 45, 46, 47, 48, 50, 407, 408}) SetAdviceSeenLocal(topic, 1);

  // The turn's saved game puts a soldier on a village's ground and two nations near a level.
  int32_t nationA = -1, nationB = -1;
  Village* village = SetUpBattleAndLevelChange(&nationA, &nationB);
  ASSERT_NE(village, nullptr) << "no village, no second nation or the game was not saved";
  const ThingId villageId = village->GetId();
  // On the village's own ground the natives attack: the window's only answer posts the attack.
  StartEncounter(soldierId_, villageId);
  Frames(1);
  Button* accept = FindButton(IdText("OKOK").c_str());
  ASSERT_NE(accept, nullptr) << UiDump(UiFront());
  Click(accept);

  // The discovery window names a site: a site of the first kinds takes the name the person
  // types; a placed site is named with its kind. Either way "MC06" names it.
  const int32_t site = NameableSite();
  ASSERT_GE(site, 0);
  ShowSiteDiscovery(site);
  Frames(1);
  Window* discovery = UiFront();
  ASSERT_NE(discovery, nullptr);
  if (auto* field = dynamic_cast<EditField*>(WinFindControl(discovery, kSiteNameFieldId))) {
    UiClickOn(field);
    UiKey(0, kScanEnd);
    while (!field->buffer.empty()) UiKey(kKeyBackspace);
    UiType(kSiteName);
  }
  ASSERT_TRUE(UiEnabled(WinFindControl(discovery, kSiteNameButtonId))) << UiDump(discovery);
  UiClickOn(WinFindControl(discovery, kSiteNameButtonId));
  Frames(1);

  // With "Paper During Process" the year page shows while the turn is processed, and the turn
  // does not complete while it is open.
  SetOption(kOptPaperDuringProcess, 1);
  const int32_t turn = GetTurnCounter();
  Key('e', 0x12);
  Window* ask = UiWindow(kEndTurnWindowId);
  ASSERT_NE(ask, nullptr);
  UiClickOn(UiFindByText(ask, IdText("DD21")));
  ASSERT_TRUE(FramesUntil([] { return CurrentNewsWindow() != nullptr; })) << "no year page";
  FrameGolden::FrameCrc("year_page");
  Frames(200);
  EXPECT_NE(CurrentNewsWindow(), nullptr) << "the page stays until closed";
  EXPECT_EQ(GetTurnCounter(), turn) << "the turn waits for the page";
  // Closed by any key (it opens again while computer seats play, and is closed again).
  SetOption(kOptPaperDuringProcess, 0);
  // The battle comes up while the turn is processed: the person plays it and gives up.
  bool battleClosed = false;
  ASSERT_TRUE(FramesUntil([&] {
    if (CurrentNewsWindow() && GetTurnCounter() == turn) KbdPushKey(' ', 0x39);
    if (!battleClosed) battleClosed = WorkTheBattle();
    return OnMap() && GetTurnCounter() == turn + 1;
  }));
  EXPECT_TRUE(sawCombatScreen_) << "the battle was not fought on the combat screen";
  EXPECT_TRUE(battleClosed);

  // The next turn opens with the newspaper: the named site and the ranking of the seats.
  ASSERT_TRUE(FramesUntil([] { return CurrentNewsWindow() != nullptr; }, 50)) << "no newspaper";
  NewsWindow* paper = CurrentNewsWindow();
  const SiteRecord& named = GetSiteTable().sites[site];
  const std::string siteName = ResolveText(std::string(named.name, strnlen(named.name, kSiteNameSize)));
  EXPECT_EQ(named.namer, seat_);
  if (named.type < 5) {
    EXPECT_EQ(siteName, kSiteName);
  }
  ASSERT_FALSE(siteName.empty());
  // A placed site's name is its kind: the paper names it once, by its kind.
  const std::string shown = named.type < 5 ? siteName
                                           : std::string(GetString(named.type < 26 ? MakeStringId("NW1A") + StringId(named.type)
                                                                                   : MakeStringId("NW2A") + StringId(named.type - 26)));
  EXPECT_TRUE(ShowsText(paper, shown)) << shown << "\n" << UiDump(paper);
  for (int32_t seat = 0; seat < GetPlayerCount(); ++seat)
    EXPECT_TRUE(ShowsText(paper, GetPlayerName(seat))) << seat << "\n" << UiDump(paper);
  // The battle: the village attacked the seat, and the natives won as the seat gave up.
  const MessageRecord* battle = NewsItem(kNewsBattle, {int32_t(kNativeOwner), seat_});
  ASSERT_NE(battle, nullptr) << NewsDump();
  ASSERT_GE(battle->ints.size(), 5u);
  EXPECT_EQ(battle->ints[2], int32_t(kBattleAWon));
  const std::string battleText = NewsBattleText(battle->ints.data(), int32_t(battle->ints.size()),
                                                battle->texts.empty() ? std::string() : battle->texts[0]);
  ASSERT_FALSE(battleText.empty());
  EXPECT_TRUE(ShowsText(paper, battleText)) << battleText << "\n" << UiDump(paper);
  // The two nations' level rose over the first: one of the three ways the paper tells it.
  const MessageRecord* rise = NewsItem(kNewsLevelRose, {std::min(nationA, nationB), std::max(nationA, nationB)});
  ASSERT_NE(rise, nullptr) << NewsDump();
  bool toldRise = false;
  for (int32_t draw = 0; draw < 3; ++draw) {
    std::string told = NewsRelationText(kNewsLevelRose, rise->ints[0], rise->ints[1], draw);
    while (!told.empty() && told.back() == ' ') told.pop_back();
    toldRise = toldRise || (!told.empty() && ShowsText(paper, told));
  }
  EXPECT_TRUE(toldRise) << UiDump(paper);
  FrameGolden::FrameCrc("newspaper_after_turn");
  CloseNewspaper();
  EXPECT_EQ(CurrentNewsWindow(), nullptr);

  // Key 1: the status panel; L: the unit list.
  Key('1', 0x02);
  EXPECT_TRUE(IsStatusPanelOpen());
  Key('l', 0x26);
  ASSERT_NE(GetUnitListWindow(), nullptr);
  // Every kind ticked in the filter boxes (a new game starts with all clear: the title only).
  for (int32_t box : {kFilterColonies, kFilterMilitary, kFilterSettlers, kFilterWorkers}) {
    UiClickOn(WinFindControl(GetUnitListWindow(), box));
    Frames(1);
  }
  UnitTree* tree = GetUnitTree();
  ASSERT_NE(tree, nullptr);

  // A settler party with its goods goes from the fleet onto the fleet's ship.
  std::vector<Unit*> ships = Own<Unit>([](Unit* u) { return u->unitClass == kClassShip; });
  std::vector<Unit*> settlers = Own<Unit>([](Unit* u) { return u->unitClass == kClassSettler; });
  ASSERT_FALSE(ships.empty());
  ASSERT_FALSE(settlers.empty());
  const ThingId shipId = ships[0]->GetId(), settlerId = settlers.back()->GetId();
  std::vector<CommodityLot*> goods =
      Own<CommodityLot>([settlerId](CommodityLot* l) { return l->container == settlerId; });
  ASSERT_EQ(goods.size(), 1u);
  const ThingId goodsId = goods[0]->GetId();
  ASSERT_NE(FindThing(settlerId)->container, shipId);
  ExpandAll(tree->firstNode);
  UiStep();
  TreeNode* from = WinTreeFindByData(tree->firstNode, FindThing(settlerId));
  TreeNode* onto = WinTreeFindByData(tree->firstNode, FindThing(shipId));
  ASSERT_NE(from, nullptr) << UiDump(GetUnitListWindow());
  ASSERT_NE(onto, nullptr) << UiDump(GetUnitListWindow());
  ASSERT_TRUE(UiDragNodeOnto(tree, from, onto));
  EXPECT_EQ(FindThing(settlerId)->container, shipId) << LastMapTip();
  EXPECT_EQ(FindThing(goodsId)->container, settlerId);
  Frames(1);
  FrameGolden::FrameCrc("unit_list_after_drags");

  // The next processed turn's saved game has both in the ship.
  EndTurnAndWait();
  ASSERT_FALSE(HasFatalFailure());
  LoadSavedGame();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(FindThing(settlerId), nullptr);
  ASSERT_NE(FindThing(goodsId), nullptr);
  EXPECT_EQ(FindThing(settlerId)->container, shipId);
  EXPECT_EQ(FindThing(goodsId)->container, settlerId);
}

}  // namespace
