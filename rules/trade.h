// The market: offers to sell goods for gold, to buy goods with gold, and route shipments to
// another of the seat's colonies with tolls to the seats on the way; and the exchange of goods
// inside a colony's store.
//
// Records (little-endian, after the 4-byte head of kind, player and turn stamp):
//   17 CmdTradeOffer   93  the TradeOffer itself (model/trade_offers.h)
//   18 CmdTrade        36  +4 offer index | +8 the offer's good | +12 new price (0)
//                          +16 new quantity (0) | +20 colony id | +24 1 | +28 turn issued | +32 0
//   24 CmdExchangeGoods 24 +4 colony id | +8 good A (given) | +12 amount A | +16 good B
//                          (received) | +20 amount B
// Every handler ignores (0, nothing changed) a record that another machine could not have
// issued: a colony of another seat, a good outside 0..4, an unknown type, negative amounts, a
// price times quantity beyond 32 bits, tolls that do not fit the price.
#pragma once
#include <cstdint>

constexpr int32_t kTradeSize = 36;
constexpr int32_t kExchangeGoodsSize = 24;
// A sale's gold and a purchase's goods arrive this many turns after the market pass.
constexpr int32_t kMarketTransitTurns = 2;

// Builds command 17 (turn issued from the model, traded 0; null tolls and partners give all
// fourteen 0) and queues it in any phase but 1, which allows without a check. Returns 0.
int32_t IssueTradeOffer(int32_t phase, char* text, int32_t player, int32_t quantity,
                        int32_t colonyId, int32_t target, int32_t price, int32_t good,
                        uint8_t flags, int32_t type, const int32_t* tolls,
                        const int32_t* partners);
// Phase 1 reserves the goods (sale, route) or gold (purchase) from the store; phase 2 stores
// the offer in the first free slot of 1..99, returning the reservation when none is free.
int32_t OnTradeOffer(int32_t phase, uint8_t* record);

// Builds command 18 for a stored offer and queues it (phase 1 allows). Returns 0.
int32_t IssueTrade(int32_t phase, char* text, int32_t player, int32_t newQuantity,
                   int32_t colonyId, int32_t newPrice, int32_t good, int32_t offerIndex);
// Phase 2: returns what the stored offer holds reserved and frees it.
int32_t OnTrade(int32_t phase, uint8_t* record);

// One market pass over the 100 slots, turning each stored offer into shipments.
void RunMarket();
// Ships an amount of the stored offer: 1 when shipped, 0 when not.
int32_t ExecuteTradeMatch(int32_t offerIndex, int32_t amount);

// Builds command 24 and queues it (phase 1 allows). Returns 0.
int32_t IssueExchangeGoods(int32_t phase, char* text, int32_t player, int32_t colonyId,
                           int32_t goodA, int32_t amountA, int32_t goodB, int32_t amountB);
// Phase 1: the store gives amount A of good A and gains amount B of good B.
int32_t OnExchangeGoods(int32_t phase, uint8_t* record);
