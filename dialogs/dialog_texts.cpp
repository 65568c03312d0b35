#include "dialogs/dialog_texts.h"

#include "engine/buttons.h"
#include "model/players.h"
#include "model/thing.h"

const char* GoodName(int32_t good) {
  if (good < 0 || good >= kCommodityCount) good = kGold;
  return GetString(MakeStringId("CO00") + StringId(good));
}

const char* SeatName(int32_t seat) {
  const char* name = GetPlayerName(seat);
  return name ? name : "";
}

int32_t CloseButtonWindow(Button* button, int32_t) {
  // A null button, or one with no window, closes nothing and still returns 0.
  if (Window* w = button ? button->GetWindow() : nullptr) w->Close();
  return 0;
}
