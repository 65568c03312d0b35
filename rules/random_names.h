// Random names for ships and class-0 units of a seat's nation. Each picker draws names of the
// nation's family from the string tables through the main generator (GetRandomName), so every
// machine of a game draws the same name, and draws again (at most 20 times) while the drawn
// name is already in use.
#pragma once
#include <cstdint>

// The size of a picked name's buffer: at most 29 characters and the terminator.
constexpr int32_t kRandomNameSize = 30;

// True when the exact name is that of a colony or village, of a class-0 unit or a ship, or of
// a map site.
bool IsNameTaken(const char* name);
// Writes a name for the seat's nation into out (kRandomNameSize bytes) and returns out. A seat
// without a record, or whose nation has no name family, gets an empty name and no draw is made.
char* RandomShipName(char* out, int32_t player);
char* RandomUnitName(char* out, int32_t player);
// The picker behind them: kinds holds the name kind of each nation 0..5.
constexpr int32_t kFamilyNations = 6;
char* PickFamilyName(char* out, int32_t player, const int32_t (&kinds)[kFamilyNations]);

// A name for a new colony of the seat; for now an empty suggestion that the player fills in.
char* RandomColonyName(char* out, int32_t player);
