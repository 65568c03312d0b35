// The map event dialogs, worked by clicks: site discovery and naming, the encounter with a
// native village, the attack window's cases, the site information lines, and the shared
// services (centring the map, the screen-fixed text object).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "dialogs/map_events.h"
#include "dialogs/site_discovery.h"
#include "engine/byte_order.h"
#include "engine/objects.h"
#include "mapview/map_view.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/command_table.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "rules/battle_records.h"
#include "rules/battle_setup.h"
#include "rules/combat.h"
#include "rules/map_sites.h"
#include "rules/place_names.h"
#include "rules/text_refs.h"
#include "tests/support/advice_topics.h"
#include "tests/support/dialog_fixture.h"
#include "tests/support/fixture_strings.h"

namespace {

class MapEventsTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    strings_.emplace(std::initializer_list<std::pair<const char*, std::string>>{
        {"MC04", "worth %d"}, {"d002", "reach %d"}, {"d003", "same %d"}, {"d004", "diff %d %d"}, {"ds03", "owner %s"},
        {"MCu1", "unit %s"}, {"MCu2", "carrier %s"}});
    ClearSiteTable();
    AddNamedSeat(0, "Anna", 1);
    AddNamedSeat(1, "Bruno", 2);
  }
  void TearDown() override {
    ClearSiteTable();
    strings_.reset();
    DialogFixture::TearDown();
  }
  template <class T>
  T* Add(uint8_t kind, int32_t owner, int x = 2000, int y = 2000, ThingId container = kNoThing) {
    T* t = NewThing<T>();
    t->owner = uint8_t(owner);
    t->x = x << 16;
    t->y = y << 16;
    t->SetContainer(container);
    EXPECT_NE(RegisterThing(t, NewThingId(owner == 10 ? 6 : owner), kind), kNoThing);
    return t;
  }
  Unit* AddUnitOf(int32_t unitClass, int32_t owner = 0, int x = 2000, int y = 2000,
                  ThingId container = kNoThing) {
    Unit* u = Add<Unit>(kKindUnit, owner, x, y, container);
    u->unitClass = uint8_t(unitClass);
    u->level = 1;
    u->movesLeft = 5000;
    return u;
  }
  // A ship of its own kind, named.
  Ship* AddShip(const char* name, int x = 2000) {
    Ship* ship = Add<Ship>(kKindUnit, 0, x, 2000);
    ship->unitClass = kClassShip;
    ship->level = 1;
    ship->movesLeft = 5000;
    std::snprintf(ship->name, sizeof ship->name, "%s", name);
    return ship;
  }
  static int32_t AddSite(uint8_t type, int32_t value) {
    SiteTable& t = GetSiteTable();
    SiteRecord& s = t.sites[t.count];
    s = SiteRecord{};
    s.type = type;
    s.value = value;
    s.namer = kSiteDiscovered;
    return t.count++;
  }
  static std::vector<QueuedCommand> OfKind(int32_t kind) {
    std::vector<QueuedCommand> out;
    for (const QueuedCommand& c : QueuedCommands())
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  // The last attack command in the queue; null when there is none.
  static uint8_t* LastQueuedAttack() {
    uint8_t* buffer = nullptr;
    int32_t* used = nullptr;
    GetCommandBuffer(&buffer, &used);
    uint8_t* attack = nullptr;
    for (uint8_t* r = used && *used ? buffer : nullptr; r; r = NextCommand(r))
      if (CommandKindOf(r) == kCmdAttack) attack = r;
    return attack;
  }
  // The battle records the attacks made.
  static std::vector<BattleRecord> Battles() {
    std::vector<BattleRecord> battles;
    for (int32_t i = 0; i < kBattleSlots; ++i) {
      if (GetBattleState(i) == kBattleFree) continue;
      BattleRecord b{};
      EXPECT_TRUE(UnpackBattle(GetBattleRecord(i), &b));
      battles.push_back(b);
    }
    return battles;
  }
  static Button* ButtonWith(const char* text) {
    return dynamic_cast<Button*>(UiFindByText(UiFront(), text));
  }
  std::optional<FixtureStrings> strings_;
};

