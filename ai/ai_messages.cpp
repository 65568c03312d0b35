/*
 * Builds a remark's single text item. The body comes from a fixed id table, from the first text
 * parameter for the free-text id, or from the fallback body, and a head line naming the speaking
 * seat sits above it. Registration checks whether this builder already answers the first id, so
 * repeated calls add it only once.
 */
#include "ai/ai_messages.h"

#include <string>

#include "dialogs/message_window.h"
#include "engine/compose.h"
#include "model/model_text.h"
#include "model/players.h"
#include "rules/text_refs.h"

namespace {
struct BodyRow {
  int32_t id;
  char body[5];
};
constexpr BodyRow kBodies[] = {
    {39001, "Ai00"}, {39002, "Ai01"}, {39003, "Ai02"}, {39004, "Ai03"},
    {39005, "Ai04"}, {39006, "Ai05"}, {39007, "Ai06"}, {39008, "Ai07"},
    {39101, "Ai20"}, {39102, "Ai21"}, {39103, "Ai21"}, {39104, "Ai20"},
};
constexpr int32_t kHeadSize = 256;
constexpr int32_t kTextSize = 2048;
}  // namespace

// A linear scan of kBodies; any id without a row, in the range or not, gets the fallback body.
StringId AiMessageBody(int32_t id) {
  if (id == kAiMessageFreeText) return 0;
  for (const BodyRow& row : kBodies)
    if (row.id == id) return MakeStringId(row.body);
  return MakeStringId("Ai99");
}

int32_t FormatAiMessage(int32_t id, MessageView* view, int16_t width, const int32_t* ints,
                        int32_t intCount, const char* const* texts, int32_t textCount) {
  std::string body;
  // Only the free-text id gives 0 here; it then needs a non-null first text, or it too shows the
  // fallback body.
  if (const StringId bodyId = AiMessageBody(id)) {
    body = ModelString(bodyId);
  } else if (texts && textCount > 0 && texts[0]) {
    char resolved[kTextSize];
    ResolveText(texts[0], resolved, kTextSize);
    body = resolved;
  } else {
    body = ModelString(MakeStringId("Ai99"));
  }
  // Message lists come from saved files too: the speaker is checked before it is named.
  const char* speaker = nullptr;
  if (ints && intCount > 0 && ints[0] >= 0 && ints[0] < GetPlayerCount())
    speaker = GetPlayerName(ints[0]);
  char head[kHeadSize];
  SetNamedInt("msgID", id);
  xsprintf(head, ModelString(MakeStringId("Sn83")), speaker ? speaker : "");
  const std::string text = std::string(head) + " \n" + body;
  MsgAddTextItem(view, text.c_str(), width, 0);
  return 0;
}

void RegisterAiMessageBuilder() {
  // Once per table: a table emptied at a game's end takes it again.
  if (FindMessageBuilder(kAiMessageFirst) == FormatAiMessage) return;
  RegisterMessageBuilder(FormatAiMessage, kAiMessageFirst, kAiMessageLast);
}
