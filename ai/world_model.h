// The computer player's model of the world: two trees of nodes, one over the playing seat's own
// colonies and units (the own tree) and one over the foreign colonies, villages and units it can
// see (the foreign tree). A node stands for one game object; its children are the objects
// inside it (units in a colony, passengers on a ship), newest first. Colony nodes and military
// nodes carry nine rings of friendly and hostile strength, by distance, and a score made from
// them.
//
// The trees are never saved: they are rebuilt from the thing list when a seat's state is
// loaded and refreshed after planning passes that changed something. Goals hold plain pointers
// to nodes, so goals are always destroyed before the trees are released.
//
// "The computer player" below is the strategic record's player (ai/strategic_record.h).
#pragma once
#include <cstdint>
#include <vector>

#include "model/map_regions.h"
#include "model/thing.h"

class AiGoal;
class Building;
class CommodityLot;
class Unit;

// Class tags: each names its parent class's tag (null for the base).
struct AiNodeTag {
  const AiNodeTag* parent;
};
extern const AiNodeTag kBaseNodeTag;
extern const AiNodeTag kRootNodeTag;
extern const AiNodeTag kUnitNodeTag;
extern const AiNodeTag kMilitaryNodeTag;
extern const AiNodeTag kColonyNodeTag;
extern const AiNodeTag kBuildingNodeTag;

constexpr int32_t kRingCount = 9;
// A RouteCostToCell answer for an unreachable cell.
constexpr int32_t kNoRouteCost = 1000001;

struct StrengthRing {
  int32_t friendly;
  int32_t hostile;
};

class AiNode {
 public:
  AiNode() = default;
  AiNode(const AiNode&) = delete;
  AiNode& operator=(const AiNode&) = delete;

  virtual const AiNodeTag* ClassTag() const { return &kBaseNodeTag; }
  // Destroys the chain of siblings that follows this node (each detached first), then the
  // first child with its siblings and children.
  virtual ~AiNode();
  // Whether the node, or something inside it, is a unit of the class.
  virtual bool HasUnitClass(int32_t unitClass);
  virtual int32_t Level();
  virtual int32_t Strength() { return 0; }
  virtual int32_t SecondaryValue() { return 0; }
  // Adds the strengths of the root's top-level military nodes to this node's rings: to the
  // friendly side when side is 1, else to the hostile side.
  virtual void AccumulateRings(AiNode* root, int32_t side);

  ThingId thingId = kNoThing;
  int32_t bonus = 0;
  Thing* thing = nullptr;
  AiNode* firstChild = nullptr;
  AiNode* parent = nullptr;
  AiNode* nextSibling = nullptr;
  StrengthRing rings[kRingCount] = {};
  int32_t score = 0;
};

class AiRootNode : public AiNode {
 public:
  const AiNodeTag* ClassTag() const override { return &kRootNodeTag; }
};

// A colony or a village.
class AiColonyNode : public AiNode {
 public:
  const AiNodeTag* ClassTag() const override { return &kColonyNodeTag; }
  // The city centre's level, 0 without one.
  int32_t Level() override;
  // A village: its full warrior count; a colony: its level + 5.
  int32_t Strength() override;
  // First its own strength with everything inside it in ring 0; hostile strength counts two
  // rings nearer than it stands.
  void AccumulateRings(AiNode* root, int32_t side) override;

  Building* cityCenter = nullptr;
  CommodityLot* store = nullptr;
};

// A unit or a ship.
class AiUnitNode : public AiNode {
 public:
  const AiNodeTag* ClassTag() const override { return &kUnitNodeTag; }
  bool HasUnitClass(int32_t unitClass) override;

  int32_t idleCount = 0;
  // How often the unit's exploration target was chosen anew; only construction resets it.
  int32_t retargetCount = 0;
  int16_t orderState = 0;
  // The cell whose route search this node last asked for a move to (NoCell: none yet): a move
  // there again in the same turn takes up the route found then instead of searching anew.
  PackedCell routedCell = NoCell;
  // The goal that owns the unit (a unit order), null when none.
  AiGoal* currentGoal = nullptr;
};

