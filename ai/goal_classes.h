// The computer player's goal classes with their type ids and stored fields. What is here: each
// class's fields with the values of its empty constructor (what a goal read back from a saved
// state starts from), the constructors of the unit goals, and the link between a unit order and
// its unit node: while an order exists it is its unit node's current goal.
//
// Types: 1 UnitRequest, 2 ClassRequest, 3 OrderRequest, 4 CommitRequest, 5 UnitOrder,
// 6 TravelGoal, 7 CoastSearchGoal, 8 LandingGoal, 9 FoundColonyGoal, 10 ExpeditionGoal,
// 11 DaughterColonyGoal, 12 ForeignColonyWatchGoal, 13 ExploreFollowUpGoal,
// 14 StandingRequests, 15 StrategicPlanner, 16 RaidGoal, 17 AttackGoal, 19 MusterGoal,
// 20 EscortGoal, 21 ScoutVoyageGoal, 23 InvasionGoal, 24 SeaTransferGoal.
#pragma once
#include <cstdint>

#include "ai/goal_tree.h"
#include "ai/world_model.h"

// Base with one counter.
class CountGoal : public AiGoal {
 public:
  CountGoal() = default;
  explicit CountGoal(int32_t role) : AiGoal(role) {}
  int32_t counter = 0;
};

// Base of the goals about one unit node.
class UnitGoal : public AiGoal {
 public:
  UnitGoal() = default;
  // The cell is the target's cell when there is a target.
  UnitGoal(int32_t role, AiNode* unit, int32_t action, AiNode* target);
  UnitGoal(int32_t role, AiNode* unit, int32_t action, PackedCell cell);

  AiNode* unit = nullptr;
  int32_t action = kActNone;
  AiNode* target = nullptr;
  PackedCell cell = 0;
};

// The unit of a goal about one unit; null for any other goal (a tree read back from a damaged
// state may hold a goal of another class in a role).
AiNode* UnitOfGoal(const AiGoal* goal);

// Base with one node reference.
class SiteGoal : public AiGoal {
 public:
  SiteGoal() = default;
  SiteGoal(int32_t role, AiNode* site) : AiGoal(role), site(site) {}
  // The site was not found again when the goal was read back: the goal ends.
  virtual void SiteLost();
  AiNode* site = nullptr;
};

// Base with an own home node and a foreign target node.
class TargetGoal : public AiGoal {
 public:
  TargetGoal() = default;
  TargetGoal(int32_t role, AiNode* target, AiNode* home)
      : AiGoal(role), home(home), target(target) {}
  AiNode* home = nullptr;
  AiNode* target = nullptr;
};

// Scopes of a request: where its units are looked for.
constexpr int16_t kScopeOnMap = 0;
constexpr int16_t kScopeAnywhere = 1;
constexpr int16_t kScopeSite = 3;
constexpr int32_t kRequestKind = 3;

// Base of the requests for units.
class UnitRequest : public AiGoal {
 public:
  UnitRequest() = default;
  // Starts Active.
  UnitRequest(int32_t role, int32_t kind, int32_t unitClass, int16_t scope, AiNode* site,
              int32_t minimumLevel);
  uint8_t GetType() const override { return 1; }
  virtual int32_t IsFixed() { return 0; }
  virtual int32_t FixedCount() { return 0; }
  virtual int32_t UnusedSlot() { return 1; }
  virtual int32_t RequestKind() { return kRequestKind; }
  // Offers a unit node; nonzero when the request took it.
  virtual int32_t OfferUnit(AiNode* /*unit*/) { return 0; }

  int32_t kind = kRequestKind;
  int32_t unitClass = 0;
  int32_t minimumLevel = 0;
  int16_t scope = kScopeAnywhere;
  AiNode* site = nullptr;
};

// Units of one class.
class ClassRequest : public UnitRequest {
 public:
  ClassRequest() = default;
  ClassRequest(int32_t role, int32_t unitClass, int32_t minimumLevel);
  uint8_t GetType() const override { return 2; }
  // Takes every unit offered without doing anything with it.
  int32_t OfferUnit(AiNode* /*unit*/) override { return 1; }
  // The children's requests, then this one into the request list; 1.
  int32_t CollectRequests() override;
};

