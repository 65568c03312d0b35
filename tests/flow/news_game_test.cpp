// The turn's news and the status panel's lists, played through the program: a person names a
// site in its discovery window and ends the turn with "Paper During Process" on, so the year
// page shows while the turn is processed and the turn completes only after it is closed; the
// next turn opens with the newspaper telling of the named site and ranking the seats. Key 1
// opens the status panel and L the unit list, in which a settler party with its goods is
// dragged from the fleet onto the fleet's ship; the game saved after the next processed turn
// has them in the ship.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/site_discovery.h"
#include "dialogs/status_panel.h"
#include "dialogs/unit_list.h"
#include "mapview/map_screen_hooks.h"
#include "flow/options.h"
#include "model/commodity_lot.h"
#include "model/players.h"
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
  ASSERT_TRUE(FramesUntil([turn] {
    if (CurrentNewsWindow() && GetTurnCounter() == turn) KbdPushKey(' ', 0x39);
    return OnMap() && GetTurnCounter() == turn + 1;
  }));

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
  EXPECT_TRUE(ShowsText(paper, siteName)) << siteName << "\n" << UiDump(paper);
  for (int32_t seat = 0; seat < GetPlayerCount(); ++seat)
    EXPECT_TRUE(ShowsText(paper, GetPlayerName(seat))) << seat << "\n" << UiDump(paper);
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
