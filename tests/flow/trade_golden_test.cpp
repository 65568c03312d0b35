// The trade rules over five turns of a whole game: a game file with colonies of three seats,
// offers of every type, shipments in transit, agreements of every type and state and training
// buildings is saved and loaded through the game file; every turn a script queues offers,
// withdrawals, exchanges, training settings and agreement proposals, cancels and answers, and
// every machine replays the turn on the game saved before it and runs the update. After every
// update the CRC-32 of the "TRAD" and "FTRD" bodies and of the stores must equal the checked-in
// golden file tests/flow/trade_golden.txt; with U5_SAVE_TRADE_GOLDEN set the case writes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ai/ai_state.h"
#include "engine/crc32.h"
#include "engine/handle_file.h"
#include "engine/random.h"
#include "flow/game_file.h"
#include "flow/scenario_record.h"
#include "model/colony_commands.h"
#include "model/model_state.h"
#include "model/save_chunks.h"
#include "model/save_stream.h"
#include "rules/agreements.h"
#include "rules/diplomacy.h"
#include "rules/table_chunks.h"
#include "rules/trade.h"
#include "rules/turn_update.h"
#include "tests/flow/new_game_tables.h"
#include "tests/model/founding_fixture.h"
#include "tests/rules/agreement_builder.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Builds one fixed game, plays five scripted turns through save, load and command replay, and
// compares one line of CRCs per turn with the golden file.
class TradeGoldenTest : public FoundingTest {
 protected:
  ScratchDir scratch_;

  // Colony k of a seat, as IdOf(seat, 10 + 10 * k): k = 0, 1, 2 give IdOf(seat, 10), IdOf(seat,
  // 20) and IdOf(seat, 30).
  static ThingId C(int32_t seat, int32_t k) { return IdOf(seat, 10 + 10 * k); }

