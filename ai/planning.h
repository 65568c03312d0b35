// The planning pass of a computer seat's turn: finished goals are deleted, every goal puts its
// wishes for units into the one ordered request list, the seat's free units are shared out
// among the requests class by class, and every goal acts.
#pragma once
#include <cstdint>

class AiNode;
class Unit;
class UnitRequest;

// One pass (1..31); nonzero when something changed. The turn driver stops after the first pass
// that answers 0.
int32_t RunPlanningPass(int32_t pass);
// Puts the request at its place: fixed requests first, then higher priority, and among equals
// the one inserted later first.
void InsertRequest(UnitRequest* request);
// Shares the free units out among the queued requests; nonzero when a request took a unit.
int32_t AllocateUnits();
// Offers free units of the request's class, from where its scope says, until `count` were
// taken (a count of 0 takes every unit from the first accepted one on); nonzero when one was
// taken.
int32_t OfferUnits(UnitRequest* request, int32_t count);
// The unit class of a unit node's thing; -1 for anything else.
int32_t UnitClassOfNode(const AiNode* node);
// A unit node's unit; null for anything else.
Unit* UnitOfNode(const AiNode* node);