// Orders each unit it takes.
class OrderRequest : public ClassRequest {
 public:
  OrderRequest() = default;
  OrderRequest(int32_t role, int32_t unitClass, int32_t action, AiNode* target,
               int32_t minimumLevel);
  uint8_t GetType() const override { return 3; }
  // As a class request, but only while Active; else 0.
  int32_t CollectRequests() override;
  // The children's; then OrderIssued without children becomes Achieved.
  int32_t Think(int32_t pass) override;
  // The last order that finished makes the request Achieved.
  void OnChildStatus(AiGoal* child, int32_t status) override;
  // Gives the unit an order with the request's action (and a target chosen by the action).
  int32_t OfferUnit(AiNode* unit) override;

  int32_t action = kActNone;
  int16_t reserved[2] = {};
  AiNode* target = nullptr;
};

class UnitOrder;

// A fixed request for one unit that is handed to the parent.
class CommitRequest : public OrderRequest {
 public:
  CommitRequest() { action = kActCommitted; }
  CommitRequest(int32_t role, int32_t unitClass, int16_t scope, AiNode* site,
                int32_t minimumLevel);
  uint8_t GetType() const override { return 4; }
  int32_t IsFixed() override { return 1; }
  int32_t FixedCount() override { return 1; }
  // Hands a Committed order of the unit to the parent and leaves the tree (Removed, role -1).
  int32_t OfferUnit(AiNode* unit) override;

  UnitOrder* handedOrder = nullptr;  // not stored
};

// One action of one unit. While it exists it is its unit node's current goal: its
// constructors take the link (from any earlier goal) and its destructor clears the link when
// it still points at it.
class UnitOrder : public UnitGoal {
 public:
  UnitOrder() = default;
  UnitOrder(int32_t role, AiNode* unit, int32_t action, AiNode* target);
  UnitOrder(int32_t role, AiNode* unit, int32_t action, PackedCell cell);
  ~UnitOrder() override;
  uint8_t GetType() const override { return 5; }
  // Starts the action once, then watches it from pass to pass.
  int32_t Think(int32_t pass) override;

 protected:
  // Makes this order the node's current goal.
  void ClaimUnit(AiNode* node);
  // Clears the node's current goal when it is this order.
  void ReleaseUnit(AiNode* node);
};

// Brings a unit to a cell or into a node: by land, or first with a sea transfer (role 1); the
// last leg is a unit order (role 2). Both constructors plan the journey at once.
class TravelGoal : public UnitGoal {
 public:
  TravelGoal() = default;
  TravelGoal(int32_t role, AiNode* unit, PackedCell cell);
  TravelGoal(int32_t role, AiNode* unit, AiNode* target, int32_t action);
  uint8_t GetType() const override { return 6; }
  void OnChildStatus(AiGoal* child, int32_t status) override;
  int32_t Think(int32_t pass) override;
};

// Search sides of a coast search: waypoints step toward larger or smaller columns and rows.
constexpr int32_t kSideForward = 2;
constexpr int32_t kSideBack = 3;

// Sails a carrier along the coast, waypoint by waypoint, until land large enough to settle
// lies near it; the cell is the current waypoint.
class CoastSearchGoal : public UnitGoal {
 public:
  CoastSearchGoal() = default;
  CoastSearchGoal(int32_t role, AiNode* carrier);
  uint8_t GetType() const override { return 7; }
  void OnChildStatus(AiGoal* child, int32_t status) override;
  int32_t searchSide = kSideBack;
};

// Takes a carrier (role 1), searches the coast with it (role 2) and sets its passengers ashore.
class LandingGoal : public AiGoal {
 public:
  LandingGoal() = default;
  explicit LandingGoal(int32_t role);
  uint8_t GetType() const override { return 8; }
  void OnChildStatus(AiGoal* child, int32_t status) override;
  int16_t landingCell[2] = {};  // column, row; not stored
};

