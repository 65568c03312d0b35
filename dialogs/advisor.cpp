// Stand-in for the advisor window: keeps the last request and, as the advisor does when it
// shows a text, clears the forced-advice flag.
#include "dialogs/advisor.h"

#include "model/players.h"
#include "model/seat_checks.h"

namespace {
int32_t gLastTopic = -1;
int32_t gLastForced = 0;
int32_t gMarksSeen = 0;
}  // namespace

void ShowAdvice(int32_t topic) {
  gLastTopic = topic;
  gLastForced = gForcedAdvice;
  gForcedAdvice = 0;  // the advisor clears it once it has shown the text
  if (gMarksSeen) SetAdviceSeenLocal(topic, 1);
}

void SetAdviceMarksSeen(int32_t on) { gMarksSeen = on; }

int32_t LastAdviceTopic() { return gLastTopic; }
int32_t LastAdviceForced() { return gLastForced; }
