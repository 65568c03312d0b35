// Plain helpers over the thing registry, the string tables and the command queue. Texts are
// composed with xsprintf, which never writes past its buffer, so a long translation is cut
// rather than overflowing.
#include "model/colony_orders.h"

#include "engine/compose.h"
#include "model/building.h"
#include "engine/byte_order.h"
#include "model/colony.h"
#include "model/command_queue.h"
#include "model/commodity_lot.h"
#include "model/model_text.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit_commands.h"

namespace {
// Texts pass through "%s" so that a '%' inside a translation or a name is copied as it stands
// instead of being read as a conversion.
constexpr char kCopyFormat[] = "%s";
constexpr int32_t kStringIdLength = 4;

// Packs exactly four characters, the first into the highest byte, e.g. bytes 0x41 0x42 0x43 0x44
// give 0x41424344; the id must have four readable characters.
StringId StringIdOf(const char* id) {
  StringId value = 0;
  for (int32_t i = 0; i < kStringIdLength; ++i) value = value << 8 | uint8_t(id[i]);
  return value;
}
}  // namespace

Colony* ColonyById(ThingId id) {
  // kNoThing is never looked up, and the kind is checked before the cast, so a thing of another
  // kind gives null instead of a wrong type.
  Thing* t = id == kNoThing ? nullptr : FindThing(id);
  return t && t->kind == kKindColony ? dynamic_cast<Colony*>(t) : nullptr;
}

Building* BuildingById(ThingId id) {
  Thing* t = id == kNoThing ? nullptr : FindThing(id);
  return t && t->kind == kKindBuilding ? dynamic_cast<Building*>(t) : nullptr;
}

Colony* ColonyOfBuilding(const Building* building) {
  return building ? ColonyById(building->container) : nullptr;
}

CommodityLot* ColonyStore(const Colony* colony) {
  Thing* t = colony ? FindThing(colony->storeId) : nullptr;
  return t && t->kind == kKindLot ? dynamic_cast<CommodityLot*>(t) : nullptr;
}

const char* ColonyText(const char* id) { return ModelString(StringIdOf(id)); }

void CopyText(char* text, const char* source) {
  if (text) xsprintf(text, kIssueTextSize, kCopyFormat, source);
}

void CopyName(char (&field)[30], const char* source) {
  xsprintf(field, kCopyFormat, source ? source : "");
}

int32_t RefuseWith(char* text, const char* id) {
  CopyText(text, ColonyText(id));
  return kIssueRefused;
}

void AppendCostItem(char* list, int32_t amount, int32_t commodity) {
  const char* name = ModelString(MakeStringId("CO00") + StringId(commodity));
  char composed[kIssueTextSize];
  // The first item has no list to join; each later one formats the list so far into it.
  if (list[0] == '\0')
    xsprintf(composed, ColonyText("CB04"), amount, name);
  else
    xsprintf(composed, ColonyText("CB05"), list, amount, name);
  // The text is composed in a separate buffer because list is both an argument and the
  // destination.
  CopyText(list, composed);
}

void BuildingCostList(char* list, int32_t owner, int32_t type, int32_t level, int32_t numerator,
                      int32_t denominator) {
  list[0] = '\0';
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    // Multiplies before dividing and truncates, e.g. a cost of 5 taken x 1 / 2 gives 2; a result
    // of 0 drops the item.
    const int32_t amount = BuildingTypeCost(owner, type, level, c) * numerator / denominator;
    if (amount > 0) AppendCostItem(list, amount, c);
  }
}

int32_t EuropeanJobs(int32_t type, int32_t level) {
  const BuildingType* row = BuildingTypeRow(FindBuildingType(type, level));
  return row ? row->jobs : 0;
}

int32_t FreeWorkers(Colony* colony) {
  CommodityLot* store = ColonyStore(colony);
  int32_t crops = store ? store->amount[kCrops] : 0;
  // The crops are a local copy, so reckoning the change leaves the store untouched; a missing
  // store counts as no crops.
  const int32_t change = colony->ComputePopulationChange(&crops, nullptr);
  // E.g. population 6, change +1, jobs 4, jobs gain 2 gives 1 free worker.
  return colony->population + change - (colony->GetJobs() + colony->GetJobsGain());
}

uint8_t* FindQueuedRecord(uint8_t kind, int32_t offset, int32_t value) {
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  if (!buffer || !used || *used <= 0) return nullptr;
  // NextCommand answers null after the last record or at a damaged size, which ends the walk.
  for (uint8_t* r = buffer; r; r = NextCommand(r))
    if (CommandKindOf(r) == kind && GetLeS32(r + offset) == value) return r;
  return nullptr;
}
