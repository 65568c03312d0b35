// Goal records are written and read by type: each class's fields follow the head in the order
// of its base parts. Loading never trusts the stream: a reference that names no node any more
// reads as null (and aborts the goals that cannot work without it), and values that index or
// multiply are brought into range first.
#include "ai/goal_stream.h"

#include "ai/goal_classes.h"
#include "ai/raid_goals.h"
#include "ai/root_goals.h"
#include "ai/world_model.h"

namespace {
void PutCell(AiStream* s, PackedCell cell) { StreamPutInt(s, int32_t(cell)); }
PackedCell GetCell(AiStream* s) { return PackedCell(StreamGetInt(s)); }

// A reference the goal needs: lost aborts the goal.
AiNode* NeededNode(AiGoal* goal, AiStream* s, int32_t scope) {
  // A stored id of -1 reads back as a null node that is not lost, so an absent reference leaves
  // the goal running; only an id that now finds no node sets the abort request.
  const NodeRef ref = StreamGetNode(s, scope);
  if (ref.lost) SetGoalStatus(goal, kGoalAbortAsked);
  return ref.node;
}

void PutCount(AiStream* s, const CountGoal* g) { StreamPutInt(s, g->counter); }
void GetCount(AiStream* s, CountGoal* g) { g->counter = StreamGetInt(s); }

// Each Put helper and its Get partner must handle the same fields in the same order and widths,
// since the reader has no tags to resync on. The unit is looked up only in the own tree, the
// target in both.
void PutUnitPart(AiStream* s, const UnitGoal* g) {
  StreamPutNode(s, g->unit);
  StreamPutInt(s, g->action);
  StreamPutNode(s, g->target);
  PutCell(s, g->cell);
}
void GetUnitPart(AiStream* s, UnitGoal* g) {
  g->unit = NeededNode(g, s, kScopeOwnTree);
  g->action = StreamGetInt(s);
  // A lost target aborts the goal just as a lost unit does, but a target saved as none stays null
  // without an abort.
  g->target = NeededNode(g, s, kScopeBothTrees);
  g->cell = GetCell(s);
}

void PutTargetPart(AiStream* s, const TargetGoal* g) {
  StreamPutNode(s, g->home);
  StreamPutNode(s, g->target);
}
void GetTargetPart(AiStream* s, TargetGoal* g) {
  g->home = NeededNode(g, s, kScopeOwnTree);
  // The foreign target is not needed: when it is lost it reads as null and the goal keeps running,
  // unlike a lost home.
  g->target = StreamGetNode(s, kScopeForeignTree).node;
}

void PutRequestPart(AiStream* s, const UnitRequest* g) {
  StreamPutInt(s, g->kind);
  StreamPutInt(s, g->unitClass);
  StreamPutInt(s, g->minimumLevel);
  StreamPutShort(s, g->scope);
  StreamPutNode(s, g->site);
}
void GetRequestPart(AiStream* s, UnitRequest* g) {
  g->kind = StreamGetInt(s);
  g->unitClass = StreamGetInt(s);
  g->minimumLevel = StreamGetInt(s);
  // The cast to int16_t restores the sign, so a scope saved as -1 reads back as -1 rather than
  // 65535.
  g->scope = int16_t(StreamGetShort(s));
  // A lost site does not abort the request: the site becomes null and the scope is widened to
  // kScopeAnywhere, so the request stops being tied to a place that no longer exists.
  const NodeRef site = StreamGetOwnNode(s);
  g->site = site.node;
  if (site.lost) g->scope = kScopeAnywhere;
  // The allocation counts requests per class; a class it has no slot for never takes part.
  if (g->unitClass < 0 || g->unitClass >= kUnitClassCount) SetGoalStatus(g, kGoalAbortAsked);
}

void PutOrderRequestPart(AiStream* s, const OrderRequest* g) {
  PutRequestPart(s, g);
  StreamPutInt(s, g->action);
  StreamPutShort(s, g->reserved[0]);
  StreamPutShort(s, g->reserved[1]);
  StreamPutNode(s, g->target);
}
void GetOrderRequestPart(AiStream* s, OrderRequest* g) {
  GetRequestPart(s, g);
  g->action = StreamGetInt(s);
  g->reserved[0] = int16_t(StreamGetShort(s));
  g->reserved[1] = int16_t(StreamGetShort(s));
  g->target = NeededNode(g, s, kScopeBothTrees);
}

void PutMuster(AiStream* s, const MusterGoal* g) {
  PutUnitPart(s, g);
  StreamPutNode(s, g->site);
  // Every troop-size slot is written, whatever is in use, so the reader always consumes the same
  // fixed number of shorts.
  for (int16_t size : g->troopSizes) StreamPutShort(s, size);
  const int32_t n = g->PassengerCount();
  StreamPutShort(s, n);
  for (int32_t i = 0; i < n; ++i) StreamPutNode(s, g->passengers[i]);
}

// Negative sizes read as 0; sizes adding up to more than a full troop are scaled down to one.
void ReadTroopSizes(AiStream* s, MusterGoal* g) {
  for (int16_t& size : g->troopSizes) size = int16_t(StreamGetShort(s));
  LimitTroopSizes(g->troopSizes);
}

// A passenger stays only when it sits directly in the muster's ship and no goal holds it.
void GetMuster(AiStream* s, MusterGoal* g) {
  GetUnitPart(s, g);
  g->site = NeededNode(g, s, kScopeOwnTree);
  ReadTroopSizes(s, g);
  // The count passes through int16_t so that a negative stored value stays negative and fails the
  // range check below.
  const int32_t count = int16_t(StreamGetShort(s));
  // An out-of-range count aborts the goal, but the loop still reads all of the count references.
  // That keeps the stream aligned for the next record whenever the count is not negative.
  if (count < 0 || count > kMusterPassengers) SetGoalStatus(g, kGoalAbortAsked);
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    AiUnitNode* node = AsUnitNode(StreamGetOwnNode(s).node);
    // A passenger is rejected if it is missing or not a unit, if there is no ship, if it is not a
    // direct child of the ship, if another goal already holds it, or if the array is already full.
    // Each rejection aborts the muster, but reading goes on.
    if (!node || !g->unit || node->parent != g->unit || node->currentGoal ||
        kept == kMusterPassengers) {
      SetGoalStatus(g, kGoalAbortAsked);
      continue;
    }
    // Setting currentGoal marks the passenger as held. A muster or order loaded later that names
    // the same node then sees it as taken.
    node->currentGoal = g;
    g->passengers[kept++] = node;
  }
}

