// The message view of the diplomacy and espionage messages (ids 3000..3022): each message's
// text composed from its language string and parameters.
#pragma once
#include <cstdint>

#include "dialogs/message_lists.h"

// Composes the message and adds it to the view as one text item of the width; returns 0.
// Missing integers count as 0 and missing texts as empty.
int32_t FormatDiplomacyMessage(int32_t id, MessageView* view, int16_t width, const int32_t* ints,
                               int32_t intCount, const char* const* texts, int32_t textCount);
