// The unit list's fill for a seat with 3,000 things (each node is found by a depth-first
// search of the tree, so the fill grows with the square of the count), opening the newspaper
// over 200 news items, and the trade and diplomacy windows at their largest: the agreement list
// with 299 agreements of one colony, the shipments window over all 1,000 slots, and the
// diplomacy window of a seat that has met the six others.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/dialog_screen.h"
#include "dialogs/diplomacy_dialog.h"
#include "dialogs/message_lists.h"
#include "dialogs/news_state.h"
#include "dialogs/newspaper.h"
#include "dialogs/panel_selection.h"
#include "dialogs/trade_agreements.h"
#include "dialogs/unit_list.h"
#include "engine/window.h"
#include "mapview/map_screen.h"
#include "model/colony.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/unit.h"
#include "rules/agreements.h"
#include "rules/diplomacy.h"
#include "rules/map_sites.h"
#include "rules/shipments.h"

namespace {
void Setup() {
  if (StartDialogScreen()) return;
  ThingStoreInit();
  MapCellsInit();
  PlayerRecord r{};
  r.type = 1;
  std::strcpy(r.name, "Anna");
  RegisterPlayer(&r);
}

// 3,000 things: 300 colonies, each holding a ship with eight units aboard.
void BuildSeat(int32_t n) {
  static bool built = false;
  if (built) return;
  built = true;
  for (int32_t i = 0; i < n / 10; ++i) {
    Colony* c = NewThing<Colony>();
    RegisterThing(c, NewThingId(0), kKindColony);
    c->SetContainer(kNoThing);
    Unit* ship = NewThing<Unit>();
    ship->unitClass = 6;
    RegisterThing(ship, NewThingId(0), kKindUnit);
    ship->SetContainer(c->GetId());
    for (int32_t k = 0; k < 8; ++k) {
      Unit* u = NewThing<Unit>();
      u->unitClass = uint8_t(1 + k % 4);
      RegisterThing(u, NewThingId(0), kKindUnit);
      u->SetContainer(ship->GetId());
    }
  }
}

void BM_FillUnitTree3000(benchmark::State& state) {
  Setup();
  BuildSeat(3000);
  ShowUnitList(-1, 0);
  for (auto _ : state) FillUnitTree(GetUnitListWindow(), -1, 0);
  state.counters["things"] = double(GetThingCount());
}
BENCHMARK(BM_FillUnitTree3000)->Unit(benchmark::kMillisecond);

void BM_OpenNewspaper200Items(benchmark::State& state) {
  Setup();
  MessageList* news = GetNewsList();
  if (MessageListCount(news) == 0)
    for (int32_t i = 0; i < 200; ++i) {
      const int32_t ints[6] = {0, 1, 3 + i % 4, i % 2, 1 + i % 2, 0};
      const char* texts[1] = {"Port"};
      if (i % 3 == 0) PostMessageArgs(news, kNewsBattle, ints, 6, texts, 1);
      else PostMessageArgs(news, i % 3 == 1 ? kNewsLevelFell : kNewsLevelRose, ints, 3, nullptr, 0);
    }
  for (auto _ : state) {
    OpenNewspaper(&GetNewsState());
    WinResetAll();
  }
}
BENCHMARK(BM_OpenNewspaper200Items)->Unit(benchmark::kMillisecond);
// Seven seats that have all met, and one colony of seat 0 selected for the trade window.
ThingId TradeSetup() {
  static ThingId colony = kNoThing;
  Setup();
  if (colony != kNoThing) return colony;
  for (int32_t seat = 1; seat < kPlayerSeats; ++seat) {
    PlayerRecord r{};
    r.id = uint8_t(seat);
    r.type = kPlayerHuman;
    r.nation = uint8_t(seat % 5);
    std::snprintf(r.name, sizeof r.name, "Seat %d", seat);
    RegisterPlayer(&r);
  }
  DipResetRelations();
  for (int32_t a = 0; a < kPlayerSeats; ++a)
    for (int32_t b = 0; b < kPlayerSeats; ++b)
      if (a != b) DipRelation(a, b)->level = int8_t(1 + (a + b) % 7);
  Colony* c = NewThing<Colony>();
  colony = RegisterThing(c, NewThingId(0), kKindColony);
  c->SetContainer(kNoThing);
  std::strcpy(c->name, "Harbour");
  SelectedColonyId = colony;
  return colony;
}

void BM_AgreementList299(benchmark::State& state) {
  const ThingId colony = TradeSetup();
  AgreementList* list = GetAgreementList();
  ClearAgreements(list);
  for (int32_t i = 0; i < kMaxAgreements; ++i) {
    TradeAgreement a{};
    a.id = 1000 + i;
    a.type = uint8_t(i % 2);
    a.thingA = colony;
    a.thingB = kNoThing;
    a.amountA = int16_t(1 + i);
    a.goodA = uint8_t(1 + i % 4);
    a.amountB = int16_t(10 * (1 + i));
    a.flags = uint8_t(i % 3 == 0 ? kAgreementFailed : kAgreementStanding);
    InsertAgreement(list, a);
  }
  OpenTradeDialog();
  for (auto _ : state) ShowAgreementList();
  state.counters["agreements"] = double(GetAgreementCount(list));
  WinResetAll();
}
BENCHMARK(BM_AgreementList299)->Unit(benchmark::kMillisecond);

void BM_Shipments1000Slots(benchmark::State& state) {
  const ThingId colony = TradeSetup();
  ClearShipments();
  for (int32_t i = 0; i < kShipmentSlots; ++i)
    AddShipment(0, 0, 1 + i % 5, i % 5, 10 + i, kMotherCountryPlayer, i % 2, -1, i % 4 == 0 ? colony : 77);
  OpenTradeDialog();
  for (auto _ : state) ShowIncomingShipments();
  WinResetAll();
}
BENCHMARK(BM_Shipments1000Slots)->Unit(benchmark::kMillisecond);

void BM_DiplomacyWindowSevenSeats(benchmark::State& state) {
  TradeSetup();
  for (auto _ : state) {
    DipOpenDialog();
    WinResetAll();
  }
}
BENCHMARK(BM_DiplomacyWindowSevenSeats)->Unit(benchmark::kMicrosecond);
}  // namespace