// Units of the classes 3 to 6 (the three military classes and ships).
class AiMilitaryNode : public AiUnitNode {
 public:
  const AiNodeTag* ClassTag() const override { return &kMilitaryNodeTag; }
  // bonus + 1 for classes 3, 4 and 5; bonus for a ship.
  int32_t Strength() override;
};

// One building of a colony being planned.
class AiBuildingNode : public AiNode {
 public:
  const AiNodeTag* ClassTag() const override { return &kBuildingNodeTag; }
};

bool IsKindOf(const AiNode* node, const AiNodeTag* tag);

// The own and foreign roots: constructed empty at program start, never destroyed, only emptied.
AiNode* OwnRootNode();
AiNode* ForeignRootNode();

// Tree operations.
// Sets up a node for a thing (id -1 when the thing is null), clears its bonus, links, rings
// and score and, with a parent, pushes it at the front of the parent's children.
AiNode* InitAiNode(AiNode* node, Thing* thing, ThingId id, AiNode* parent);
AiNode* NewRootNode();
AiUnitNode* NewUnitNode(Thing* thing, ThingId id, AiNode* parent);
AiMilitaryNode* NewMilitaryNode(Thing* thing, ThingId id, AiNode* parent);
AiColonyNode* NewColonyNode(Thing* thing, ThingId id, AiNode* parent);
AiBuildingNode* NewBuildingNode(Thing* thing, ThingId id, AiNode* parent);
void AddChildNode(AiNode* parent, AiNode* node);
// Removes the node from the parent's children; nothing when it is not one of them.
void UnlinkChildNode(AiNode* parent, AiNode* node);
// Depth first, the node itself first; null when absent.
AiNode* FindNodeById(AiNode* node, ThingId id);
AiNode* FindNodeByThing(AiNode* node, const Thing* thing);
bool SubtreeHasKind(const AiNode* node, const AiNodeTag* tag);
// The cell of the node's thing; NoCell for a node without one.
PackedCell NodeCell(const AiNode* node);
// Whether the node still stands for a thing of the game.
bool NodeAlive(const AiNode* node);
// The node as a unit node; null for any other node and for null.
AiUnitNode* AsUnitNode(AiNode* node);
int32_t TotalStrength(AiNode* node);
// Sum over the rings i of (11 - i) x (friendly - hostile).
int32_t RingScore(const AiNode* node);
void ClearRings(AiNode* node);
// The straight distance in whole cells, over 16-bit differences.
int32_t NodeDistance(const AiNode* a, const AiNode* b);
int32_t DistanceCells(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int32_t DistanceToCell(int32_t x, int32_t y, PackedCell cell);

using AiNodeFilter = int32_t (*)(AiNode* node, void* arg);
// Among the root's top-level children of the tag's class (any with a null tag) that pass the
// filter, the nearest to `from`; the first of equals; null when none lies within 1000000.
AiNode* NearestNode(const AiNode* from, AiNode* root, const AiNodeTag* tag, AiNodeFilter filter,
                    void* arg);
// A unit node of class 6; usable as a NearestNode filter.
int32_t IsShipNode(AiNode* node, void* arg = nullptr);
// The own ships (or carriers, unit class 0) standing on the map: the top-level ones and those
// moored at own colonies (MooringColony), in tree order.
std::vector<AiNode*> OwnShipsOnMap(int32_t unitClass = 6);
// Among them, the nearest to `from` that passes the filter (given a null argument); null when none.
AiNode* NearestShipOnMap(const AiNode* from, AiNodeFilter filter);
// 8 for the computer player's own things; for another seat its relation level; for a village
// by its attitude toward the computer player (below 100: 2, below 120: 4, else 8); -1 when the
// node has no thing or another owner.
int32_t RelationLevelOfNode(const AiNode* node);
// The cost of a route for the unit between two cells, or kNoRouteCost. The path request is
// keyed by an id no unit has, so the unit's own request and stored route are left alone.
int32_t RouteCostToCell(AiNode* unitNode, PackedCell from, PackedCell to);
// The first unit of the seat, in thing-list order, of class 0 whose id is not the given one.
Unit* FindOtherUnitOfClass0(int32_t seat, ThingId id);

// Unit operations (unit nodes of the own tree).
bool IsUnitNodeFree(const AiNode* node);
// Colonies stand on land and a ship enters a container only from its cells, so no ship sails
// into a colony (and a carrier, unit class 0, enters nothing): a ship or carrier that lies still
// on the cells around an own colony is moored there, and its node stands under the colony's, as
// a ship inside it would. The colony, or null.
AiNode* MooringColony(AiNode* node);
// Whether a ship built in the colony could leave it: the model sets a ship out of a colony
// only onto water right beside the colony's position.
bool ColonyLaunchesShips(const Thing* colony);
// Whether the unit is still carrying out its goal's action; the explore kinds give an idle unit
// with movement points left up to 16 frames before they say no.
bool IsUnitNodeMoving(AiNode* node);

// Unit action kinds.
enum UnitActionKind : int32_t {
  kActNone = 0,
  kActDestroy = 1,
  kActMoveToDefend = 2,
  kActAquire = 3,
  kActJoin = 4,
  kActContain = 5,
  kActRetreat = 6,
  kActMoveTo = 7,
  kActUnnamed8 = 8,
  kActExploreDiscover = 9,
  kActExploreSettle = 10,
  kActExploreAround = 11,
  kActUnnamed12 = 12,
  kActCommitted = 13,
  kActReturnHome = 14,
};
// The label of a kind, "??" outside 0..14.
const char* UnitActionName(int32_t kind);
// Starts the action on the node's unit; the result is kind != 0.
int32_t UnitAction(AiNode* node, int32_t kind, AiNode* target, PackedCell cell);
// Kinds 2, 4 and 14 without a target return the kind without acting; else clears the idle
// count and runs UnitAction.
int32_t IssueUnitAction(AiNode* node, int32_t kind, AiNode* target, PackedCell cell);
// Puts the node's unit on the map (at the cell when its column is not -1), moving its node to
// the own root; false when the move is refused, and then nothing changes.
bool MoveOutOfContainer(AiNode* node, PackedCell cell);
// The number of children that MoveOutOfContainer set down.
int32_t MoveChildrenOut(AiNode* node, PackedCell cell);
// Moves every child one level up, node and thing.
bool UnloadAll(AiNode* container);
// Puts the node's unit into the container; false when refused, and then nothing changes.
bool LoadIntoNode(AiNode* container, AiNode* node);
// A computer seat's unit met natives: its exploration target is chosen anew, at most five
// times for a node. 1 when the unit has a node in the own tree, else 0.
int32_t ResumeAiExplorer(Unit* unit);
// The same for a unit id (0 for an id that names no unit).
int32_t ResumeAiExplorerById(ThingId unitId);

// Builders.
// Builds the trees for the seat: refresh 0 starts from empty trees; refresh 1 keeps them and
// adds only foreign nodes.
void RebuildAiNodeTrees(int32_t seat, int32_t refresh);
// A node for the thing under the root, inside its container's node (created first when
// missing); null when a container id names no thing.
AiNode* AddThingNode(Thing* thing, ThingId id, AiNode* root);
// Moves every own node whose parent is not its thing's container under that container's node.
void ReparentAiNodes();
// Empties both trees.
void ReleaseAiNodeTrees();
// The rings and scores of the own top-level colonies and military nodes and of the foreign
// top-level military nodes; once per computer turn.
void UpdateStrengthRings();
