// The message view of the rules' event reports (ids 5000..5100): battles, raids, loot,
// promotions, fights between units and changes of native attitude. Each message becomes a
// spacer and a box holding a title and a body composed from the language strings, with the
// named variables filled from the message's integers and texts.
#pragma once
#include <cstdint>

#include "dialogs/message_lists.h"

class Button;

// 0 done; 1 when the message column refused an entry (entries added before stay). Reads only
// the parameters the message has: a missing integer counts as 0, a missing text as empty.
int32_t FormatEventMessage(int32_t id, MessageView* view, int16_t width, const int32_t* ints,
                           int32_t intCount, const char* const* texts, int32_t textCount);
// The native relation name of an attitude category (0 hostile, 1 neutral, 2 friendly).
const char* GetTribeRelationText(int32_t category);
// The go-to button of message 5043: centres the map on the thing and opens the combat odds
// against it. 0.
int32_t OnGoToButton(Button* button, int32_t thingId);
