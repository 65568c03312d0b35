// Small helpers the diplomacy, espionage, trade and contract dialogs share: a text by its
// four-character id, a translated template composed with its values, the names of goods and
// seats, and a button action that closes the button's window.
#pragma once
#include <cstdint>
#include <string>

#include "dialogs/text_ids.h"
#include "engine/compose.h"
#include "engine/strings.h"

class Button;

inline const char* DialogText(const char* id) { return GetString(TextId(id)); }
inline const char* DialogText(StringId id) { return GetString(id); }

template <class... A>
std::string ComposeDialogText(const char* templateId, A... args) {
  char buffer[256];
  xsprintf(buffer, DialogText(templateId), args...);
  return buffer;
}

// "CO00" .. "CO04"; a good outside 0..4 reads as gold.
const char* GoodName(int32_t good);
// The seat's name, "" for an unknown seat.
const char* SeatName(int32_t seat);
// Closes the window holding the button. Returns 0.
int32_t CloseButtonWindow(Button* button, int32_t user);