// A loaded order takes its unit unless another order read before holds it.
void ClaimLoadedUnit(UnitOrder* order) {
  // An order with no unit, or with kActNone, claims nothing. A node that is not a unit is also
  // left alone.
  if (!order->unit || order->action == kActNone) return;
  AiUnitNode* node = AsUnitNode(order->unit);
  if (!node) return;
  // Goals load depth first, so whichever order reaches the unit first keeps it, and every later
  // claimant is aborted. Example: two orders both name unit 7. The first sets currentGoal, and the
  // second finds it set and asks to abort.
  if (node->currentGoal) SetGoalStatus(order, kGoalAbortAsked);
  else node->currentGoal = order;
}
}  // namespace

// A null node is written as kNoThing, which StreamGetNode turns back into an empty, not-lost
// NodeRef.
void StreamPutNode(AiStream* s, const AiNode* node) { StreamPutInt(s, node ? node->thingId : kNoThing); }

NodeRef StreamGetNode(AiStream* s, int32_t scope) {
  const ThingId id = StreamGetInt(s);
  if (id == kNoThing) return {};
  AiNode* node = nullptr;
  // kScopeOwnTree searches only the own tree and kScopeForeignTree only the foreign one. Any other
  // scope value tries the own tree first and then the foreign tree. An id found in neither is
  // reported as lost.
  if (scope != kScopeForeignTree) node = FindNodeById(OwnRootNode(), id);
  if (!node && scope != kScopeOwnTree) node = FindNodeById(ForeignRootNode(), id);
  return {node, node == nullptr};
}

NodeRef StreamGetOwnNode(AiStream* s) { return StreamGetNode(s, kScopeOwnTree); }

