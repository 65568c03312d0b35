#include "dialogs/message_builders.h"

#include <string>
#include <vector>

#include "dialogs/contract_messages.h"
#include "dialogs/diplomacy_messages.h"
#include "dialogs/event_messages.h"
#include "dialogs/message_lists.h"
#include "dialogs/message_window.h"
#include "rules/place_names.h"

namespace {
// The discovery messages compose their own entry; the view takes its body.
int32_t DiscoveryView(int32_t id, MessageView* view, int16_t width, const int32_t* /*ints*/,
                      int32_t /*intCount*/, const char* const* texts, int32_t textCount) {
  std::vector<std::string> list;
  for (int32_t n = 0; n < textCount; ++n) list.emplace_back(texts[n] ? texts[n] : "");
  DiscoveryMessageView entry{};
  FormatDiscoveryMessage(id, list, &entry);
  MsgAddTextItem(view, entry.body, width, 0);
  return 0;
}
}  // namespace

void RegisterMessageBuilders() {
  // Once per table: a table emptied at a game's end takes them again.
  if (FindMessageBuilder(3000) == FormatDiplomacyMessage) return;
  RegisterMessageBuilder(FormatDiplomacyMessage, 3000, 3022);
  RegisterMessageBuilder(FormatEventMessage, 5000, 5100, true);  // resolves its texts itself
  RegisterMessageBuilder(DiscoveryView, 5101, 5200);
  RegisterMessageBuilder(FormatContractMessage, 37000, 37100);
}
