// Every dialog, opened on a small fixture in each language, shows only texts that exist: no
// "STRING NOT FOUND", no raw text reference, and no conversion without its argument, and every
// text fits the box it is drawn in (tests/support/text_fit.h). Each dialog issue adds its
// windows to the table below, and its message ids to the other one.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/advisor.h"
#include "dialogs/chat.h"
#include "dialogs/contract_messages.h"
#include "dialogs/diplomacy_dialog.h"
#include "dialogs/host.h"
#include "dialogs/diplomacy_messages.h"
#include "dialogs/event_messages.h"
#include "dialogs/espionage_dialogs.h"
#include "dialogs/panel_selection.h"
#include "dialogs/trade_agreements.h"
#include "dialogs/window_lookup.h"
#include "dialogs/encounter.h"
#include "dialogs/map_events.h"
#include "dialogs/news_state.h"
#include "dialogs/newspaper.h"
#include "dialogs/ship_design.h"
#include "dialogs/site_discovery.h"
#include "dialogs/training.h"
#include "dialogs/status_panel.h"
#include "dialogs/unit_list.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/seat_checks.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "rules/agreements.h"
#include "rules/combat.h"
#include "rules/diplomacy.h"
#include "rules/map_sites.h"
#include "rules/espionage.h"
#include "rules/shipments.h"
#include "rules/trade_rules.h"
#include "rules/unit_movement.h"
#include "rules/text_refs.h"
#include "dialogs/message_window.h"
#include "dialogs/turn_menu.h"
#include "engine/compose.h"
#include "engine/options.h"
#include "tests/dialogs/object_windows_fixture.h"
#include "tests/support/dialog_fixture.h"
#include "tests/support/advice_topics.h"
#include "tests/support/edge_gap.h"
#include "tests/support/fixture_strings.h"
#include "tests/support/long_names.h"
#include "tests/support/open_game.h"
#include "tests/support/text_fit.h"
#include "tests/support/text_refs_shown.h"
#include "ai/ai_messages.h"

