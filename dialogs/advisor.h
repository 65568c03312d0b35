// The advisor: opens the advice window for a topic. Until the advisor's dialog exists it only
// records the topic asked for and the forced-advice flag as it found it.
#pragma once
#include <cstdint>

// Opens the advice of a topic (0 to 523); the right-click help of every window object.
void ShowAdvice(int32_t topic);

// The last topic asked for (-1 before the first call) and the forced-advice flag at that call.
int32_t LastAdviceTopic();
int32_t LastAdviceForced();

// Test switch (off by default): while on, a topic asked for is marked seen for the local seat,
// as the advisor does once it has shown the text.
void SetAdviceMarksSeen(int32_t on);