TEST_F(MapEventsTest, SiteDiscoveryByType) {
  struct Case {
    uint8_t type;
    bool field;
    std::string kind;
  };
  const Case cases[] = {{kSitePeak, true, "DSTC"}, {kSiteRiver, true, "DSTE"}, {7, false, "DSTH"},
                        {27, false, "DSTb"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    ClearCommandQueue();
    const int32_t site = AddSite(c.type, 345);
    ShowSiteDiscovery(site, 3, 4);
    Window* w = UiFront();
    ASSERT_NE(w, nullptr);
    EXPECT_NE(UiFindByText(w, c.kind), nullptr) << UiDump(w);
    EXPECT_NE(UiFindByText(w, "worth 34"), nullptr);
    auto* field = dynamic_cast<EditField*>(WinFindControl(w, kSiteNameFieldId));
    EXPECT_EQ(field != nullptr, c.field);
    EXPECT_EQ(UiFindByText(w, "MC05") != nullptr, c.field);
    WindowObject* name = WinFindControl(w, kSiteNameButtonId);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(UiStatusText(name), "MC07");
    if (field) {
      field->buffer.clear();
      UiStep();
      EXPECT_FALSE(UiEnabled(name));
      UiClickOn(name);  // disabled: nothing
      EXPECT_TRUE(OfKind(kCmdNamePlace).empty());
      UiTypeInto(field, "Grey");
      UiStep();
      EXPECT_TRUE(UiEnabled(name));
      field->buffer.clear();
      UiStep();
      EXPECT_FALSE(UiEnabled(name));
      field->buffer = "Mount Grey";
      UiStep();
    }
    EXPECT_TRUE(UiEnabled(name));
    UiClickOn(name);
    const std::vector<QueuedCommand> named = OfKind(kCmdNamePlace);
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].seat, 0);
    std::vector<uint8_t> want(kNamePlaceSize - kCommandHeaderSize, 0);
    PutLe32(want.data() + kNamePlaceIndexOffset - kCommandHeaderSize, uint32_t(site));
    const std::string text = c.field ? "Mount Grey" : TextRefOf(MakeStringId("DSTA") + c.type -
                                                                (c.type >= 26 ? 26 + ('A' - 'a') : 0));
    std::memcpy(want.data() + kNamePlaceNameOffset - kCommandHeaderSize, text.data(), text.size());
    EXPECT_EQ(Hex(named[0].body), Hex(want));
    UiStep();
    EXPECT_EQ(UiFront(), nullptr);  // closed
  }
}

// The window and its Name button explain what the window asks in each language: a name to type
// where it has a field (the first kinds of sites), the place named after its kind where it has
// none; its heading speaks of the one unit that found the place.
TEST_F(MapEventsTest, TheDiscoveryAdviceFitsTheWindowShown) {
  strings_.reset();
  struct Language {
    const char* file;
    const char* heading;
    std::vector<const char*> typing;  // words that speak of a name field
  };
  const Language languages[] = {{"ENGLISH.STR", "Your unit has found", {"Type", "field"}},
                                {"FRENCH.STR", "Votre unit\xe9 a trouv\xe9", {"Tapez", "champ"}},
                                {"GERMAN.STR", "Ihre Einheit hat gefunden", {"Geben Sie", "Feld"}}};
  for (const Language& l : languages) {
    GameStrings strings(l.file);
    for (const uint8_t type : {uint8_t(kSitePeak), uint8_t(7)}) {
      SCOPED_TRACE(std::string(l.file) + " site type " + std::to_string(type));
      WinResetAll();
      ShowSiteDiscovery(AddSite(type, 345), 3, 4);
      Window* w = UiFront();
      ASSERT_NE(w, nullptr);
      std::string heading = l.heading;  // as the table holds it, in the font's codes
      for (char& c : heading) c = char(IsoToFontChar(uint8_t(c)));
      EXPECT_NE(UiFindByText(w, heading), nullptr) << UiDump(w);
      const bool field = WinFindControl(w, kSiteNameFieldId) != nullptr;
      EXPECT_EQ(field, type == kSitePeak);
      for (WindowObject* o : {static_cast<WindowObject*>(w), WinFindControl(w, kSiteNameButtonId)}) {
        ASSERT_NE(o, nullptr);
        const std::string body = AdviceText('B', o->adviceTopic);
        ASSERT_FALSE(body.empty());
        bool speaksOfAField = false;
        for (const char* word : l.typing) speaksOfAField = speaksOfAField || body.find(word) != std::string::npos;
        EXPECT_EQ(speaksOfAField, field) << body;
      }
    }
  }
}

TEST_F(MapEventsTest, AComputerSeatNamesItsSiteUnseen) {
  WinResetAll();
  ResetPlayers();
  AddNamedSeat(0, "Sys. Anna", 1);
  const int32_t site = AddSite(kSitePeak, 100);
  ShowSiteDiscovery(site, 1, 1);
  EXPECT_EQ(UiFront(), nullptr);
  EXPECT_EQ(OfKind(kCmdNamePlace).size(), 1u);
}

