/*
 * Gives the current game's id as the model's save serial, and all-zero records.
 */
#include "flow/game_info_placeholder.h"

#include <cstring>

#include "model/model_state.h"

uint32_t CurrentGameId() { return GetSaveSerial(); }
void BuildGameInfo(uint8_t out[kGameInfoSize]) { std::memset(out, 0, size_t(kGameInfoSize)); }