  static void ClearGameTables() { ClearNewGameTables(); }
  // The close result is OR-ed with the write result, so the result is zero only when both calls
  // return zero.
  static int32_t Save(const char* name) {
    const int fd = FileOpen(name, kFileWrite);
    const int32_t result = WriteU5(fd);
    return FileClose(fd) | result;
  }
  // The model and the new-game tables are reset before reading, so nothing of the game in memory
  // survives into the loaded one; the close result is not part of the return.
  static int32_t Load(const char* name) {
    ResetGameModel();
    ClearGameTables();
    const int fd = FileOpen(name, kFileRead);
    const int32_t result = ReadU5(fd);
    FileClose(fd);
    return result;
  }
  // Writes one chunk body through the given writer to body.bin, reads the bytes back and takes
  // their CRC-32 from seed 0; each call overwrites the file, and the writer's result is not
  // checked.
  static uint32_t BodyCrc(int32_t (*writer)(int32_t)) {
    const int fd = FileOpen("body.bin", kFileWrite);
    writer(fd);
    FileClose(fd);
    std::ifstream in("body.bin", std::ios::binary);
    const Bytes bytes(std::istreambuf_iterator<char>(in), {});
    return Crc32Update(0, bytes.data(), int32_t(bytes.size()));
  }
  // Folds the kCommodityCount amounts of every lot into one running CRC in thing-list order, so
  // the same amounts held in a different order give a different value.
  static uint32_t StoresCrc() {
    uint32_t crc = 0;
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      const Thing* t = ThingListAt(i).thing;
      if (t->kind == kKindLot) crc = Crc32Update(crc, static_cast<const CommodityLot*>(t)->amount, sizeof(int32_t) * kCommodityCount);
    }
    return crc;
  }

  // Ids are fixed (2000 to 2009 in the fixture) so the script can answer and cancel records by id;
  // the script's own proposals pass 0.
  static TradeAgreement Agreement(uint8_t type, ThingId a, int16_t amountA, uint8_t goodA,
                                  int16_t amountB, uint8_t goodB, uint8_t flags, ThingId b,
                                  uint8_t playerB, int32_t id) {
    TradeAgreement r = MakeAgreement(type, a, amountA, goodA, amountB, goodB, flags, b, playerB, 2);
    r.id = id;
    return r;
  }
  // Fills a raw offer slot with little-endian 32-bit fields at their offsets; a route gets -1 in
  // all seven partner entries and every other type gets 0.
  static void StoreOffer(int32_t slot, int32_t player, ThingId colony, int32_t type, int32_t good,
                         int32_t quantity, int32_t price, uint8_t flags, ThingId target) {
    uint8_t* o = GetTradeOffer(slot);
    o[0] = 17;
    o[1] = uint8_t(player);
    PutLe32(o + kOfferTargetOffset, uint32_t(target));
    PutLe32(o + kOfferGoodOffset, uint32_t(good));
    PutLe32(o + kOfferPriceOffset, uint32_t(price));
    PutLe32(o + kOfferQuantityOffset, uint32_t(quantity));
    PutLe32(o + kOfferColonyOffset, uint32_t(colony));
    for (int32_t k = 0; k < 7; ++k) PutLe32(o + kOfferPartnersOffset + 4 * k, uint32_t(type == kOfferRoute ? -1 : 0));
    PutLe32(o + kOfferTypeOffset, uint32_t(type));
    o[kOfferFlagsOffset] = flags;
  }

  // The fixture game: three seats with three colonies each, a village, training grounds,
  // stored offers (a paused route among them), shipments and agreements of every type.
  void BuildFixture(int32_t variant) {
    ResetGameModel();
    ClearGameTables();
    ClearMap();
    for (int32_t seat : {0, 1, 2}) AddSeat(seat, seat == 1 ? 1 : 0, kPlayerHuman);
    LiveSettings() = GameSettings{};
    LiveSettings().gameType = 4;
    SetVersion(kSaveVersion);
    SetSaveSerial(0x7a7a);
    SetTurnCounter(4);
    SetTurnNumber(4);
    // Only the main generator depends on the variant, along with one store amount below, so
    // variant 1 builds a different game from variant 0.
    SeedRandom(&gMainRandom, 777 + variant);
    SeedRandom(&gSecondRandom, 3);
    for (int32_t seat = 0; seat < kIdCounterSeats; ++seat) SetIdCounter(seat, 500 + seat);
    // Every pair of distinct seats gets relation level 6, and each seat gets level 5 with its
    // mother.
    for (int32_t a = 0; a < 3; ++a)
      for (int32_t b = 0; b < 3; ++b)
        if (a != b) DipRelation(a, b)->level = 6;
    for (int32_t seat = 0; seat < 3; ++seat) {
      DipMotherRelation(seat)->level = 5;
      for (int32_t k = 0; k < 3; ++k) {
        // x is 40, 85 or 130 by colony and y is 40, 90 or 140 by seat: seat 2's colony 1 stands at
        // (85, 140), with first store 3100.
        const int32_t x = 40 + 45 * k, y = 40 + 50 * seat;
        Colony* c = AddStandingColony(C(seat, k), seat, x, y, 1 + k % 2,
                                      {3000 + 100 * k, 600 + variant, 500, 800, 700});
        c->population = 30;
        // Only colony 0 of each seat gets a training building, with id C(seat, 0) + 5; its modes
        // run 0, 1, 2, 0, 1, 2, groupA holds 150, 300, 450 and groupB holds 90, 180, 270.
        if (k == 0) {
          auto* t = Add<TrainingBuilding>(kKindBuilding, C(seat, k) + 5, seat, Cell(x + 2), Cell(y), C(seat, k));
          t->type = kTraining;
          t->level = 1;
          for (int32_t s = 0; s < 6; ++s) t->modes[s] = uint8_t(s % 3);
          t->shipMode = 1;
          for (int32_t s = 0; s < 3; ++s) {
            t->groupA[s] = 150 * (s + 1);
            t->groupB[s] = 90 * (s + 1);
          }
          t->lastAmount = 400;
        }
      }
    }
    StoreOffer(1, 0, C(0, 0), kOfferSale, kGoods, 20, 6, kOfferStanding, 0);
    StoreOffer(2, 1, C(1, 0), kOfferPurchase, kWood, 15, 4, 0, 0);
    StoreOffer(3, 2, C(2, 1), kOfferRoute, kMetal, -40, 0, kOfferStanding, C(2, 2));  // paused
    StoreOffer(4, 0, C(0, 1), kOfferRoute, kCrops, 30, 3, kOfferStanding, C(0, 2));
    // Route offer 4 gets a toll of 2 at partner C(1, 1) in entry 1 and a toll of 1 at C(2, 0) in
    // entry 2; the other entries keep -1.
    uint8_t* route = GetTradeOffer(4);
    PutLe32(route + kOfferTollsOffset + 4 * 1, 2);
    PutLe32(route + kOfferPartnersOffset + 4 * 1, uint32_t(C(1, 1)));
    PutLe32(route + kOfferTollsOffset + 4 * 2, 1);
    PutLe32(route + kOfferPartnersOffset + 4 * 2, uint32_t(C(2, 0)));
    // One shipment of each kind: to market, the seat's own goods, and between seats.
    AddShipment(kShipMarket, 0, 1, kGold, 120, -1, 0, -1, C(0, 0));
    AddShipment(kShipOwnGoods, 0, 3, kWood, 50, 1, 1, C(1, 1), C(1, 2));
    AddShipment(kShipBetweenSeats, 2001, 2, kGoods, 35, 2, 0, C(2, 0), C(0, 2));
    const uint8_t st = kAgreementStanding;
    AgreementList* list = GetAgreementList();
    // Record 2003 is answered in turn 1 and record 2006 is cancelled in turn 4 of the script.
    const TradeAgreement records[] = {
        Agreement(tradeMotherBuy, C(0, 0), 10, kGoods, 50, kGold, 0, -1, 0, 2000),
        Agreement(tradeMotherSell, C(1, 2), 20, kCrops, 90, kGold, st, -1, 0, 2001),
        Agreement(tradeNativeTrade, C(2, 2), 10, kGoods, 4, kCrops, st, -1, 0, 2002),
        Agreement(tradeTributeGive, C(0, 1), 25, kGold, 0, 0, kAgreementAwaiting, -1, 1, 2003),
        Agreement(tradeTributeDemand, C(1, 0), 12, kMetal, 0, 0, kAgreementAccepted, C(2, 1), 2, 2004),
        Agreement(tradeTributeBarter, C(2, 0), 30, kGoods, 20, kWood, kAgreementAccepted | kAgreementSettled | st, C(0, 0), 0, 2005),
        Agreement(tradeInternal, C(0, 2), 15, kWood, 0, 0, st, C(0, 1), 0, 2006),
        Agreement(tradeInternal, C(1, 1), 40, kGold, 0, 0, st | kAgreementFailed, C(1, 0), 1, 2007),
        Agreement(tradePlayerPact, C(1, 0), 5, kGold, 0, 0, st | kAgreementAccepted, C(2, 0), 2, 2008),
        Agreement(tradeTributeBarter, C(2, 1), 10, kGold, 5, kMetal, kAgreementAwaiting | kAgreementUnanswered, -1, 1, 2009),
    };
    for (const TradeAgreement& r : records) InsertAgreement(list, r);
  }

  // Seat scripts of turn t: every trade command kind, some of other machines' seats.
  void QueueScript(int32_t t) {
    // Only entry 2 of the route command is set: a toll of 2 at C(2, 1).
    int32_t tolls[7] = {0, 0, 2, 0, 0, 0, 0};
    int32_t partners[7] = {-1, -1, int32_t(C(2, 1)), -1, -1, -1, -1};
    // The sale's amount argument grows with t, and the sale is standing only on odd turns.
    IssueTradeOffer(kPhaseTurnUpdate, nullptr, 0, 10 + t, C(0, 2), 0, 5, kGoods, t % 2 ? kOfferStanding : 0, kOfferSale, nullptr, nullptr);
    IssueTradeOffer(kPhaseTurnUpdate, nullptr, 1, 4, C(1, 1), 0, 9, kMetal, 0, kOfferPurchase, nullptr, nullptr);
    IssueTradeOffer(kPhaseTurnUpdate, nullptr, 0, 12, C(0, 0), C(0, 1), 2, kWood, 0, kOfferRoute, tolls, partners);
    // Trades are issued only in turns 2 (seat 0) and 3 (seat 2).
    if (t == 2) IssueTrade(kPhaseTurnUpdate, nullptr, 0, 0, C(0, 0), 0, kGoods, 1);
    if (t == 3) IssueTrade(kPhaseTurnUpdate, nullptr, 2, 0, C(2, 1), 0, kMetal, 3);
    IssueExchangeGoods(kPhaseTurnUpdate, nullptr, 2, C(2, 2), kCrops, 30, kGold, 10 + t);
    // The training settings take seven mode bytes, 100 * t as a 32-bit value at byte 7 and 250 at
    // byte 31; they are sent to seat 1's training building, C(1, 0) + 5.
    uint8_t settings[kTrainingBytes] = {1, 1, 0, 2, 1, 0, 1};
    PutLe32(settings + 7, uint32_t(100 * t));
    PutLe32(settings + 31, 250);
    IssueTrainingSettings(kPhaseTurnUpdate, nullptr, 1, C(1, 0) + 5, settings);
    AgreementList* list = GetAgreementList();
    TradeAgreement give = Agreement(tradeTributeGive, C(1, 2), int16_t(5 + t), kGold, 0, 0, 0, -1, 0, 0);
    IssueNewAgreement(list, 1, &give);
    TradeAgreement internal = Agreement(tradeInternal, C(2, 0), 8, kCrops, 0, 0, t == 1 ? kAgreementStanding : 0, C(2, 2), 2, 0);
    IssueNewAgreement(list, 2, &internal);
    // Every awaiting tribute-give aimed at player 0, except the record whose id equals give's id,
    // is answered from colony C(0, t % 3), with the answer alternating on t + i.
    for (int32_t i = 0; i < GetAgreementCount(list); ++i) {
      const TradeAgreement& a = list->records[i];
      if (a.type == tradeTributeGive && a.playerB == 0 && (a.flags & kAgreementAwaiting) && a.id != give.id)
        IssueAgreementAnswer(list, a.id, C(0, t % 3), (t + i) % 2);
    }
    if (t == 1) IssueAgreementAnswer(list, 2003, C(1, 1), 1);
    if (t == 4) IssueCancelAgreementOf(list, 2006);
  }

  // Five turns from the fixture file; one line of CRCs per update.
  std::string PlayFiveTurns(int32_t variant) {
    BuildFixture(variant);
    EXPECT_EQ(Save("fixture.gu5"), 0);
    std::ostringstream out;
    for (int32_t t = 1; t <= 5; ++t) {
      // Turn 1 starts from the fixture file; each later turn starts from the file saved at the end
      // of the previous one.
      EXPECT_EQ(Load(t == 1 ? "fixture.gu5" : "turn.gu5"), 0) << t;
      // The script is queued on the loaded game and the command bytes are copied out; the game is
      // then reloaded from before.gu5 and the bytes put back, so the commands are applied to the
      // game as saved, as every machine replays it.
      EXPECT_EQ(Save("before.gu5"), 0);
      QueueScript(t);
      uint8_t* buffer = nullptr;
      int32_t* used = nullptr;
      GetCommandBuffer(&buffer, &used);
      const Bytes turn(buffer, buffer + *used);
      EXPECT_EQ(Load("before.gu5"), 0);
      GetCommandBuffer(&buffer, &used);
      std::memcpy(buffer, turn.data(), turn.size());
      *used = int32_t(turn.size());
      // Commands, then the model turn, then the agreement check; the turn number follows the
      // counter after the increment.
      RunCommands(kPhaseApply);
      ProcessModelTurn();
      CheckAgreements(GetAgreementList());
      SetTurnCounter(GetTurnCounter() + 1);
      SetTurnNumber(GetTurnCounter());
      // The next turn loads this file, and the CRCs are taken from the model as it stands after
      // the update, giving lines such as "turn 1 TRAD <crc> FTRD <crc> stores <crc>".
      EXPECT_EQ(Save("turn.gu5"), 0);
      out << "turn " << t << " TRAD " << BodyCrc(WriteTradeChunk) << " FTRD "
          << BodyCrc(WriteAgreementsChunk) << " stores " << StoresCrc() << "\n";
    }
    return out.str();
  }

  static std::string GoldenPath() { return SourceDir() + "/tests/flow/trade_golden.txt"; }
  // With U5_SAVE_TRADE_GOLDEN set, the lines are written to the golden file and nothing is
  // compared; otherwise the whole text must match, and a missing file reads as empty and fails.
  static void Check(const std::string& lines) {
    if (std::getenv("U5_SAVE_TRADE_GOLDEN")) {
      std::ofstream(GoldenPath()) << lines;
      return;
    }
    std::ifstream in(GoldenPath());
    const std::string golden((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(lines, golden);
  }
};

TEST_F(TradeGoldenTest, FiveTurnsOfTradeMatchTheGolden) { Check(PlayFiveTurns(0)); }

// Playing variant 1 first must give different lines, and variant 0 must still match the golden
// after it, so each load must clear everything the earlier game left behind.
TEST_F(TradeGoldenTest, AnotherGameFirstLeavesNothingBehind) {
  const std::string other = PlayFiveTurns(1);
  const std::string lines = PlayFiveTurns(0);
  EXPECT_NE(other, lines);
  Check(lines);
}

}  // namespace
