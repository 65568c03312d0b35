// Random names for the places a seat discovers, drawn like the ship and unit names (see
// rules/random_names.h) from the families of the seat's nation. Only the nations 0..5 have
// families here; another nation gets an empty name and no draw is made.
#pragma once
#include <cstdint>

char* RandomHighAreaName(char* out, int32_t player);
char* RandomPeakName(char* out, int32_t player);
char* RandomWaterName(char* out, int32_t player);
char* RandomRiverName(char* out, int32_t player);