namespace {

// A text on screen that still holds this byte carries a text reference that was never resolved.
constexpr char kTextReferenceMark = '\x01';

// name labels the SCOPED_TRACE and the advice uses. open may change model state while it opens the
// dialog, and most variants undo that change before the windows are checked.
struct DialogVariant {
  const char* name;
  std::function<void()> open;
};

// Message ids with the parameters their builders read.
struct MessageCase {
  // id, ints and texts are passed unchanged to PostMessageArgs; texts are kept as strings so their
  // pointers stay valid while the messages are posted.
  int32_t id;
  std::vector<int32_t> ints;
  std::vector<std::string> texts;
};

// Parameterised by the language's string file. SetUp loads it into strings_, and TearDown drops it
// before the base fixture tears down.
class StringCoverageTest : public ObjectWindowTest,
                           public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    ObjectWindowTest::SetUp();
    // Two named seats and a game name give the dialogs real names to show in place of empty
    // fields.
    CloseOpenGame();  // no game open, whatever an earlier test opened
    AddNamedSeat(0, "Anna");
    AddNamedSeat(1, "Bruno", 1);
    SetGameName("Coverage");
    echo_.reset();
    strings_.emplace(GetParam());
    // The count is zeroed here so that the final check sees only mismatches from this test's
    // dialogs.
    ResetComposeMismatchCount();
  }
  void TearDown() override {
    strings_.reset();
    ObjectWindowTest::TearDown();
  }

  static void Check(const std::string& where, const std::string& text) {
    EXPECT_EQ(text.find("STRING NOT FOUND"), std::string::npos) << where << ": " << text;
    EXPECT_EQ(text.find(kTextReferenceMark), std::string::npos) << where << ": " << text;
  }
  // Depth-first, checks each object's text, status text, ticked text and choice items, then its
  // children. Every child is reported under its window's label.
  static void Walk(WindowObject* o, const std::string& where) {
    Check(where, UiText(o));
    Check(where + " status", UiStatusText(o));
    Check(where + " ticked", UiTickedText(o));
    for (const UiItem& item : UiChoiceItems(o)) Check(where + " item", item.text);
    for (WindowObject* c = o->firstChild; c; c = c->nextSibling) Walk(c, where);
  }
  // Opens the dialog alone and hands each window it shows to the check; false when none opened.
  static bool OpenAlone(const DialogVariant& d, const std::function<void(Window*)>& check) {
    // Closing every window first means the check sees only windows this variant opened. A false
    // return makes the caller's ASSERT_TRUE stop the test.
    WinResetAll();
    d.open();
    UiStep();
    if (!UiFront()) return false;
    // Every open window is checked, not only the front one, so pop-ups opened over a page are
    // covered too.
    for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling)) check(w);
    return true;
  }
  // The diplomacy window (no contact, contacts, a natives seat, an independent seat), the treaty
  // window from both sides, the demand list, the espionage windows, the trade windows with the
  // editor for every kind and refusal, the answer dialog, and the contract messages (added to
  // the message cases). Runs after AddObjectWindows, whose colonies it uses.
  void AddDiplomacyWindows(std::vector<DialogVariant>* dialogs, std::vector<MessageCase>* messages) {
    // The same id as seat 1's colony made in AddObjectWindows; only the internal trade agreements
    // name it as side B.
    const ThingId foreign = Id(1, 0x500);
    // The map fixture's colony has no store; the payments these windows test read one.
    std::vector<Colony*> storeless;
    // Storeless colonies are gathered in one pass and given their stores in a second. Each store
    // is a CommodityLot with id Id(owner, 0x7000 + i), linked back through storeId.
    for (int32_t i = 0; i < GetThingCount(); ++i)
      if (Thing* t = ThingListAt(i).thing; t && t->kind == kKindColony && !FindThing(static_cast<Colony*>(t)->storeId))
        storeless.push_back(static_cast<Colony*>(t));
    for (size_t i = 0; i < storeless.size(); ++i) {
      Colony* c = storeless[i];
      Add<CommodityLot>(kKindLot, Id(c->owner, 0x7000 + int32_t(i)), c->owner, 0, 0, c->GetId());
      c->storeId = Id(c->owner, 0x7000 + int32_t(i));
    }
    // Contract ids from kContractAwaiting to kContractLastId go through FormatContractMessage, so
    // the contract cases added below get real views.
    RegisterMessageBuilder(FormatContractMessage, kContractAwaiting, kContractLastId);
    AgreementList* list = GetAgreementList();
    ClearAgreements(list);
    // Every agreement runs from seat 0's colony to seat 1, with 12 wood on one side for 7 metal on
    // the other, and with the given type and flags.
    auto agreement = [&](int32_t id, uint8_t type, uint8_t flags) {
      TradeAgreement a{};
      a.id = id;
      a.type = type;
      a.playerA = 0;
      a.playerB = 1;
      a.thingA = kColonyId;
      a.thingB = type == kTradeInternal ? foreign : kNoThing;
      a.amountA = 12;
      a.goodA = kWood;
      a.amountB = 7;
      a.goodB = kMetal;
      a.flags = flags;
      InsertAgreement(list, a);
    };
    // Every type gets a standing agreement (100 + type) and a failed one (200 + type).
    for (uint8_t type = 0; type < kAgreementTypes; ++type) {
      agreement(100 + type, type, kAgreementStanding);
      agreement(200 + type, type, kAgreementFailed);
    }
    // The four tribute and pact types also get awaiting (300 +), accepted (400 +) and settled (500
    // +) agreements. Each adds three message cases naming those ids, which makes 12 contract
    // messages.
    for (uint8_t type : {kTradeTributeGive, kTradeTributeDemand, kTradeTributeBarter, kTradePlayerPact}) {
      agreement(300 + type, type, kAgreementAwaiting);
      agreement(400 + type, type, kAgreementAccepted);
      agreement(500 + type, type, kAgreementSettled);
      messages->push_back({kContractAwaiting, {300 + type}, {}});
      messages->push_back({kContractAnswered, {400 + type}, {}});
      messages->push_back({kContractSettled, {500 + type}, {}});
    }
    DipDemandList(0)->push_back({kGold, 40});
    DipRelation(0, 1)->missions.push_back(SpyMission{1, foreign, {}, 50, 1, 7, 0, 1});
    // Sets both directions to level and prevLevel to two below it; meet(5) gives level 5 and
    // prevLevel 3.
    auto meet = [](int32_t level) {
      for (auto [a, b] : {std::pair{0, 1}, std::pair{1, 0}}) {
        DipRelation(a, b)->level = int8_t(level);
        DipRelation(a, b)->prevLevel = int8_t(level - 2);
      }
    };
    dialogs->push_back({"diplomacy window without contacts", [] { DipOpenDialog(); }});
    dialogs->push_back({"diplomacy window", [meet] {
                          meet(5);
                          // Seat 1's open treaty, addressed to seat 0 at level 6, gives the window
                          // a proposal to show.
                          DipRelation(1, 0)->treaty = std::make_unique<Treaty>(DipTreatyInitFrom(1));
                          DipRelation(1, 0)->treaty->to = 0;
                          DipRelation(1, 0)->treaty->level = 6;
                          DipRelation(1, 0)->treaty->answer = kAnswerOpen;
                          DipOpenDialog();
                        }});
    // The nation is changed only while the window is built and is set back to 0 before the checks
    // read it.
    dialogs->push_back({"diplomacy window of a natives seat", [] {
                          FindPlayer(0)->nation = kNativeNationIndex;
                          DipOpenDialog();
                          FindPlayer(0)->nation = 0;
                        }});
    dialogs->push_back({"diplomacy window, independent", [] {
                          DipMotherRelation(0)->state = kMotherIndependent;
                          DipOpenDialog();
                          DipMotherRelation(0)->state = kMotherColony;
                        }});
    // Seat 0's treaty is sent back with each of the three answer states, and each state is opened
    // as its own variant.
    for (uint8_t answer : {kAnswerOpen, kAnswerNew, kAnswerAnswered})
      dialogs->push_back({"treaty window, proposing", [meet, answer] {
                            meet(5);
                            Treaty t = DipTreatyInitFrom(0);
                            t.to = 1;
                            t.level = 6;
                            t.state = kTreatySentBack;
                            t.answer = answer;
                            DipRelation(0, 1)->treaty = std::make_unique<Treaty>(t);
                            ProposeTreatyTo(nullptr, 1);
                          }});
    // The partner of the longest nation's name: "Pour les Terres Tamari" before the current level.
    dialogs->push_back({"treaty window, proposing to the Tamari Lands", [meet] {
                          meet(5);
                          FindPlayer(1)->nation = 5;
                          ProposeTreatyTo(nullptr, 1);
                          FindPlayer(1)->nation = 1;
                        }});
    dialogs->push_back({"treaty window, answering", [] { AnswerTreatyFrom(nullptr, 1); }});
    dialogs->push_back({"demand list", [] { ShowDemandList(); }});
    dialogs->push_back({"espionage report", [meet] {
                          meet(5);
                          IssueSpyMission(0, 1, Id(1, 0x500), 1, 0, 2);
                          ShowSpyReportDialog(nullptr, 1);
                        }});
    dialogs->push_back({"spy mission window", [meet] {
                          meet(5);
                          ShowSpyReportDialog(nullptr, 1);
                          OnNewSpyMissionButton(nullptr, 1);
                        }});
    dialogs->push_back({"spy notice", [] { ShowSpyMissionDialog(nullptr, 2); }});
    dialogs->push_back({"agreement list", [] {
                          SelectedColonyId = kColonyId;
                          OpenTradeDialog();
                        }});
    dialogs->push_back({"shipments window", [] {
                          SelectedColonyId = kColonyId;
                          FindPlayer(0)->nation = 1;
                          AddShipment(kShipMarket, 0, 2, kWood, 9, kMotherCountryPlayer, 0, -1, kColonyId);
                          OpenTradeDialog();
                          FindPlayer(0)->nation = 0;
                        }});
    // Every agreement kind with partner 0 and with partner 1; TradeDraftIsNew takes the partner's
    // value.
    for (int32_t kind = 0; kind < kAgreementTypes; ++kind)
      for (int32_t partner : {0, 1})
        dialogs->push_back({"agreement editor", [kind, partner] {
                              SelectedColonyId = kColonyId;
                              OpenTradeDialog();
                              TradeDraft.type = uint8_t(kind);
                              TradeDraft.playerB = uint8_t(partner);
                              TradeDraftIsNew = partner;
                              ShowAgreementEditor(kAgreementEditorId);
                            }});
    // Refusal codes 0 to 17 are written into checkResult after the editor opens.
    // UpdateAgreementEditor then redraws the editor for that code.
    for (int32_t code = 0; code <= 17; ++code)
      dialogs->push_back({"agreement editor refusal", [code] {
                            SelectedColonyId = kColonyId;
                            OpenTradeDialog();
                            TradeDraft.type = kTradeTributeGive;
                            TradeDraft.playerB = 0;  // itself: a refusal
                            ShowAgreementEditor(kAgreementEditorId);
                            TradeDraft.checkResult = uint8_t(code);
                            UpdateAgreementEditor(FindOpenWindow(kAgreementEditorId));
                          }});
    for (int32_t type : {kTradeTributeGive, kTradeTributeDemand, kTradeTributeBarter, kTradePlayerPact})
      dialogs->push_back({"contract answer", [type] { OpenAgreementAnswerDialog(nullptr, 300 + type); }});
    // Seat 0's colonies are handed to seat 3 while the answer opens, then given back, so the
    // dialog is seen with no colony of its own.
    dialogs->push_back({"contract answer without colonies", [] {
                          for (int32_t i = 0; i < GetThingCount(); ++i)
                            if (Thing* t = ThingListAt(i).thing; t && t->kind == kKindColony && t->owner == 0) t->owner = 3;
                          OpenAgreementAnswerDialog(nullptr, 300 + kTradeTributeGive);
                          for (int32_t i = 0; i < GetThingCount(); ++i)
                            if (Thing* t = ThingListAt(i).thing; t && t->kind == kKindColony && t->owner == 3) t->owner = 0;
                        }});
  }
  // The map-object windows, the building panel of every type and state, the founding dialog,
  // the colony page and its pop-ups, the build menu and the editor's tool windows.
  void AddObjectWindows(std::vector<DialogVariant>* dialogs) {
    // Population 40 and five stock values give the colony page and pop-ups numbers to show; the
    // colony has size 2.
    Colony* colony = AddColonyAt(kColonyId, 0, kSite, kSite, 2, {5000, 500, 500, 500, 500});
    colony->population = 40;
    Colony* foreign = AddColonyAt(Id(1, 0x500), 1, kSite + 30, kSite, 1);
    Village* village = AddColonyAt<Village>(Id(10, 0x500), kNativeOwner, kSite - 30, kSite, 1);
    village->fullWarriors = 12;
    village->villageFlags = kVillageFederated;
    const ThingId ship = Id(1, 0x100);
    // A foreign ship of seat 1 with a cavalry unit inside it.
    AddUnitOf(ship, kClassShip, 1);
    AddUnitOf(Id(1, 0x101), kClassCavalry, 1, kSite, kSite, ship);
    // One level-1 unit of every class up to kClassShip, with ids 0x100 + class; the existing-ship
    // design variant opens 0x100 + kClassShip.
    for (int32_t c = 0; c <= kClassShip; ++c) {
      Unit* u = AddUnitOf(0x100 + c, c);
      u->level = 1;
      dialogs->push_back({"unit window", [u] { OpenUnitWindow(u); }});
    }
    // Uses the id two above the village's own, the same offset the colony page uses with kColonyId
    // + 2.
    dialogs->push_back({"village window", [] { ShowObjectInfo(FindThing(Id(10, 0x502))); }});
    dialogs->push_back({"foreign ship window", [ship] { ShowObjectInfo(FindThing(ship)); }});
    dialogs->push_back({"foreign building window", [] { ShowObjectInfo(FindThing(Id(1, 0x502))); }});
    (void)foreign;
    // Buildings of every type from 1, at level 2, with ids 0x600 + type, laid out four to a row.
    // Type 5, for example, goes at kSite + 4 across and kSite + 4 down. Later variants open these
    // ids by type.
    for (int32_t type = 1; type < Colony::kBuildingTypeCount; ++type) {
      Building* b = AddBuildingAt(0x600 + type, colony, type, 2, kSite + 3 + type % 4, kSite + 3 + type / 4);
      dialogs->push_back({"building panel", [b] { ShowBuildingPanel(0, b->GetId()); }});
    }
    // A level-0 building gives the panel of a building not yet built.
    Building* fresh = AddBuildingAt(0x620, colony, kDefenceType, 0, kSite - 4, kSite - 4);
    dialogs->push_back({"new building panel", [fresh] { ShowBuildingPanel(0, fresh->GetId()); }});
    dialogs->push_back({"production ticked", [] {
                          ShowBuildingPanel(0, 0x600 + kDefenceType);
                          // Clicking the first military box shows the panel in its ticked state.
                          UiClickOn(WinFindControl(BuildingPanelWindow(), kMilitaryBoxFirstId));
                        }});
    // The raided flag is set only while the panel opens and cleared before the checks.
    dialogs->push_back({"alert panel", [colony] {
                          colony->colonyFlags = kColonyRaided;
                          ShowBuildingPanel(0, 0x600 + kCropsType);
                          colony->colonyFlags = 0;
                        }});
    dialogs->push_back({"colony page", [] { ShowBuildingPanel(0, kColonyId + 2); }});
    dialogs->push_back({"raided colony page", [colony] {
                          colony->colonyFlags = kColonyRaided;
                          ShowBuildingPanel(0, kColonyId + 2);
                          colony->colonyFlags = 0;
                        }});
    // editMode is on only while the page opens.
    dialogs->push_back({"editor colony page", [this] {
                          objectHost_.editMode = 1;
                          ShowBuildingPanel(0, kColonyId + 2);
                          objectHost_.editMode = 0;
                        }});
    dialogs->push_back({"population pop-up", [] {
                          ShowBuildingPanel(0, kColonyId + 2);
                          ShowColonyPopulation(nullptr);
                        }});
    dialogs->push_back({"economy pop-up", [] {
                          ShowBuildingPanel(0, kColonyId + 2);
                          ShowColonyEconomy(nullptr);
                        }});
    dialogs->push_back({"founding dialog", [] {
                          // The founding dialog opens on a cell 40 to the left of the colony's
                          // site.
                          SetOrderTargetCell(kSite - 40, kSite);
                          FoundColonyDialog(nullptr, 0);
                        }});
    dialogs->push_back({"build menu", [] {
                          // The plain build menu is opened with scenario 0 and the tutorial menu
                          // with scenario 1, and both leave scenario at 0.
                          LiveSettings().scenario = 0;
                          SetSelected(FindThing(kColonyId), 1);
                          OpenBuildMenu(nullptr);
                        }});
    dialogs->push_back({"tutorial build menu", [] {
                          LiveSettings().scenario = 1;
                          SetSelected(FindThing(kColonyId), 1);
                          OpenBuildMenu(nullptr);
                          LiveSettings().scenario = 0;
                        }});
    dialogs->push_back({"editor palette", [] { OpenEditorPlacePalette(); }});
    dialogs->push_back({"seat choice", [] { OpenEditorPlayerChoice(); }});
    dialogs->push_back({"training window", [] { ShowTrainingDialog(0x600 + kTrainingType); }});
    dialogs->push_back({"natives' training window", [] {
                          FindPlayer(0)->nation = 5;
                          ShowTrainingDialog(0x600 + kTrainingType);
                          FindPlayer(0)->nation = 0;
                        }});
    dialogs->push_back({"ship design, new ship", [] {
                          // The growth-type building stands as the yard for the new ship.
                          SelectedBuildingId = 0x600 + kGrowthType;
                          ShowShipDesign(kNoThing);
                        }});
    dialogs->push_back({"ship design, existing ship", [] { ShowShipDesign(0x100 + kClassShip); }});
  }
  // The advisor's window of every topic, as a right click shows it (topic 1 never shows).
  static void AddAdviceWindows(std::vector<DialogVariant>* dialogs) {
    // DialogVariant keeps only a char pointer for its label, so the labels live in a static vector
    // that outlives the list. Topic 1's slot stays empty.
    static std::vector<std::string> names;
    names.resize(kAdviceTopics);
    for (int32_t topic = 0; topic < kAdviceTopics; ++topic) {
      if (topic == 1) continue;
      names[size_t(topic)] = "advice " + std::to_string(topic);
      dialogs->push_back({names[size_t(topic)].c_str(), [topic] {
                            // gForcedAdvice is set before ShowAdvice, as the right click that
                            // opens these windows does.
                            gForcedAdvice = 1;
                            ShowAdvice(topic);
                          }});
    }
  }
  // Emplaced in SetUp from the language parameter and dropped in TearDown.
  std::optional<GameStrings> strings_;
};

