// The structural checks that command handlers run on a record before it changes anything.
// Records come from other machines' turn files and e-mail files as well as from this one, so
// every id, owner, container and amount is checked; a record that fails any check changes
// nothing and its handler answers -1, the same on every machine. These checks are about
// structure and ownership only: whether an order was affordable or reachable is the issuing
// machine's business, so a move that was legal where it was made is never refused on replay.
#pragma once
#include <cstdint>

#include "model/thing.h"

// Whether a record's player may own things: a seat 0..6, the natives (10) or the owner
// without a seat (11).
bool IsThingOwner(int32_t owner);

// Whether an integer world point lies on the map.
bool IsWorldPointOnMap(int32_t x, int32_t y);

// Whether a thing of `owner` may be held by `container` (-1: the map). The container must
// exist, be a colony or a unit, be neither the thing itself nor anything inside it, and belong
// to the owner, unless it is the thing's present container (`current`), which stays allowed
// whoever owns it. thingId may name no thing yet (a thing about to be created).
bool IsFitContainer(ThingId container, ThingId thingId, int32_t owner, ThingId current);

// Whether the thing is the store lot of the colony that holds it.
bool IsColonyStore(const Thing* thing, ThingId thingId);

// Whether the store holds at least `cost` of every commodity, so that paying it leaves no
// amount below zero. Costs of 0 or less always fit. The natives' stores are not held to it:
// their records are made alike on every machine (world creation, turn processing), never sent
// by a seat, and their villages build on credit.
bool StoreCanPay(const Thing* store, const int32_t (&cost)[kCommodityCount]);