void SaveGoalFields(AiGoal* goal, AiStream* s) {
  // The case list and the field order here must mirror LoadGoalFields exactly, because a mismatch
  // shifts every record that follows.
  switch (goal->GetType()) {
    case 2: PutRequestPart(s, static_cast<UnitRequest*>(goal)); break;
    case 3:
    case 4: PutOrderRequestPart(s, static_cast<OrderRequest*>(goal)); break;
    case 5:
    case 6: PutUnitPart(s, static_cast<UnitGoal*>(goal)); break;
    case 7: {
      auto* g = static_cast<CoastSearchGoal*>(goal);
      PutUnitPart(s, g);
      StreamPutInt(s, g->searchSide);
      break;
    }
    case 9: PutCell(s, static_cast<FoundColonyGoal*>(goal)->siteCell); break;
    case 10: {
      auto* g = static_cast<ExpeditionGoal*>(goal);
      PutCount(s, g);
      StreamPutShort(s, g->startTurn);
      PutCell(s, g->colonyCell);
      StreamPutNode(s, g->settler);
      break;
    }
    case 11: StreamPutNode(s, static_cast<SiteGoal*>(goal)->site); break;
    case 12: PutCount(s, static_cast<CountGoal*>(goal)); break;
    case 15: {
      auto* g = static_cast<StrategicPlanner*>(goal);
      PutCell(s, g->homeCell);
      // Each slot writes its cell followed by its state. The reader walks the same array, so the
      // slot count is implied and never stored.
      for (const SiteSlot& slot : g->slots) {
        PutCell(s, slot.cell);
        StreamPutShort(s, slot.state);
      }
      break;
    }
    case 16:
    case 23: {
      auto* g = static_cast<RaidGoal*>(goal);
      PutTargetPart(s, g);
      StreamPutInt(s, g->captureFlag);
      // InvasionGoal shares the RaidGoal part, and only type 23 appends its total strength after
      // the capture flag.
      if (goal->GetType() == 23) StreamPutInt(s, static_cast<InvasionGoal*>(goal)->totalStrength);
      break;
    }
    case 17: {
      auto* g = static_cast<AttackGoal*>(goal);
      PutUnitPart(s, g);
      StreamPutShort(s, g->attackTurn);
      StreamPutShort(s, g->attackKindFlag);
      break;
    }
    case 19: PutMuster(s, static_cast<MusterGoal*>(goal)); break;
    case 20: PutTargetPart(s, static_cast<TargetGoal*>(goal)); break;
    case 21: {
      auto* g = static_cast<ScoutVoyageGoal*>(goal);
      PutUnitPart(s, g);
      StreamPutShort(s, g->phase);
      break;
    }
    case 24: {
      auto* g = static_cast<SeaTransferGoal*>(goal);
      PutUnitPart(s, g);
      PutCell(s, g->pickupCell);
      PutCell(s, g->landingCell);
      break;
    }
    default: break;  // 8, 13, 14: the head only
  }
}

void LoadGoalFields(AiGoal* goal, AiStream* s) {
  switch (goal->GetType()) {
    case 2: GetRequestPart(s, static_cast<UnitRequest*>(goal)); break;
    case 3:
    case 4: GetOrderRequestPart(s, static_cast<OrderRequest*>(goal)); break;
    case 5:
    case 6: GetUnitPart(s, static_cast<UnitGoal*>(goal)); break;
    case 7: {
      auto* g = static_cast<CoastSearchGoal*>(goal);
      GetUnitPart(s, g);
      g->searchSide = StreamGetInt(s);
      break;
    }
    case 9: static_cast<FoundColonyGoal*>(goal)->siteCell = GetCell(s); break;
    case 10: {
      auto* g = static_cast<ExpeditionGoal*>(goal);
      GetCount(s, g);
      g->startTurn = StreamGetShort(s);
      g->colonyCell = GetCell(s);
      g->settler = StreamGetOwnNode(s).node;
      break;
    }
    case 11: {
      auto* g = static_cast<SiteGoal*>(goal);
      const NodeRef site = StreamGetOwnNode(s);
      g->site = site.node;
      if (site.lost) g->SiteLost();
      break;
    }
    case 12: GetCount(s, static_cast<CountGoal*>(goal)); break;
    case 15: {
      auto* g = static_cast<StrategicPlanner*>(goal);
      g->homeCell = GetCell(s);
      for (SiteSlot& slot : g->slots) {
        slot.cell = GetCell(s);
        slot.state = int16_t(StreamGetShort(s));
      }
      break;
    }
    case 16:
    case 23: {
      auto* g = static_cast<RaidGoal*>(goal);
      GetTargetPart(s, g);
      g->captureFlag = StreamGetInt(s);
      if (goal->GetType() == 23) static_cast<InvasionGoal*>(goal)->totalStrength = StreamGetInt(s);
      break;
    }
    case 17: {
      auto* g = static_cast<AttackGoal*>(goal);
      GetUnitPart(s, g);
      g->attackTurn = int16_t(StreamGetShort(s));
      g->attackKindFlag = int16_t(StreamGetShort(s));
      break;
    }
    case 19: GetMuster(s, static_cast<MusterGoal*>(goal)); break;
    case 20: GetTargetPart(s, static_cast<TargetGoal*>(goal)); break;
    case 21: {
      auto* g = static_cast<ScoutVoyageGoal*>(goal);
      GetUnitPart(s, g);
      g->phase = int16_t(StreamGetShort(s));
      break;
    }
    case 24: {
      auto* g = static_cast<SeaTransferGoal*>(goal);
      GetUnitPart(s, g);
      g->pickupCell = GetCell(s);
      g->landingCell = GetCell(s);
      break;
    }
    default: break;
  }
  // Unit claims run only after all of the goal's fields have been read, so the unit reference and
  // the action have already been checked.
  if (goal->GetType() == 5 || goal->GetType() == 19) ClaimLoadedUnit(static_cast<UnitOrder*>(goal));
}

