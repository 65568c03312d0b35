// The game file's "SCEN" chunk: the scenario record in the save stream. The writer and reader
// work as those of model/save_chunks.h: the handle -1 counts, a record of a refused text
// length or out-of-range counts is refused with kRefuseChunk and leaves the record empty.
#pragma once
#include <cstdint>

struct ScenarioRecord;

int32_t WriteScenarioChunk(int32_t handle);
int32_t ReadScenarioChunk(int32_t handle);

int32_t SaveScenarioRecord(int32_t handle, const ScenarioRecord& record);
// *bad is set for a text of a refused length.
int32_t LoadScenarioRecord(int32_t handle, ScenarioRecord* record, bool* bad);
