// The trade-offer table and the colonies' projected trade. The market is not built yet: the
// table exists so that colonies can count and drop their offers, and the projected trade of a
// colony is nothing.
//
// An offer is laid out like the trade-offer command record (kind 17, 93 bytes, little-endian):
//   +1 u8 offering seat | +4 i32 destination id (-1 marks a free slot) | +20 i32 source colony
//   +80 i32 offer type 1..7 (7 = between colonies of two seats) | +92 u8 flags (0x02 active)
#pragma once
#include <cstdint>

class Colony;
class CommodityLot;

constexpr int32_t kTradeOfferSlots = 100;
constexpr int32_t kTradeOfferSize = 93;
constexpr int32_t kOfferSeatOffset = 1;
constexpr int32_t kOfferDestinationOffset = 4;
constexpr int32_t kOfferSourceOffset = 20;
constexpr int32_t kOfferTypeOffset = 80;
constexpr int32_t kOfferFlagsOffset = 92;
constexpr int32_t kFreeOffer = -1;
constexpr uint8_t kOfferActive = 0x02;
constexpr int32_t kOfferBetweenSeats = 7;

// The record of slot 0..99, or null for another slot. Every slot starts free.
uint8_t* GetTradeOffer(int32_t slot);
// Marks every slot free.
void ClearTradeOffers();

// Fills out with the change of the colony's store that trade brings next turn: zero while
// there is no market.
void ProjectColonyTradeBalance(Colony* colony, CommodityLot* out);