int32_t SaveGoals(AiStream* s) {
  NodeList& roots = RootGoals();
  StreamPutShort(s, ListCount(roots.head) - 1);
  if (roots.head) SaveGoalTree(reinterpret_cast<AiGoal*>(roots.head->value), s);
  return 0;
}

void LoadGoals(AiStream* s) {
  // Roots are appended in the order read. Reading stops at the first tree that comes back null,
  // and the roots read before it are kept.
  const int32_t count = StreamGetShort(s);
  for (int32_t i = 0; i < count; ++i) {
    AiGoal* root = LoadGoalTree(s);
    if (!root) break;
    AppendRootGoal(root);
  }
  if (ListCount(RootGoals().head) == 1) AppendRootGoal(NewStandingRequestsRoot());
}

void SaveGoalTree(AiGoal* goal, AiStream* s) {
  if (StreamOverflowed(s)) return;
  // The offset is taken before the head is written, so a goal that does not fit can be erased back
  // to its own start.
  const uint32_t start = s->count;
  goal->Save(s);
  // The child count needs two bytes below the limit; a goal without them is cut away whole.
  if (!StreamHasRoom(s, 2)) {
    // A zeroed record begins with type byte 0, which CreateGoalOfType maps to null. The loader
    // then treats the cut goal as missing even though its parent's child count still includes it.
    StreamZeroFrom(s, start);
    return;
  }
  StreamPutShort(s, ListCount(goal->children));
  for (AiGoal* c = goal->FirstChild(); c; c = c->Next()) SaveGoalTree(c, s);
}

AiGoal* LoadGoalTree(AiStream* s, int32_t depth) {
  // Once the stream has overflowed, nothing more is read. At the depth limit, the goal reads as
  // null, which aborts its parent or previous sibling.
  if (StreamOverflowed(s) || depth >= kMaxGoalDepth) return nullptr;
  // The type byte is consumed here to choose the class. AiGoal::Load then reads the rest of the
  // head and the fields.
  AiGoal* goal = CreateGoalOfType(StreamGetByte(s));
  if (!goal) return nullptr;
  goal->Load(s);
  const int32_t children = StreamGetShort(s);
  AiGoal* last = nullptr;
  for (int32_t i = 0; i < children; ++i) {
    AiGoal* child = LoadGoalTree(s, depth + 1);
    if (!child) {
      // A child that cannot be read stops the remaining children from being read. The last child
      // attached is asked to abort, or the goal itself if no child was attached yet.
      SetGoalStatus(last ? last : goal, kGoalAbortAsked);
      break;
    }
    AttachChild(goal, child);
    last = child;
  }
  return goal;
}

// Types 0, 1, 18, 22 and anything above 24 have no class here and give null.
AiGoal* CreateGoalOfType(uint8_t type) {
  switch (type) {
    case 2: return new ClassRequest;
    case 3: return new OrderRequest;
    case 4: return new CommitRequest;
    case 5: return new UnitOrder;
    case 6: return new TravelGoal;
    case 7: return new CoastSearchGoal;
    case 8: return new LandingGoal;
    case 9: return new FoundColonyGoal;
    case 10: return new ExpeditionGoal;
    case 11: return new DaughterColonyGoal;
    case 12: return new ForeignColonyWatchGoal;
    case 13: return new ExploreFollowUpGoal;
    case 14: return new StandingRequests;
    case 15: return new StrategicPlanner;
    case 16: return new RaidGoal;
    case 17: return new AttackGoal;
    case 19: return new MusterGoal;
    case 20: return new EscortGoal;
    case 21: return new ScoutVoyageGoal;
    case 23: return new InvasionGoal;
    case 24: return new SeaTransferGoal;
    default: return nullptr;
  }
}
