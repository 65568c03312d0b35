// The model's texts for the player, looked up by four-character string id (MakeStringId). One
// function stands between the model and the language string tables.
#pragma once
#include <cstdint>

#include "engine/strings.h"

// The text of a string id in the player's language; never null. The text is owned by the
// string layer and must not be changed.
const char* ModelString(StringId id);
