// What the colony and building orders share: lookups that answer null where a missing thing is
// a refusal rather than a broken model, the explanation texts built from language strings, and
// the search of the command queue for an order already queued for a thing.
#pragma once
#include <cstdint>

#include "engine/strings.h"
#include "model/thing.h"

class Colony;
class Building;
class CommodityLot;

// Results of the check phase of an issue function.
constexpr int32_t kIssueAllowed = 0;
constexpr int32_t kIssueRefused = 1;
constexpr int32_t kIssueMissing = 2;

// The colony (or village) registered under the id, or null.
Colony* ColonyById(ThingId id);
// The building registered under the id, or null.
Building* BuildingById(ThingId id);
// The colony that holds the building, or null.
Colony* ColonyOfBuilding(const Building* building);
// The colony's store when it is a registered lot, else null (also for a null colony).
CommodityLot* ColonyStore(const Colony* colony);

// The language text of a four-character string id held in a plain string.
const char* ColonyText(const char* id);
// Copies a text into an issue text buffer (kIssueTextSize bytes), cut to fit.
void CopyText(char* text, const char* source);
// Copies a name into a colony's name field, at most 29 characters and always terminated.
void CopyName(char (&field)[30], const char* source);
// Writes the text of the string id when text is not null; returns kIssueRefused.
int32_t RefuseWith(char* text, const char* id);

// Adds "amount commodity" to a cost list (kIssueTextSize bytes): 'CB04' for the first item,
// 'CB05' joining each later one to the list so far.
void AppendCostItem(char* list, int32_t amount, int32_t commodity);
// The list of the costs above 0 of a building type and level for an owner, each taken
// x numerator / denominator (truncated); an empty text when nothing is left.
void BuildingCostList(char* list, int32_t owner, int32_t type, int32_t level, int32_t numerator,
                      int32_t denominator);
// The jobs of the European row of a type and level, which count for every owner (0 without a
// row).
int32_t EuropeanJobs(int32_t type, int32_t level);
// The colony's free workers: its population plus this turn's population change (reckoned on a
// copy of the store's crops) less its jobs and the jobs its unfinished buildings will add.
int32_t FreeWorkers(Colony* colony);

// The first queued record of the kind whose 32-bit field at the offset holds the value, or
// null. The pointer is valid until the queue next changes.
uint8_t* FindQueuedRecord(uint8_t kind, int32_t offset, int32_t value);
