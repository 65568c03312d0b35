// The pickers choose a name family by the owner's nation (kinds of GetRandomName) and test
// each draw against the names in use: the thing list (colonies and villages, then class-0
// units and ships) and the map sites.
#include "model/random_names.h"

#include <cstring>

#include "engine/random.h"
#include "model/model_text.h"
#include "model/players.h"
#include "model/site_table.h"
#include "model/thing.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"

namespace {
// id is the four-character string id of a family's first name; count is how many consecutive
// string ids from it one draw picks from.
struct NameFamily {
  char id[5];
  int32_t count;
};
// Indexed by kind minus 1, so kind 1 is the first entry and kind 43 the last.
constexpr NameFamily kNameFamilies[kNameKinds] = {
    {"DCNA", 26}, {"FCNA", 26}, {"ECNA", 26}, {"SCNA", 26}, {"PCNA", 26}, {"nCNA", 10},
    {"NTNA", 21}, {"NMNA", 15}, {"SMNA", 10}, {"EMNA", 19}, {"FMNA", 14}, {"HMNA", 10},
    {"PMNA", 10}, {"NRNA", 26}, {"SRNA", 12}, {"ERNA", 18}, {"FRNA", 17}, {"HRNA", 9},
    {"PRNA", 11}, {"NRaA", 13}, {"SRgA", 8},  {"ERgA", 9},  {"FRaA", 10}, {"HRaA", 4},
    {"PRgA", 9},  {"NReA", 12}, {"SReA", 17}, {"EReA", 12}, {"FReA", 13}, {"HReA", 13},
    {"PReA", 14}, {"NLNA", 17}, {"SLNA", 17}, {"ELNA", 11}, {"FLNA", 10}, {"HLNA", 5},
    {"PLNA", 5},  {"NSNA", 26}, {"SSNA", 12}, {"ESNA", 19}, {"FSNA", 12}, {"HSNA", 11},
    {"PSNA", 12}};

// After this many draws the last drawn name is kept even when it is taken.
constexpr int32_t kMaxDraws = 20;
constexpr int32_t kNoFamily = 0;

// Name kinds by nation 0..7 (Britain, Holland, France, Portugal, Spain, the natives, -, the
// seventh nation); 0: no family.
constexpr int32_t kColonyKinds[kFamilyNations] = {3, 1, 2, 5, 4, 6, 0, 7};
// Nation 6 has no family in any table, and nation 7 only for colonies and peaks. A nation-2 seat's
// river name uses kind 17, the entry at index 16.
constexpr int32_t kPeakKinds[kFamilyNations] = {10, 12, 11, 13, 9, 8, 0, 7};
constexpr int32_t kRiverKinds[kFamilyNations] = {16, 18, 17, 19, 15, 14, 0, 0};
constexpr int32_t kHighAreaKinds[kFamilyNations] = {22, 24, 23, 25, 21, 20, 0, 0};
constexpr int32_t kWaterKinds[kFamilyNations] = {28, 30, 29, 31, 27, 26, 0, 0};
constexpr int32_t kShipKinds[kFamilyNations] = {34, 36, 35, 37, 33, 32, 0, 0};
constexpr int32_t kUnitKinds[kFamilyNations] = {40, 42, 41, 43, 39, 38, 0, 0};

// The static_cast is reached only for things of unit kind; only the leader and ship classes count
// as named units.
bool IsNamedThing(Thing* t) {
  if (t->kind == kKindColony) return true;
  if (t->kind != kKindUnit) return false;
  const uint8_t unitClass = static_cast<Unit*>(t)->unitClass;
  return unitClass == kClassLeader || unitClass == kClassShip;
}
}  // namespace

const char* GetRandomName(int32_t kind) {
  if (kind < 0 || kind > kNameKinds) return nullptr;
  // Kind 0 turns one draw into a kind 1..43 by modulo, then continues with the normal pick.
  if (kind == 0) kind = int32_t(NextRandom(&gMainRandom) % kNameKinds) + 1;
  const NameFamily& family = kNameFamilies[kind - 1];
  // The draw shifted right by 8, modulo the family's count, gives the index: with a count of 10, a
  // draw of 4660 gives 18, so index 8.
  const int32_t index = int32_t((NextRandom(&gMainRandom) >> 8) % uint32_t(family.count));
  return ModelString(MakeStringId(family.id) + StringId(index));
}

char* PickFamilyName(char* out, int32_t player, const int32_t (&kinds)[kFamilyNations]) {
  // Cleared first, so every early return hands back an empty name.
  out[0] = 0;
  const int32_t nation = PlayerNation(player);
  const int32_t kind = nation >= 0 && nation < kFamilyNations ? kinds[nation] : kNoFamily;
  if (kind == kNoFamily) return out;
  const char* name = nullptr;
  // Draws again while nothing was drawn or the drawn name is taken, stopping at the bound.
  for (int32_t i = 0; i < kMaxDraws && (!name || IsNameTaken(name)); ++i) name = GetRandomName(kind);
  if (name) {
    // Copies at most 29 characters and always terminates the buffer.
    std::strncpy(out, name, kRandomNameSize - 1);
    out[kRandomNameSize - 1] = 0;
  }
  return out;
}

bool IsNameTaken(const char* name) {
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    // Empty thing-list entries are skipped.
    if (t && IsNamedThing(t) && std::strcmp(t->GetName(), name) == 0) return true;
  }
  const SiteTable& sites = GetSiteTable();
  // Bounded by both the table's count and its capacity; strncmp stops at the field width, so a
  // site name that fills its field without a terminator still compares.
  for (int32_t i = 0; i < sites.count && i < kMaxSites; ++i)
    if (std::strncmp(sites.sites[i].name, name, kSiteNameSize) == 0) return true;
  return false;
}

char* RandomShipName(char* out, int32_t player) { return PickFamilyName(out, player, kShipKinds); }
char* RandomUnitName(char* out, int32_t player) { return PickFamilyName(out, player, kUnitKinds); }

char* RandomColonyName(char* out, int32_t player) { return PickFamilyName(out, player, kColonyKinds); }
char* RandomPeakName(char* out, int32_t player) { return PickFamilyName(out, player, kPeakKinds); }
char* RandomRiverName(char* out, int32_t player) { return PickFamilyName(out, player, kRiverKinds); }
char* RandomHighAreaName(char* out, int32_t player) {
  return PickFamilyName(out, player, kHighAreaKinds);
}
char* RandomWaterName(char* out, int32_t player) { return PickFamilyName(out, player, kWaterKinds); }