// The newspaper's items, the seat's things and the sites that the map dialogs open on.
struct MapFixture {
  Colony* colony;
  Village* village;
  // The ship lies in the colony with a soldier aboard; the worker is inside the leader; the enemy
  // leader and foe belong to seat 1.
  Unit *ship, *leader, *enemyLeader, *worker, *soldier, *foe;
  // At sea: a ship with two soldiers aboard, an empty ship, settlers, and a foreign ship.
  Ship *seaShip, *emptyShip, *foeShip;
  Unit *aboard[2], *settlers;
  // Indices into the site table, as AddCoverageSite returns them.
  int32_t peak, placed, ruin;
};
// x is shifted left by 16 on storing, and y is always 2000 shifted the same way. Owner 10 takes
// its id from NewThingId(6); every other owner uses its own number.
template <class T>
T* AddThing(uint8_t kind, int32_t owner, ThingId container = kNoThing, int x = 2000) {
  T* t = NewThing<T>();
  t->owner = uint8_t(owner);
  t->x = x << 16;
  t->y = 2000 << 16;
  t->SetContainer(container);
  RegisterThing(t, NewThingId(owner == 10 ? 6 : owner), kind);
  return t;
}
// Level 2 and 3000 moves left for every unit made here.
Unit* AddUnitOfClass(int32_t unitClass, int32_t owner, ThingId container = kNoThing, int x = 2000) {
  Unit* u = AddThing<Unit>(kKindUnit, owner, container, x);
  u->unitClass = uint8_t(unitClass);
  u->level = 2;
  u->movesLeft = 3000;
  return u;
}
// The record is zeroed before strncpy copies at most kSiteNameSize - 1 bytes, so the last byte
// stays 0 and the name stays terminated. Returns the new site's index.
int32_t AddCoverageSite(uint8_t type, uint8_t namer, const char* name) {
  SiteTable& t = GetSiteTable();
  SiteRecord& s = t.sites[t.count];
  s = SiteRecord{};
  s.type = type;
  s.namer = namer;
  s.value = 120;
  std::strncpy(s.name, name, kSiteNameSize - 1);
  return t.count++;
}
MapFixture BuildMapFixture() {
  MapFixture f{};
  // The table is cleared first, so the indices returned below count from 0 for this fixture.
  ClearSiteTable();
  f.colony = AddThing<Colony>(kKindColony, 0);
  std::strcpy(f.colony->name, "Port");
  for (uint8_t type : {2, 7}) {
    Building* b = AddThing<Building>(kKindBuilding, 0, f.colony->GetId());
    b->type = type;
    b->level = 1;
    // Type 2 waits for an upgrade and type 7 has a demolition queued.
    b->buildingFlags = type == 2 ? kBuildingUpgradeWaiting : kBuildingDemolishQueued;
  }
  f.village = AddThing<Village>(kKindColony, 10, kNoThing, 2300);
  f.ship = AddUnitOfClass(kClassShip, 0, f.colony->GetId());
  f.soldier = AddUnitOfClass(3, 0, f.ship->GetId());
  f.leader = AddUnitOfClass(kClassLeader, 0);
  std::strcpy(f.leader->name, "Hale");
  f.worker = AddUnitOfClass(1, 0, f.leader->GetId());
  f.enemyLeader = AddUnitOfClass(kClassLeader, 1);
  f.foe = AddUnitOfClass(1, 1);
  // Sea units stand at x 2100, apart from the land group at 2000 and the village at 2300.
  auto ship = [](int32_t owner) {
    Ship* s = AddThing<Ship>(kKindUnit, owner, kNoThing, 2100);
    s->unitClass = kClassShip;
    s->level = 2;
    s->movesLeft = 3000;
    return s;
  };
  f.seaShip = ship(0);
  for (Unit*& u : f.aboard) u = AddUnitOfClass(3, 0, f.seaShip->GetId(), 2100);
  f.emptyShip = ship(0);
  f.settlers = AddUnitOfClass(kClassSettler, 0, kNoThing, 2100);
  f.foeShip = ship(1);
  // The peak is named by seat 1, the placed site gets owner attribute 100, and the ruin gets a
  // text-reference name and owner seat 1.
  f.peak = AddCoverageSite(kSitePeak, 1, "Mount Grey");
  f.placed = AddCoverageSite(7, 0, "Iron Field");
  f.ruin = AddCoverageSite(27, 0, TextRef("DSTb").c_str());
  SetSiteAttr(f.placed, kSiteAttrOwner, 100);
  SetSiteAttr(f.ruin, kSiteAttrOwner, 1);
  MessageList* news = GetNewsList();
  // The string lists are turned into pointer and count pairs for PostMessageArgs.
  auto post = [&](int32_t id, std::vector<int32_t> ints, std::vector<const char*> texts) {
    PostMessageArgs(news, id, ints.data(), int32_t(ints.size()), texts.data(), int32_t(texts.size()));
  };
  post(kNewsSiteNamed, {f.peak}, {});
  post(kNewsSiteNamed, {f.ruin}, {});
  post(kNewsLevelFell, {0, 1}, {});
  post(kNewsLevelRose, {1, 0, 4}, {});
  post(kNewsLevelHigh, {0, 1}, {});
  // Four outcomes times three kinds make 12 battle reports naming Port, between seat 0 and seat 1.
  for (int32_t outcome : {3, 4, 5, 6})
    for (int32_t kind : {0, 1, 2}) post(kNewsBattle, {0, 1, outcome, 1, kind, 0}, {"Port"});
  const std::string blank = TextRef("blnk");
  // Battles involving seat 10, with a blank text reference or a village name as the place.
  post(kNewsBattle, {10, 0, 4, 0, 2, 0}, {blank.c_str()});
  post(kNewsBattle, {0, 10, 4, 1, 2, 0}, {"Oak Village"});
  post(kNewsBattle, {7, 8, 4, 0, 2, 0}, {blank.c_str()});
  post(kNewsMotherAngry, {0}, {});
  post(kNewsMotherBroke, {1}, {});
  return f;
}

