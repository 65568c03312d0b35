// Random names for a seat's new colonies, discovered places, ships and class-0 units. Each
// picker draws names of the family that belongs to the seat's nation from the string tables
// through the main generator (GetRandomName), so every machine of a game draws the same name,
// and draws again (at most 20 times) while the drawn name is already in use. The model calls
// them while a turn is processed; the dialogs call them to prefill their name fields.
#pragma once
#include <cstdint>

// A proper name of a kind 1..43 (kind 0 draws one) from the string tables; null for any other
// kind. Two main-generator draws for kind 0, one otherwise.
const char* GetRandomName(int32_t kind);
constexpr int32_t kNameKinds = 43;

// The size of a picked name's buffer: at most 29 characters and the terminator.
constexpr int32_t kRandomNameSize = 30;

// True when the exact name (case minded) is that of a colony or village, of a class-0 unit or
// a ship, or of a map site.
bool IsNameTaken(const char* name);

// Each writes a name for the seat's nation into out (kRandomNameSize bytes) and returns out. A
// seat without a record, or whose nation has no family for the picker, gets an empty name and
// no draw is made.
char* RandomColonyName(char* out, int32_t player);
char* RandomPeakName(char* out, int32_t player);
char* RandomRiverName(char* out, int32_t player);
char* RandomHighAreaName(char* out, int32_t player);
char* RandomWaterName(char* out, int32_t player);
char* RandomShipName(char* out, int32_t player);
char* RandomUnitName(char* out, int32_t player);

// The picker behind them: kinds holds the name kind (of GetRandomName) of each nation 0..7,
// 0 where the nation has no family.
constexpr int32_t kFamilyNations = 8;
char* PickFamilyName(char* out, int32_t player, const int32_t (&kinds)[kFamilyNations]);
