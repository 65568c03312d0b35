// What a colony's store is expected to do over the next turn: what trade takes and brings, and
// the whole projected change with its value.
#pragma once
#include <cstdint>

#include "model/thing.h"

class Colony;
class CommodityLot;

// The three trade projections: each sets the lot's five amounts to 0 first (nothing for a null
// lot).
// What the colony's offers queued this turn reserve.
void GetGoodsReservedByOffers(Colony* colony, CommodityLot* out);
// What is on the way to the colony: shipments in transit and the gold of queued sales and the
// goods of queued purchases.
void GetGoodsIncoming(Colony* colony, CommodityLot* out);
// The change of the colony's store that trade brings at the next end-of-turn update.
void ProjectTradeBalance(Colony* colony, CommodityLot* out);

// Fills out with the projected net change of the colony's store over the next turn: output -
// upkeep + trade, crops also less what the population eats. The store is left as it was. An
// id that names no colony gives all zeros.
void ProjectColonyStock(ThingId colonyId, CommodityLot* out);
// The value of the projected gains: sum over commodities with a positive change of change x
// 100 / d (d 500 gold, 33 goods, 50 metal, wood and crops), divided by 100.
int32_t GetColonyWealth(ThingId colonyId);