// The windows that draw the players' names, with both seats named with the longest name a
// player can give: the status panel, the newspaper's ranking (in play and at the game's end), the
// site information's owner, the chat window's seat choice, the trade and treaty windows and the
// contract messages: each shows the name whole, and the texts below it move down with it.
TEST_P(StringCoverageTest, TheLongestNameReadsWholeWhereNamesAreDrawn) {
  // The fixture's things stay registered for every variant in this test.
  const MapFixture f = BuildMapFixture();
  std::vector<DialogVariant> dialogs = {
      {"status panel", [] { OpenStatusPanel(); }},
      {"site information, seat owner", [&] { ShowSiteInfo(f.ruin); }},
      {"chat window", [] { OpenChatDialog(); }},
      {"newspaper", [] { OpenNewspaper(&GetNewsState()); }},
      {"newspaper, game over",
       [] {
         SetGamePhase(kGamePhaseOver);
         OpenNewspaper(&GetNewsState());
         SetGamePhase(0);
       }},
  };
  // The windows of the full sweep that draw a seat's name, with their fixtures.
  std::vector<DialogVariant> sweep;
  std::vector<MessageCase> messages;
  AddObjectWindows(&sweep);
  AddDiplomacyWindows(&sweep, &messages);
  // Exact name matches only: every "agreement editor" and each of the three "treaty window,
  // proposing" variants are taken. "diplomacy window without contacts" and the Tamari variant do
  // not match.
  for (const DialogVariant& d : sweep)
    for (const char* named : {"seat choice", "agreement list", "shipments window", "agreement editor",
                              "contract answer", "treaty window, proposing", "treaty window, answering",
                              "diplomacy window"})
      if (std::string(d.name) == named) dialogs.push_back(d);
  // The contract messages name both seats above their Answer button and their answer.
  dialogs.push_back({"message window, contracts", [&messages] {
                       ClearAllMessages();
                       for (const MessageCase& m : messages)
                         PostMessageArgs(GetPlayerMessageList(0), m.id, m.ints.data(), int32_t(m.ints.size()),
                                         nullptr, 0);
                       OpenMessageWindow(GetPlayerMessageList(0));
                     }});
  // The longest name of two words, and the widest of one word, which wraps only where it is broken.
  for (const char* longName : {kLongestPlayerName, kWidestOneWordName}) {
    SCOPED_TRACE(longName);
    // snprintf cuts the name to kPlayerNameSize - 1 bytes and terminates it.
    std::snprintf(FindPlayer(0)->name, kPlayerNameSize, "%s", longName);
    std::snprintf(FindPlayer(1)->name, kPlayerNameSize, "%s", longName);
    for (const DialogVariant& d : dialogs) {
      SCOPED_TRACE(d.name);
      // Only the fit check runs here; the other test walks every text.
      ASSERT_TRUE(OpenAlone(d, [&d](Window* w) {
        for (const std::string& fault : TextFaults(w, d.name)) ADD_FAILURE() << fault;
      }));
    }
  }
}