// Takes one settler to a site and founds a colony there, by ship when one is at hand.
class FoundColonyGoal : public AiGoal {
 public:
  FoundColonyGoal() = default;
  // With a settler (or the ship carrying one) the journey starts at once; without, a settler
  // is requested.
  FoundColonyGoal(int32_t role, AiNode* settler, PackedCell siteCell);
  uint8_t GetType() const override { return 9; }
  void OnChildStatus(AiGoal* child, int32_t status) override;
  AiNode* colony = nullptr;  // not stored
  PackedCell siteCell = 0;
  AiNode* settler = nullptr;  // not stored
};

// After a landing: an explorer looks for land, a settler boards a ship, and once a good site is
// known a founding goal takes over. The counter is the state (0 working, 2 ready for a site).
class ExpeditionGoal : public CountGoal {
 public:
  ExpeditionGoal() = default;
  ExpeditionGoal(int32_t role, PackedCell colonyCell, int32_t settlerWanted);
  uint8_t GetType() const override { return 10; }
  void OnChildStatus(AiGoal* child, int32_t status) override;
  int32_t Think(int32_t pass) override;
  uint16_t startTurn = 0;
  PackedCell colonyCell = 0;
  AiNode* settler = nullptr;
  AiNode* result = nullptr;  // not stored
};

// A grown colony sends a troop with a settler to found a daughter colony; the site is the
// mother colony.
class DaughterColonyGoal : public SiteGoal {
 public:
  DaughterColonyGoal() = default;
  DaughterColonyGoal(int32_t role, AiNode* mother);
  uint8_t GetType() const override { return 11; }
  void OnChildStatus(AiGoal* child, int32_t status) override;
  // The mother colony was not found again: the goal goes on without it.
  void SiteLost() override;
};

class ForeignColonyWatchGoal : public CountGoal {
 public:
  uint8_t GetType() const override { return 12; }
  void OnChildStatus(AiGoal* child, int32_t status) override;
  int32_t Think(int32_t pass) override;
};

class ExploreFollowUpGoal : public AiGoal {
 public:
  uint8_t GetType() const override { return 13; }
  void OnChildStatus(AiGoal* child, int32_t status) override;
};

// Six requests that never finish: explorers explore, idle soldiers and settlers join ships.
class StandingRequests : public AiGoal {
 public:
  StandingRequests() = default;
  explicit StandingRequests(int32_t priority);
  uint8_t GetType() const override { return 14; }
  // A finished request is set Active again.
  void OnChildStatus(AiGoal* child, int32_t status) override;
  // Only units standing on the map outside colonies and ships.
  int32_t AcceptsUnit(UnitRequest* request, AiNode* unit) override;
};

constexpr int32_t kSiteSlots = 20;
struct SiteSlot {
  PackedCell cell = NoCell;
  int16_t state = 0;  // 0 free
};

// The seat's strategy: the first landing and colony, the known landing sites, daughter colonies,
// scout voyages, garrisons, counter-attacks, raids, invasions and naval attacks.
class StrategicPlanner : public AiGoal {
 public:
  // Empty: what a planner read back from a saved state starts from.
  StrategicPlanner();
  // Surveys the seat: plans the first landing, or plans from the map after turn 1.
  StrategicPlanner(int32_t role, int32_t priority);
  uint8_t GetType() const override { return 15; }
  void OnChildStatus(AiGoal* child, int32_t status) override;
  int32_t Think(int32_t pass) override;
  int32_t AcceptsUnit(UnitRequest* request, AiNode* unit) override;
  PackedCell ChooseSite(PackedCell cell) override;
  PackedCell homeCell = 0;
  SiteSlot slots[kSiteSlots];
};

