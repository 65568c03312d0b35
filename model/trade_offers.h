// The trade-offer table: the offers stored by the market between turns.
//
// `TradeOffer`: the record of command 17 and, unchanged, an entry of the table; 93 bytes,
// little-endian:
//   +0 u8 kind 17 | +1 u8 player | +2 u16 turn stamp | +4 i32 target: the receiving colony of
//   a route shipment, 0 otherwise; -1 marks a free slot | +8 i32 good 0..4 | +12 i32 price:
//   gold per unit, or for a route shipment the units paid out in tolls | +16 i32 quantity (a
//   negative one: a paused standing route shipment) | +20 i32 offering colony
//   +24 7 x i32 toll of player k | +52 7 x i32 partner colony of player k (-1 none)
//   +80 i32 type: 5 sale, 6 purchase, 7 route shipment | +84 i32 turn issued | +88 i32 traded
//   +92 u8 flags: 1 withdrawal requested, 2 standing
// New offers take slots 1..99; slot 0 stays free.
#pragma once
#include <cstdint>

constexpr int32_t kTradeOfferSlots = 100;
constexpr int32_t kFirstOfferSlot = 1;
constexpr int32_t kTradeOfferSize = 93;
constexpr int32_t kOfferPlayerOffset = 1;
constexpr int32_t kOfferTargetOffset = 4;
constexpr int32_t kOfferGoodOffset = 8;
constexpr int32_t kOfferPriceOffset = 12;
constexpr int32_t kOfferQuantityOffset = 16;
constexpr int32_t kOfferColonyOffset = 20;
constexpr int32_t kOfferTollsOffset = 24;
constexpr int32_t kOfferPartnersOffset = 52;
constexpr int32_t kOfferTypeOffset = 80;
constexpr int32_t kOfferTurnOffset = 84;
constexpr int32_t kOfferTradedOffset = 88;
constexpr int32_t kOfferFlagsOffset = 92;
constexpr int32_t kOfferTollPlayers = 7;
constexpr int32_t kFreeOffer = -1;

constexpr int32_t kOfferSale = 5;
constexpr int32_t kOfferPurchase = 6;
constexpr int32_t kOfferRoute = 7;
constexpr uint8_t kOfferWithdrawal = 0x01;
constexpr uint8_t kOfferStanding = 0x02;

// The record of slot 0..99, or null for another slot. Every slot starts free.
uint8_t* GetTradeOffer(int32_t slot);
// Zero-fills every slot and marks it free.
void ClearTradeOffers();
