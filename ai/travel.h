// Moving units where goals want them: journeys by land or across water in a carrier, the search
// along a coast for land to settle, and the helpers that find shores and idle carriers. Seen
// always means seen by the computer player.
#pragma once
#include <cstdint>

#include "model/map_regions.h"

class AiNode;
class CoastSearchGoal;
class SeaTransferGoal;
class TravelGoal;

// Journeys longer than this many cells go by sea when they can.
constexpr int32_t kLandJourneyCells = 25;
// FindCoastalWater looks this far.
constexpr int32_t kCoastalWaterRadius = 89;
// A land mass of at least this many cells ends a coast search.
constexpr int32_t kSettleLandCells = 400;
// The cost taken in place of RouteCostToCell when no carrier was found.
constexpr int32_t kNoCarrierCost = 1000000;

// Chooses the journey of the goal's unit: a sea transfer when the trip is far, blocked over land
// or starts aboard a carrier (and one can be made); else the unit order for the way by land, or
// AbortAsked when the land route is blocked.
void PlanTravel(TravelGoal* goal, AiNode* unit);
// A transfer of the unit to the coast nearest the destination, or null when no coastal water,
// no pickup cell or no idle carrier exists.
SeaTransferGoal* CreateSeaTransfer(int32_t role, AiNode* unit, PackedCell destination,
                                   int32_t minimumLevel);
// The first seen open-sea cell with a land neighbour, by growing radius (up to 89), columns
// outer and rows inner within the cells 3..252; NoCell when there is none.
PackedCell FindCoastalWater(PackedCell cell);
// The first seen land cell of the 3 x 3 block around the cell (columns outer), NoCell if none.
PackedCell FindSeenLandNear(PackedCell cell);
// The own top-level carrier (class 0) nearest the cell that carries nothing, is idle or
// exploring and has at least the level (0: any); null when none. costOut, when given, gets the
// route cost to the cell (1000000 without a carrier).
AiNode* FindIdleCarrier(PackedCell cell, int32_t minimumLevel, int32_t* costOut);
// Moves the waypoint of a coast search 4 cells along its diagonal, turning at the map's border
// onto the next diagonal 10 cells further. Answers how often it turned.
int32_t StepAlongCoast(CoastSearchGoal* goal);