TEST_F(MapEventsTest, TheEncounterStopsTheUnitAndOffersWhatItsPlaceAllows) {
  Village* village = Add<Village>(kKindColony, 10, 2000, 2000);
  struct Case {
    const char* name;
    int x;
    bool military;
    int32_t moves, movesAfter;
  };
  const Case cases[] = {{"off its ground, soldier", 2300, true, 1500, 500},
                        {"off its ground, worker", 2300, false, 800, 0},
                        {"on its ground", 2000, true, 1500, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WinResetAll();
    ClearCommandQueue();
    Unit* u = AddUnitOf(c.military ? 3 : 1, 0, c.x, 2000);
    u->movesLeft = c.moves;
    StartEncounter(u->GetId(), village->GetId());
    EXPECT_EQ(u->movesLeft, c.movesAfter);
    EXPECT_EQ(OfKind(kCmdRevealThing).size(), 1u);
    WinResetAll();
    StartEncounter(u->GetId(), village->GetId());  // again: not below 0, one reveal
    EXPECT_EQ(u->movesLeft, std::max(0, c.movesAfter - 1000));
    EXPECT_EQ(OfKind(kCmdRevealThing).size(), 1u);
    const bool inside = c.x == 2000;
    EXPECT_EQ(ButtonWith("OKOK") != nullptr, inside) << UiDump(UiFront());
    EXPECT_EQ(ButtonWith("MC14") != nullptr, !inside);
    Button* leave = ButtonWith("MC13");
    ASSERT_NE(leave, nullptr);
    EXPECT_EQ(UiEnabled(leave), !inside);
    if (!inside) {
      Button* attack = ButtonWith("MC14");
      EXPECT_EQ(UiEnabled(attack), c.military);
      EXPECT_EQ(UiStatusText(attack), c.military ? "MC16" : "MC17");
      continue;
    }
    UiClickOn(ButtonWith("OKOK"));
    const std::vector<QueuedCommand> attacks = OfKind(kCmdAttack);
    ASSERT_EQ(attacks.size(), 1u);
    EXPECT_EQ(GetLeS32(attacks[0].body.data()), village->GetId());  // the village attacks
    EXPECT_EQ(GetLeS32(attacks[0].body.data() + 4), u->GetId());
    EXPECT_EQ(GetLeS32(attacks[0].body.data() + 12), kAttackAssault);
  }
}

// The natives' attack on their own ground is posted by the playing seat with the village as
// attacker; the attack command takes it as the village's attack on the seat's unit.
TEST_F(MapEventsTest, TheNativesAttackOnTheirGroundMakesTheVillagesBattle) {
  ClearBattleRecords();
  Village* village = Add<Village>(kKindColony, 10, 2000, 2000);
  Unit* u = AddUnitOf(3, 0, 2000, 2000);
  StartEncounter(u->GetId(), village->GetId());
  UiClickOn(ButtonWith("OKOK"));
  uint8_t* attack = LastQueuedAttack();
  ASSERT_NE(attack, nullptr);
  EXPECT_EQ(CommandPlayerOf(attack), 0);
  ASSERT_EQ(OnAttack(1, attack), 1);
  EXPECT_NE(u->unitFlags & kUnitEngaged, 0);
  ASSERT_EQ(OnAttack(2, attack), 1);
  const std::vector<BattleRecord> battles = Battles();
  ASSERT_EQ(battles.size(), 1u);
  const BattleRecord& b = battles[0];
  EXPECT_EQ(b.a.thingId, village->GetId());
  EXPECT_EQ(b.a.nation, kNativeSideNation);
  EXPECT_EQ(b.b.thingId, u->GetId());
  EXPECT_EQ(b.b.player, 0);
  EXPECT_EQ(b.a.attackKind, kAttackAssault);
  ClearBattleRecords();
}

// Every form of the attack window names its unit. A form that offers an attack asks for it
// and shows each kind, offered or greyed with its reason; a form that offers none says why,
// without asking, and has its Cancel.
TEST_F(MapEventsTest, EachAttackWindowNamesItsUnitAndOffersOnlyWhatItMay) {
  Unit* target = AddUnitOf(1, 1);
  Colony* colony = Add<Colony>(kKindColony, 1);
  Unit* armed = AddShip("Santa Ines");
  Unit* soldier = AddUnitOf(3, 0, 2000, 2000, armed->GetId());
  Unit* unarmed = AddShip("Empty Hull");
  Unit* settlers = AddUnitOf(kClassSettler);
  Unit* leader1 = AddUnitOf(kClassLeader);
  std::strcpy(leader1->name, "Hale");
  Unit* leader2 = AddUnitOf(kClassLeader);
  std::strcpy(leader2->name, "Ward");
  leader2->level = 2;
  Unit* enemyLeader = AddUnitOf(kClassLeader, 1);
  Unit* worker = AddUnitOf(1);
  struct Case {
    const char* name;
    Unit* unit;
    Thing* target;
    std::vector<std::pair<std::string, std::string>> enabled, disabled;  // (text, status)
    std::vector<std::string> labels;
    std::vector<std::string> reasons;  // a form that offers no attack: why, and only Cancel
  };
  const std::string settlersName = settlers->GetName(), soldierName = soldier->GetName(),
                    workerName = worker->GetName();
  const Case cases[] = {
      {"armed ship", armed, target, {{"MC26", "MC27"}}, {{"MC29", "ATD5"}}, {"MC24", "MC25", "MC32"}, {}},
      {"armed ship on a colony", armed, colony, {{"MSC1", "MC27"}, {"MC29", "MC31"}}, {}, {"MC24"}, {}},
      {"unarmed ship on a colony", unarmed, colony, {{"MC29", "MC31"}}, {{"MSC1", "MC28"}}, {"MC24"}, {}},
      {"a soldier aboard the armed ship, armed as its ship", soldier, target, {{"MC26", "MC27"}}, {{"MC29", "ATD5"}},
       {"MC24"}, {}},
      {"level 2 leader", leader2, enemyLeader, {{"MSC4", ""}, {"MC29", ""}}, {}, {"MSC3"}, {}},
      {"unarmed ship", unarmed, target, {}, {}, {}, {"MC28", "ATD5"}},
      {"level 1 leader", leader1, enemyLeader, {}, {}, {}, {"MSC5"}},
      {"settlers dropped on a ship", settlers, armed, {}, {}, {}, {"MC17"}},
      {"other unit", worker, target, {}, {}, {}, {"MC17"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WinResetAll();
    OpenAttackWindow(c.unit, c.target->GetId(), 10, 20);
    Window* w = UiFront();
    ASSERT_NE(w, nullptr);
    EXPECT_NE(UiFindByText(w, "unit " + std::string(c.unit->GetName())), nullptr) << "names its unit" << UiDump(w);
    ASSERT_NE(w->cancelButton, nullptr) << "every form has its close box";
    EXPECT_EQ(w->cancelButton->adviceTopic, kCloseBoxAdviceTopic);
    Button* cancel = ButtonWith("MC33");
    ASSERT_NE(cancel, nullptr) << "every form has its Cancel" << UiDump(w);
    EXPECT_EQ(cancel->adviceTopic, 170);
    EXPECT_EQ(UiStatusText(cancel), "MC34");
    const bool offers = c.reasons.empty();
    EXPECT_EQ(UiFindByText(w, "MC23") != nullptr, offers) << "asks only when it offers" << UiDump(w);
    for (const auto& [text, status] : c.enabled) {
      Button* b = ButtonWith(text.c_str());
      ASSERT_NE(b, nullptr) << text << UiDump(w);
      EXPECT_TRUE(UiEnabled(b)) << text;
      if (!status.empty()) {
        EXPECT_EQ(UiStatusText(b), status) << text;
      }
    }
    for (const auto& [text, status] : c.disabled) {
      Button* b = ButtonWith(text.c_str());
      ASSERT_NE(b, nullptr) << text << UiDump(w);
      EXPECT_FALSE(UiEnabled(b)) << text;
      EXPECT_EQ(UiStatusText(b), status) << text;
    }
    for (const std::string& l : c.labels) EXPECT_NE(UiFindByText(w, l), nullptr) << l;
    for (const std::string& why : c.reasons) EXPECT_NE(UiFindByText(w, why), nullptr) << why << UiDump(w);
    if (!offers) {
      for (const char* kind : {"MC26", "MC29", "MSC1", "MSC4", "MC24", "MC25", "MC32", "MSC3"})
        EXPECT_EQ(UiFindByText(w, kind), nullptr) << kind;
    }
  }

  // The choices post what they say: the ship's assault, the leader's capture of the other leader.
  struct Press {
    Unit* unit;
    Thing* target;
    const char* button;
    int32_t kind;
  };
  for (const Press& p : {Press{armed, target, "MC26", kAttackAssault}, Press{leader2, enemyLeader, "MC29", kAttackCapture}}) {
    SCOPED_TRACE(p.button);
    WinResetAll();
    ClearCommandQueue();
    OpenAttackWindow(p.unit, p.target->GetId(), 10, 20);
    UiClickOn(ButtonWith(p.button));
    const std::vector<QueuedCommand> attacks = OfKind(kCmdAttack);
    ASSERT_EQ(attacks.size(), 1u) << UiDump(UiFront());
    EXPECT_EQ(GetLeS32(attacks[0].body.data()), p.unit->GetId());
    EXPECT_EQ(GetLeS32(attacks[0].body.data() + 4), p.target->GetId());
    EXPECT_EQ(GetLeS32(attacks[0].body.data() + 12), p.kind);
    EXPECT_EQ(p.unit->GetOrder(), p.kind);
    UiStep();
    EXPECT_EQ(UiFront(), nullptr);
  }
}

// A unit that cannot attack now, whatever the kind, is offered no kind: the window says why and
// has only its Cancel. A unit whose attack is under way (chosen in this window before, or in the
// encounter window) is told that its battle comes when the turn ends, not that it cannot attack,
// and the window adds no second attack; its Cancel says that the attack stays under way.
TEST_F(MapEventsTest, AUnitThatCannotAttackNowIsToldWhyAndOfferedNoKind) {
  Unit* target = AddUnitOf(1, 1);
  Unit* enemyLeader = AddUnitOf(kClassLeader, 1);
  auto armedShip = [this](int x) {
    Unit* ship = AddUnitOf(kClassShip, 0, x);
    AddUnitOf(3, 0, x, 2000, ship->GetId());
    return ship;
  };
  struct Case {
    const char* name;
    std::function<Unit*()> unit;  // made ready as the case has it
    Thing* target;
    const char* why;
    int32_t cancelTopic;
    const char* cancelStatus;
  };
  const Case cases[] = {
      {"its attack chosen in this window before",
       [&] {
         Unit* ship = armedShip(2000);
         OpenAttackWindow(ship, target->GetId(), 10, 20);
         UiClickOn(ButtonWith("MC26"));
         return ship;
       },
       target, "MC30", 586, "MCu3"},
      {"its attack chosen in the encounter window",
       [&] {
         Unit* ship = armedShip(2000);
         IssueAttack(nullptr, 2, nullptr, 0, kAttackAssault, ship->GetId(), target->GetId());
         return ship;
       },
       target, "MC30", 586, "MCu3"},
      {"held by another seat's attack",
       [&] {
         Unit* ship = armedShip(2000);
         ship->unitFlags |= kUnitEngaged;
         return ship;
       },
       target, "ATD4", 170, "MC34"},
      {"the target out of its reach", [&] { return armedShip(2000 + 5000 / 20 + 500 + 1); }, target, "ATD6", 170,
       "MC34"},
      {"a leader whose attack is under way",
       [&] {
         Unit* leader = AddUnitOf(kClassLeader);
         leader->level = 2;
         OpenAttackWindow(leader, enemyLeader->GetId(), 10, 20);
         UiClickOn(ButtonWith("MSC4"));
         return leader;
       },
       enemyLeader, "MC30", 586, "MCu3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WinResetAll();
    ClearCommandQueue();
    Unit* unit = c.unit();
    const size_t attacks = OfKind(kCmdAttack).size();
    WinResetAll();
    OpenAttackWindow(unit, c.target->GetId(), 10, 20);
    Window* w = UiFront();
    ASSERT_NE(w, nullptr);
    EXPECT_NE(UiFindByText(w, c.why), nullptr) << UiDump(w);
    for (const char* kind : {"MC23", "MC26", "MC29", "MSC4", "MC24", "MC32"}) EXPECT_EQ(UiFindByText(w, kind), nullptr) << kind;
    Button* cancel = ButtonWith("MC33");
    ASSERT_NE(cancel, nullptr) << UiDump(w);
    EXPECT_EQ(cancel->adviceTopic, c.cancelTopic);
    EXPECT_EQ(UiStatusText(cancel), c.cancelStatus);
    UiClickOn(cancel);
    UiStep();
    EXPECT_EQ(UiFront(), nullptr);
    EXPECT_EQ(OfKind(kCmdAttack).size(), attacks) << "no attack from this window";
  }
}

// Two soldiers aboard one ship: the attack of either is the ship's, with every soldier aboard.
// Once the first has attacked, the second's window says that its ship's attack is under way (not
// that the soldier itself attacks, nor that it cannot), and adds no attack; a soldier aboard
// another ship still attacks. The battle that follows is the one the first window sent, and both
// soldiers fight in it.
TEST_F(MapEventsTest, AUnitAboardAShipAttacksAsItsShipAndIsToldWhenItsShipAttacks) {
  ClearBattleRecords();
  Unit* target = AddUnitOf(1, 1);
  Unit* ship = AddShip("Santa Ines");
  Unit* first = AddUnitOf(3, 0, 2000, 2000, ship->GetId());
  Unit* second = AddUnitOf(5, 0, 2000, 2000, ship->GetId());
  Unit* otherShip = AddUnitOf(kClassShip);
  Unit* third = AddUnitOf(3, 0, 2000, 2000, otherShip->GetId());
  WinResetAll();
  ClearCommandQueue();
  OpenAttackWindow(first, target->GetId(), 10, 20);
  UiClickOn(ButtonWith("MC26"));
  UiStep();
  ASSERT_EQ(UiFront(), nullptr);
  ASSERT_EQ(OfKind(kCmdAttack).size(), 1u);
  EXPECT_EQ(ship->GetOrder(), kAttackAssault) << "the ship attacks";
  EXPECT_EQ(first->GetOrder(), kOrderNone);

  OpenAttackWindow(second, target->GetId(), 10, 20);
  Window* w = UiFront();
  ASSERT_NE(w, nullptr);
  EXPECT_NE(UiFindByText(w, "carrier Santa Ines"), nullptr) << UiDump(w);
  for (const char* said : {"MC30", "ATD4", "MC17", "MC23", "MC26", "MC29"}) EXPECT_EQ(UiFindByText(w, said), nullptr) << said;
  Button* cancel = ButtonWith("MC33");
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->adviceTopic, 586);
  UiClickOn(cancel);
  UiStep();
  EXPECT_EQ(UiFront(), nullptr);
  EXPECT_EQ(OfKind(kCmdAttack).size(), 1u);

  // The ship itself attacks, and says so; the soldier aboard the other ship is free to attack.
  OpenAttackWindow(ship, target->GetId(), 10, 20);
  EXPECT_NE(UiFindByText(UiFront(), "MC30"), nullptr) << UiDump(UiFront());
  WinResetAll();
  OpenAttackWindow(third, target->GetId(), 10, 20);
  EXPECT_TRUE(UiEnabled(ButtonWith("MC26"))) << UiDump(UiFront());
  WinResetAll();

  const std::vector<QueuedCommand> attacks = OfKind(kCmdAttack);
  EXPECT_EQ(GetLeS32(attacks[0].body.data()), ship->GetId());
  EXPECT_EQ(GetLeS32(attacks[0].body.data() + 4), target->GetId());
  uint8_t* attack = LastQueuedAttack();
  ASSERT_NE(attack, nullptr);
  ASSERT_EQ(OnAttack(2, attack), 1);
  std::vector<BattleRecord> battles = Battles();
  ASSERT_EQ(battles.size(), 1u);
  BattleRecord& b = battles[0];
  SetupBattle(b);
  EXPECT_EQ(b.a.thingId, ship->GetId());
  EXPECT_EQ(b.b.thingId, target->GetId());
  std::vector<int32_t> army;
  for (int32_t e = 0; e < b.a.armyCount; ++e) army.push_back(b.a.army[e].unitId);
  EXPECT_EQ(army, (std::vector<int32_t>{first->GetId(), second->GetId()}));
  ClearBattleRecords();
}

// Two units dropped at once open a window each: each window's choice is its own unit's attack,
// checked when it is pressed. A unit that has attacked since its window opened is refused there,
// the window stays and no second attack follows.
TEST_F(MapEventsTest, EachAttackWindowActsForItsOwnUnitAsItStandsWhenPressed) {
  Unit* target = AddUnitOf(1, 1);
  Unit* ships[2];
  for (Unit*& ship : ships) {
    ship = AddUnitOf(kClassShip);
    AddUnitOf(3, 0, 2000, 2000, ship->GetId());
  }
  WinResetAll();
  ClearCommandQueue();
  OpenAttackWindow(ships[0], target->GetId(), 10, 20);
  Window* first = UiFront();
  OpenAttackWindow(ships[1], target->GetId(), 10, 20);
  UiClickOn(ButtonWith("MC26"));  // the front window: the second ship
  UiStep();
  ASSERT_EQ(UiFront(), first);
  UiClickOn(ButtonWith("MC26"));
  UiStep();
  const std::vector<QueuedCommand> attacks = OfKind(kCmdAttack);
  ASSERT_EQ(attacks.size(), 2u);
  EXPECT_EQ(GetLeS32(attacks[0].body.data()), ships[1]->GetId());
  EXPECT_EQ(GetLeS32(attacks[1].body.data()), ships[0]->GetId());
  EXPECT_EQ(ships[0]->GetOrder(), kAttackAssault);
  EXPECT_EQ(UiFront(), nullptr);

  // The first ship attacks from elsewhere while its window is open.
  WinResetAll();
  ClearCommandQueue();
  ships[0]->SetOrder(kOrderNone);
  ships[0]->unitFlags &= uint8_t(~kUnitEngaged);
  ships[0]->movesLeft = 5000;
  OpenAttackWindow(ships[0], target->GetId(), 10, 20);
  Window* w = UiFront();
  Button* assault = ButtonWith("MC26");
  ASSERT_TRUE(UiEnabled(assault));
  IssueAttack(nullptr, 2, nullptr, 0, kAttackAssault, ships[0]->GetId(), target->GetId());
  UiClickOn(assault);
  UiStep();
  ASSERT_EQ(UiFront(), w) << "the window stays";
  EXPECT_FALSE(UiEnabled(assault));
  EXPECT_EQ(UiStatusText(assault), "MC30");
  EXPECT_EQ(OfKind(kCmdAttack).size(), 1u);
}

// Units dropped together open a window each. Each names its unit, and stands clear of the
// others while the screen has room; past that, where it covers the least of them, leaving their
// titles and names in sight while it can. Each window is whole on the screen, none on another.
TEST_F(MapEventsTest, WindowsOfUnitsDroppedTogetherEachNameTheirUnitAndStandClear) {
  Unit* target = AddUnitOf(1, 1);
  std::vector<Unit*> units;
  for (int i = 0; i < 12; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Ship %d", i);
    Unit* ship = AddShip(name);
    if (i % 3 != 2) AddUnitOf(3, 0, 2000, 2000, ship->GetId());  // some unarmed: windows of two heights
    units.push_back(ship);
  }
  units.push_back(AddUnitOf(kClassSettler));
  for (size_t dropped : {size_t(2), size_t(4), size_t(6), units.size()}) {
    SCOPED_TRACE(dropped);
    WinResetAll();
    std::vector<Window*> windows;
    for (size_t i = 0; i < dropped; ++i) {
      OpenAttackWindow(units[i], target->GetId(), 10, 20);
      windows.push_back(UiFront());
      ASSERT_NE(windows.back(), nullptr);
      EXPECT_NE(UiFindByText(windows.back(), "unit " + std::string(units[i]->GetName())), nullptr);
    }
    for (size_t i = 0; i < windows.size(); ++i) {
      const Rect r = windows[i]->rect;
      EXPECT_TRUE(r.x1 >= 0 && r.y1 >= 0 && r.x2 <= kScreenWidth && r.y2 <= kScreenHeight) << i;
      for (size_t j = 0; j < i; ++j) {
        const Rect o = windows[j]->rect;
        EXPECT_FALSE(r.x1 == o.x1 && r.y1 == o.y1) << i << " stands on " << j;
        if (dropped <= 4) {
          EXPECT_FALSE(RectsOverlap(r, o)) << i << " on " << j;
        }
      }
      // Past what the screen holds clear, a window leaves the title and the unit's name of the
      // windows behind it in sight.
      for (size_t j = 0; j < i && dropped <= 6; ++j) {
        const Rect o = windows[j]->rect;
        EXPECT_FALSE(RectsOverlap(r, Rect{o.x1, o.y1, o.x2, int16_t(o.y1 + 45)})) << i << " over the top of " << j;
      }
    }
    EXPECT_EQ(windows[0]->rect.x1, 40) << "the first stands where a popup does";
    EXPECT_EQ(windows[0]->rect.y1, 40);
  }
}

// The case seen in a German game, in each language: a ship's assault chosen, the ship dropped on
// the target again. The window does not say that the ship cannot attack: its battle follows.
TEST_F(MapEventsTest, TheWindowOfAUnitWhoseAttackIsUnderWaySaysItsBattleFollows) {
  strings_.reset();
  Unit* target = AddUnitOf(1, 1);
  Unit* ship = AddUnitOf(kClassShip);
  AddUnitOf(3, 0, 2000, 2000, ship->GetId());
  for (const char* file : {"ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"}) {
    SCOPED_TRACE(file);
    GameStrings strings(file);
    WinResetAll();
    ClearCommandQueue();
    ship->SetOrder(kOrderNone);
    ship->unitFlags &= uint8_t(~kUnitEngaged);
    ship->movesLeft = 5000;
    OpenAttackWindow(ship, target->GetId(), 10, 20);
    UiClickOn(ButtonWith(GetString(MakeStringId("MC26"))));
    ASSERT_EQ(OfKind(kCmdAttack).size(), 1u);
    WinResetAll();
    OpenAttackWindow(ship, target->GetId(), 10, 20);
    Window* w = UiFront();
    ASSERT_NE(w, nullptr);
    EXPECT_NE(UiFindByText(w, GetString(MakeStringId("MC30"))), nullptr) << UiDump(w);
    // Neither a text nor a control's status says that the ship cannot attack.
    std::function<void(WindowObject*)> sayNoCannot = [&](WindowObject* o) {
      for (const StringId cannot : {MakeStringId("ATD4"), MakeStringId("MC17")})
        for (const std::string& said : {UiText(o), UiStatusText(o)}) EXPECT_NE(said, GetString(cannot));
      for (WindowObject* c = o->firstChild; c; c = c->nextSibling) sayNoCannot(c);
    };
    sayNoCannot(w);
    EXPECT_EQ(OfKind(kCmdAttack).size(), 1u) << "the attack chosen first, fought when the turn ends";
  }
}

TEST_F(MapEventsTest, SiteInformationLines) {
  struct Case {
    int32_t falloff, peak, owner;
    std::string quality, owned;
  };
  AddNamedSeat(6, "Gale", 3);
  const Case cases[] = {
      {3, 7, 100, "diff 4 1", "owner ds01"}, {3, 6, 101, "same 3", "owner ds02"},
      {0, 5, 1, "same 5", "owner Bruno"},    {2, 2, 6, "diff 0 2", "owner Gale"},
      {1, 4, 7, "diff 3 1", "owner None"},   {1, 4, 255, "diff 3 1", "owner None"},
  };
  for (const Case& c : cases) {
    WinResetAll();
    const int32_t site = AddSite(10, 0);
    SetSiteAttr(site, kSiteAttrRadius, 4);
    SetSiteAttr(site, kSiteAttrFalloff, c.falloff);
    SetSiteAttr(site, kSiteAttrPeak, c.peak);
    SetSiteAttr(site, kSiteAttrOwner, c.owner);
    ShowSiteInfo(site);
    Window* w = UiFront();
    ASSERT_NE(w, nullptr);
    EXPECT_NE(UiFindByText(w, "ds1K"), nullptr) << UiDump(w);
    EXPECT_NE(UiFindByText(w, "reach 4"), nullptr);
    EXPECT_NE(UiFindByText(w, c.quality), nullptr) << c.falloff << " " << c.peak << UiDump(w);
    EXPECT_NE(UiFindByText(w, c.owned), nullptr) << c.owner;
  }
}

TEST_F(MapEventsTest, CentringOnABuildingAndOnAUnitInAShip) {
  gBuildingTypes[0].type = 4;
  gBuildingTypes[0].level = 1;
  gBuildingTypes[0].width = 3;
  gBuildingTypes[0].height = 2;
  RebuildTypeIndexes();
  Building* b = Add<Building>(kKindBuilding, 0, 1280, 2560);
  b->type = 4;
  b->level = 1;
  MapScrollToPoint(1280 + 3 * 64, 2560 + 2 * 64);
  const int32_t wantX = MapOriginX(), wantY = MapOriginY();
  MapSetOrigin(0, 0);
  CenterMapOnObject(b);
  EXPECT_EQ(MapOriginX(), wantX);
  EXPECT_EQ(MapOriginY(), wantY);
  Unit* ship = AddUnitOf(kClassShip, 0, 3000, 1000);
  Unit* inside = AddUnitOf(3, 0, 100, 100, ship->GetId());
  MapScrollToPoint(3000, 1000);
  const int32_t shipX = MapOriginX(), shipY = MapOriginY();
  MapSetOrigin(0, 0);
  CenterMapOnObject(inside);
  EXPECT_EQ(inside->x >> 16, 3000);
  EXPECT_EQ(MapOriginX(), shipX);
  EXPECT_EQ(MapOriginY(), shipY);
}

TEST_F(MapEventsTest, TheScreenTextObjectAnswersItsMessages) {
  DisplayObject* o = StartDragTask(nullptr);
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->screenFixed);
  EXPECT_EQ(o->depth, 10);
  DragTaskProcess(o);  // message 1, waiting since its creation
  EXPECT_EQ(o->drawMode, kDragTaskDrawMode);
  o->drawMode = 0;
  ObjMessage* m = PostObjectMessage(o, kDragTaskMove, 8);
  ASSERT_NE(m, nullptr);
  const int32_t offsets[2] = {7, -3};
  std::memcpy(ObjMessagePayload(m), offsets, 8);
  PostObjectMessage(o, kDragTaskIgnored, 0);
  const int32_t bad = DragTaskBadMessages();
  PostObjectMessage(o, 4, 0);
  DragTaskProcess(o);
  EXPECT_EQ(o->x, 7);
  EXPECT_EQ(o->y, -3);
  EXPECT_EQ(o->drawMode, kDragTaskDrawMode);
  EXPECT_EQ(DragTaskBadMessages(), bad + 1);
  PostObjectMessage(o, kDragTaskFree, 0);
  DragTaskProcess(o);
  EXPECT_TRUE(o->destroyed);
}

}  // namespace
