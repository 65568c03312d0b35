// Shipments: goods and gold under way to a colony. Whatever the market, a trade agreement, a
// site's yield or a battle's loot sends travels here and arrives turns later.
//
// The table holds 1,000 `Shipment` records. Saved, each is a 33-byte record: +0 u8 kind |
// +1 tag (-1 a free slot; 0, or the agreement id of an agreement's delivery) | +5 turns left |
// +9 good | +13 amount | +17 from player (-1 none, 11 the mother country) | +21 to player |
// +25 from colony (-1 none) | +29 to colony; each i32 (little-endian in the byte image that
// the save stream turns into the big-endian "TRAD" body). A new shipment takes the lowest free
// slot; every pass walks all 1,000.
#pragma once
#include <cstdint>

class Thing;

constexpr int32_t kShipmentSlots = 1000;
constexpr int32_t kShipmentSize = 33;
constexpr int32_t kFreeShipment = -1;

// Kinds: where the shipment comes from. A kind of kDroppedKinds or more is freed unseen.
constexpr uint8_t kShipOwnGoods = 0;     // route shipment, internal agreement, yield, loot
constexpr uint8_t kShipMarket = 1;       // market offers and mother-country agreements
constexpr uint8_t kShipToll = 2;         // a toll paid to another seat's colony
constexpr uint8_t kShipBetweenSeats = 6; // tribute, barter and pact deliveries
constexpr uint8_t kDroppedKinds = 9;

constexpr int32_t kMotherCountryPlayer = 11;
constexpr int32_t kNoPlayer = -1;

struct Shipment {
  uint8_t kind;
  int32_t tag;
  int32_t turnsLeft;
  int32_t good;
  int32_t amount;
  int32_t fromPlayer;
  int32_t toPlayer;
  int32_t fromColony;
  int32_t toColony;
};

// The record of slot 0..999, or null.
Shipment* GetShipment(int32_t slot);
// The saved byte image of a shipment, and back.
void ShipmentToBytes(const Shipment& s, uint8_t out[kShipmentSize]);
void ShipmentFromBytes(const uint8_t in[kShipmentSize], Shipment* s);
// Zero-fills every slot, then marks it free.
void ClearShipments();
// Free slots now.
int32_t CountFreeShipments();

// Stores a shipment in the lowest free slot: 1, or 0 (a line in the debug log, the goods
// lost) when all 1,000 are in use.
int32_t AddShipment(int32_t kind, int32_t tag, int32_t turns, int32_t good, int32_t amount,
                    int32_t fromPlayer, int32_t toPlayer, int32_t fromColony, int32_t toColony);
// One delivery pass: counts every shipment down and adds those reaching 0 turns to the store
// of their receiving colony (lost when it is gone); drops those below 0 and kinds of 9 or more.
void DeliverShipments();
// Ships goods from a map cell to the seat's nearest colony or village (of equally near ones the
// first in the thing list). Nothing when no slot is free or the seat has none.
void ShipToNearestColony(int32_t player, int32_t good, int32_t amount, int32_t cellX,
                         int32_t cellY);
// Turns of transit between two things: straight distance in cells / 30 + 1.
int32_t ShipmentTurns(const Thing* from, const Thing* to);

// The colony's store when the id names a colony whose store exists, else null (never fatal:
// the trade rules skip what has vanished).
class CommodityLot;
class Colony;
Colony* FindTradeColony(int32_t colonyId);
CommodityLot* FindColonyStore(int32_t colonyId);
