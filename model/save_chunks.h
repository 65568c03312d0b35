// The bodies of the game file's chunks that the model supplies. Each writer takes the file
// handle and returns the bytes it wrote; with the handle -1 it writes nothing and returns the
// count it would write. Each reader takes the handle positioned at the body and returns the
// bytes it read, or kRefuseChunk when the body holds what the model cannot take (a count out
// of range, an unknown class, a duplicate id, a broken reference); the game file is then
// refused.
//   "TOMS" things | "SCOR" seat economies | "PLTM" turn times
//   "TUST" the 700 advice flag bytes, raw
// The rules' tables have theirs in rules/table_chunks.h, the scenario record in
// flow/scenario_chunk.h.
#pragma once
#include <cstdint>

class Thing;

constexpr int32_t kRefuseChunk = -1;

int32_t WriteThingsChunk(int32_t handle);
int32_t ReadThingsChunk(int32_t handle);
int32_t WriteScoreChunk(int32_t handle);
int32_t ReadScoreChunk(int32_t handle);
int32_t WritePlayerTimeChunk(int32_t handle);
int32_t ReadPlayerTimeChunk(int32_t handle);
int32_t WriteTutorialChunk(int32_t handle);
int32_t ReadTutorialChunk(int32_t handle);

// The save code of a thing: its kind, except 5 for a ship, 7 for a village and 6 for a
// training building, by the object's class (whose body is what follows the code).
uint8_t SaveCodeOf(const Thing* thing);
// Checks the loaded things: every colony's store names a lot, every container exists and no
// container chain loops, every name is terminated. True when all hold.
bool CheckLoadedThings();