TEST_P(StringCoverageTest, EveryWindowAndMessageViewShowsRealTexts) {
  std::vector<MessageCase> messages = {
      {77, {}, {}},                      // no builder: the default view
      {kChatMessageId, {1}, {"Hello"}},  // a seat's note
      // A text argument that is a text reference, read by a builder that takes it as it comes.
      {3014, {1, 2, 0}, {TextRef("ATD1", {TextRefOf(MakeStringId("Aula") + 3)})}},
      {5044, {1, 1, 3, 2}, {}},  // the units a battle cost
      {5045, {1, 0x100}, {}},    // a scouting order that ended with the turn
  };
  std::vector<DialogVariant> dialogs = {
      {"message window",
       [&] {
         ClearAllMessages();
         for (const MessageCase& m : messages) {
           std::vector<const char*> texts;
           for (const std::string& t : m.texts) texts.push_back(t.c_str());
           PostMessageArgs(GetPlayerMessageList(0), m.id, m.ints.data(), int32_t(m.ints.size()),
                           texts.data(), int32_t(texts.size()));
         }
         // Builders are registered inside the opening, after posting and before the window reads
         // the list.
         RegisterMessageBuilder(FormatAiMessage, 39000, 40000);
         RegisterMessageBuilder(FormatDiplomacyMessage, 3000, 3022);
         RegisterMessageBuilder(FormatEventMessage, 5000, 5100);
         OpenMessageWindow(GetPlayerMessageList(0));
       }},
      {"chat window", [] { OpenChatDialog(); }},
      {"end-turn question",
       [] {
         // The prompt option is forced on so the question opens, then set back to its saved value.
         const int32_t prompt = GetOption(kOptEndTurnPrompt);
         SetOption(kOptEndTurnPrompt, 1);
         TurnMenuAction(nullptr, kTurnEndAsk);
         SetOption(kOptEndTurnPrompt, prompt);
       }},
      {"leave question", [] { TurnMenuAction(nullptr, kTurnLeaveAsk); }},
      {"save window", [] { TurnMenuAction(nullptr, kTurnSaveAsk); }},
      {"options window", [] { DialogsHooks().OpenOptionsDialog(); }},
  };
  std::vector<AdviceUse> adviceUses;
  const std::string language = GetParam();
  // French and German load their own fact files; any other language loads the English one.
  LoadFactFile(language == "FRENCH.STR" ? "FACTFRE.STR" : language == "GERMAN.STR" ? "FACTGER.STR"
                                                                                   : "FACTENG.STR");
  // Built after the message list, and the lambdas below capture it by reference.
  const MapFixture f = BuildMapFixture();
  std::vector<DialogVariant> mapDialogs = {
      {"newspaper", [] { OpenNewspaper(&GetNewsState()); }},
      {"newspaper, game over",
       [] {
         SetGamePhase(kGamePhaseOver);
         OpenNewspaper(&GetNewsState());
         SetGamePhase(0);
       }},
      {"year page", [] { OpenYearNews(); }},
      {"status panel", [] { OpenStatusPanel(); }},
      {"unit list", [] { ShowUnitList(-1, 0); }},
      {"unit list of a leader", [&] { ShowUnitList(f.leader->GetId(), 0); }},
      {"unit list of a ship", [&] { ShowUnitList(f.ship->GetId(), 0); }},
      {"unit list of a worker", [&] { ShowUnitList(f.foe->GetId(), 0); }},
      {"unit list of a colony", [&] { ShowUnitList(f.colony->GetId(), 0); }},
      {"building list", [&] { ShowUnitList(f.colony->GetId(), 1); }},
      {"site discovery, peak", [&] { ShowSiteDiscovery(f.peak, 0, 0); }},
      {"site discovery, placed", [&] { ShowSiteDiscovery(f.placed, 0, 0); }},
      {"site discovery, ruin", [&] { ShowSiteDiscovery(f.ruin, 0, 0); }},
      // The unit that found the place can be shown.
      {"site discovery by a unit",
       [&] {
         DiscoveringUnitId = f.soldier->GetId();
         ShowSiteDiscovery(f.peak, 0, 0);
         DiscoveringUnitId = kNoThing;
       }},
      {"native greeting", [&] { ShowNativeGreeting(f.leader->GetId()); }},
      {"encounter", [&] { OpenEncounterWindow(f.soldier->GetId(), f.village->GetId()); }},
      {"encounter on village ground",
       [&] {
         // The worker is moved onto the village's x, which gives the encounter its
         // on-village-ground case; it is not moved back.
         f.worker->x = f.village->x;
         OpenEncounterWindow(f.worker->GetId(), f.village->GetId());
       }},
      {"attack by a ship", [&] { OpenAttackWindow(f.ship, f.foe->GetId(), 0, 0); }},
      {"attack on a colony", [&] { OpenAttackWindow(f.ship, f.colony->GetId(), 0, 0); }},
      {"attack by a ship whose attack is under way",
       [&] {
         f.ship->SetOrder(kAttackAssault);
         OpenAttackWindow(f.ship, f.foe->GetId(), 0, 0);
         f.ship->SetOrder(kOrderNone);
       }},
      {"leader on leader", [&] { OpenAttackWindow(f.leader, f.enemyLeader->GetId(), 0, 0); }},
      {"attack on a village", [&] { OpenAttackWindow(f.ship, f.village->GetId(), 0, 0); }},
      // A seat of the natives' federation befriends a village where another seat captures it.
      {"attack on a village by the federation",
       [&] {
         // A seat with the federation feature attacks the village. The feature's key is zeroed
         // afterwards to remove it.
         const int32_t slot = AddPlayerFeature(0, kFeatureNativeFederation, 0);
         ASSERT_GE(slot, 0);
         OpenAttackWindow(f.ship, f.village->GetId(), 0, 0);
         GetPlayerEconomy(0)->featureKey[slot] = 0;
       }},
      {"other attacker", [&] { OpenAttackWindow(f.foe, f.leader->GetId(), 0, 0); }},
      {"settlers dropped on a ship", [&] { OpenAttackWindow(f.settlers, f.foeShip->GetId(), 0, 0); }},
      {"site information", [&] { ShowSiteInfo(f.placed); }},
      {"site information, seat owner", [&] { ShowSiteInfo(f.ruin); }},
  };
  // The attack windows of units of the longest names: each names its unit, and the window of a
  // soldier whose ship attacks names the ship. Units dropped together open their windows at once:
  // their texts are read in each window (the windows behind the first take no click, so their
  // advice is read in the rows of one window).
  std::vector<DialogVariant> droppedTogether;
  for (const char* name : {kLongestUnitName, kWidestOneWordUnitName}) {
    // Compared by pointer, which picks the label for each of the two names.
    const bool longest = name == kLongestUnitName;
    // Gives the name to both sea ships and the leader. unnamed restores only the leader's "Hale",
    // so the ships keep the last name set.
    auto named = [name, &f] {
      for (Unit* u : {static_cast<Unit*>(f.seaShip), static_cast<Unit*>(f.emptyShip), f.leader})
        std::snprintf(u->name, sizeof u->name, "%s", name);
    };
    auto unnamed = [&f] { std::strcpy(f.leader->name, "Hale"); };
    mapDialogs.push_back({longest ? "attack by a ship of the longest name" : "attack by a ship of the widest name",
                          [&f, named, unnamed] {
                            named();
                            OpenAttackWindow(f.seaShip, f.foe->GetId(), 0, 0);
                            unnamed();
                          }});
    mapDialogs.push_back({longest ? "attack by an unarmed ship of the longest name" : "attack by an unarmed ship of the widest name",
                          [&f, named, unnamed] {
                            named();
                            OpenAttackWindow(f.emptyShip, f.foe->GetId(), 0, 0);
                            unnamed();
                          }});
    mapDialogs.push_back({longest ? "attack by a soldier whose ship of the longest name attacks"
                                  : "attack by a soldier whose ship of the widest name attacks",
                          [&f, named, unnamed] {
                            named();
                            // The assault order on the carrying ship makes the soldier's window
                            // name that ship.
                            f.seaShip->SetOrder(kAttackAssault);
                            OpenAttackWindow(f.aboard[1], f.foe->GetId(), 0, 0);
                            f.seaShip->SetOrder(kOrderNone);
                            unnamed();
                          }});
    mapDialogs.push_back({longest ? "attack by a leader of level 1 and the longest name"
                                  : "attack by a leader of level 1 and the widest name",
                          [&f, named, unnamed] {
                            named();
                            // Level 1 only while the window opens, then back to 2.
                            f.leader->level = 1;
                            OpenAttackWindow(f.leader, f.enemyLeader->GetId(), 0, 0);
                            f.leader->level = 2;
                            unnamed();
                          }});
    // Opens five attack windows at once. These are checked apart below, without the reference
    // check and the advice collection.
    droppedTogether.push_back({longest ? "units of the longest names dropped together" : "units of the widest names dropped together",
                          [&f, named, unnamed] {
                            named();
                            for (Unit* u : {static_cast<Unit*>(f.seaShip), f.aboard[0], static_cast<Unit*>(f.emptyShip),
                                            f.settlers, f.leader})
                              OpenAttackWindow(u, f.foe->GetId(), 0, 0);
                            unnamed();
                          }});
  }
  // Each nation 0 to 5 with the leader at x 10 or at 200 cells, stored shifted by 16. Only the
  // nation is restored afterwards.
  for (int32_t nation = 0; nation <= 5; ++nation)
    for (int32_t side : {0, 1})
      mapDialogs.push_back({"start briefing", [nation, side, &f] {
                              FindPlayer(0)->nation = uint8_t(nation);
                              f.leader->x = (side ? 200 * kWorldUnitsPerCell : 10) << 16;
                              OpenGameEvaluation();
                              FindPlayer(0)->nation = 0;
                            }});
  // Template scenarios 1 and 2, with scenario set back to 0 afterwards.
  for (int32_t scenario : {1, 2})
    mapDialogs.push_back({"start briefing of a template", [scenario] {
                            LiveSettings().scenario = scenario;
                            OpenGameEvaluation();
                            LiveSettings().scenario = 0;
                          }});
  // Map dialogs get the text walk, the fit check and the reference check, and their advice uses
  // are collected.
  for (const DialogVariant& d : mapDialogs) {
    SCOPED_TRACE(d.name);
    ASSERT_TRUE(OpenAlone(d, [&d](Window* w) {
      Walk(w, d.name);
      for (const std::string& fault : TextFaults(w, d.name)) ADD_FAILURE() << fault;
      for (const std::string& fault : UnresolvedReferenceFaults(w, d.name)) ADD_FAILURE() << fault;
    }));
    CollectAdviceUses(d.name, &adviceUses);
  }
  for (const DialogVariant& d : droppedTogether) {
    SCOPED_TRACE(d.name);
    ASSERT_TRUE(OpenAlone(d, [&d](Window* w) {
      Walk(w, d.name);
      for (const std::string& fault : TextFaults(w, d.name)) ADD_FAILURE() << fault;
    }));
  }
  // AddObjectWindows must run before AddDiplomacyWindows, which uses its colonies and adds the
  // contract cases. The message window variant captures messages by reference, so it posts those
  // cases too.
  AddObjectWindows(&dialogs);
  AddAdviceWindows(&dialogs);
  AddDiplomacyWindows(&dialogs, &messages);
  for (const DialogVariant& d : dialogs) {
    SCOPED_TRACE(d.name);
    ASSERT_TRUE(OpenAlone(d, [&d](Window* w) {
      Walk(w, d.name);
      for (const std::string& fault : TextFaults(w, d.name)) ADD_FAILURE() << fault;
      for (const std::string& fault : UnresolvedReferenceFaults(w, d.name)) ADD_FAILURE() << fault;
      // Only this list also checks that no picture covers a text.
      for (const std::string& fault : PictureOverTextFaults(w, d.name)) ADD_FAILURE() << fault;
    }));
    CollectAdviceUses(d.name, &adviceUses);
  }
  MessageWindow* messagesShown = nullptr;
  WinResetAll();
  // Reopens the message window alone so its items can be counted against every posted case.
  dialogs[0].open();
  messagesShown = GetMessageWindow();
  ASSERT_NE(messagesShown, nullptr);
  // An event report (ids 5000 to 5100) puts a spacer before its entry.
  size_t spacers = 0;
  // With the five listed cases alone, 5044 and 5045 add two spacers, giving 7 items; each contract
  // case counts the same way by its id.
  for (const MessageCase& m : messages) spacers += m.id >= 5000 && m.id <= 5100 ? 1 : 0;
  EXPECT_EQ(ViewItems(messagesShown->column).size(), messages.size() + spacers);
  // Zero means no text conversion lacked its argument in any dialog opened since SetUp.
  EXPECT_EQ(ComposeMismatchCount(), 0);
  for (const std::string& fault : AdviceFaults(adviceUses)) ADD_FAILURE() << fault;
}

// Every test in the suite runs once for each of the three language string files.
INSTANTIATE_TEST_SUITE_P(Languages, StringCoverageTest,
                         ::testing::Values("ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"));

}  // namespace