// Musters a force and attacks a foreign colony or village with it.
class RaidGoal : public TargetGoal {
 public:
  RaidGoal() = default;
  RaidGoal(int32_t role, int32_t strength, AiNode* target, AiNode* home, int32_t captureFlag,
           int32_t minimumShipLevel);
  // A ship alone: it picks a target or goes home at once.
  RaidGoal(int32_t role, AiNode* ship);
  uint8_t GetType() const override { return 16; }
  void OnChildStatus(AiGoal* child, int32_t status) override;
  int32_t Think(int32_t pass) override;
  int32_t captureFlag = 0;
};

// Brings a unit, or a ship with its troop, next to a target and issues the attack.
class AttackGoal : public TravelGoal {
 public:
  AttackGoal() { action = kActMoveTo; }
  AttackGoal(int32_t role, AiNode* unit, AiNode* target, int32_t captureFlag,
             int32_t maximumRange);
  uint8_t GetType() const override { return 17; }
  void OnChildStatus(AiGoal* child, int32_t status) override;
  int32_t Think(int32_t pass) override;
  int16_t attackTurn = 0;
  int16_t maximumRange = 0;  // not stored
  int16_t attackKindFlag = 0;
};

constexpr int32_t kMusterPassengers = 24;
// The troop classes of a muster's four sizes, in their order.
constexpr int32_t kMusterClasses[4] = {3, 5, 4, 2};

// Gathers a troop into a ship. Its ship (the order's unit) and its passengers have the muster
// as their current goal; its destructor clears the passengers' links that still point at it.
class MusterGoal : public UnitOrder {
 public:
  MusterGoal() { action = kActCommitted; }
  // Sizes are for classes 3, 5, 4 and 2; asks for a ship of at least the level.
  MusterGoal(int32_t role, const int16_t sizes[4], AiNode* site, int32_t minimumShipLevel);
  // Starts at once with the given ship.
  MusterGoal(int32_t role, const int16_t sizes[4], AiNode* site, AiNode* ship);
  ~MusterGoal() override;
  uint8_t GetType() const override { return 19; }
  void OnChildStatus(AiGoal* child, int32_t status) override;
  int32_t AcceptsUnit(UnitRequest* request, AiNode* unit) override;
  // The passengers in use (packed at the front).
  int32_t PassengerCount() const;

  AiNode* site = nullptr;
  int16_t troopSizes[4] = {};
  AiNode* passengers[kMusterPassengers] = {};
};

class EscortGoal : public TargetGoal {
 public:
  uint8_t GetType() const override { return 20; }
  void OnChildStatus(AiGoal* child, int32_t status) override;
};

// A carrier takes a scout from the first colony along coasts not yet seen.
class ScoutVoyageGoal : public UnitGoal {
 public:
  ScoutVoyageGoal() = default;
  uint8_t GetType() const override { return 21; }
  void OnChildStatus(AiGoal* child, int32_t status) override;
  int32_t Think(int32_t pass) override;
  int16_t phase = 0;  // 0 gathering, 1 along land, 2 away from land
};

// Several troops against one target at once: no ship sails before every muster is Held.
class InvasionGoal : public RaidGoal {
 public:
  InvasionGoal() = default;
  InvasionGoal(int32_t role, int32_t totalStrength, AiNode* target, AiNode* home,
               int32_t captureFlag);
  uint8_t GetType() const override { return 23; }
  void OnChildStatus(AiGoal* child, int32_t status) override;
  int32_t totalStrength = 0;
};

// Carries a unit over water: children by role are 2 the walk to the shore, 3 the carrier's
// sail to the pickup cell, 4 the boarding, 5 or 6 the sail to the landing cell, 7 the sail back,
// -1 a held Committed order of a unit inside something.
class SeaTransferGoal : public UnitGoal {
 public:
  SeaTransferGoal() = default;
  SeaTransferGoal(int32_t role, AiNode* unit, PackedCell destination)
      : UnitGoal(role, unit, kActNone, destination) {}
  uint8_t GetType() const override { return 24; }
  void OnChildStatus(AiGoal* child, int32_t status) override;
  PackedCell pickupCell = 0;
  PackedCell landingCell = 0;
};
