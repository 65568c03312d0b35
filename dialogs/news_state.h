// The news state shared by every machine: the turn's news items (the news list of
// model/message_lists.h), the seed of the newspaper,
// the headline category and the leaders of the four score categories. Turn processing updates
// it on every machine (drawing from the main generator), and the "MESS" chunk saves it, so the
// newspaper reads the same everywhere.
#pragma once
#include <cstdint>

#include "dialogs/message_lists.h"

constexpr int32_t kNewsSiteTypes = 31;
constexpr int32_t kNewsLeaderSlots = 5;  // only 0..3 are used
constexpr int32_t kNewsCategories = 4;
constexpr uint16_t kNewsResetSeed = 10013;

struct NewsLeader {
  int32_t seat;
  int32_t turns;  // current: the turn it leads from; previous: how many turns it led
};

struct NewsState {
  MessageList& news = *GetNewsList();
  uint16_t seed = kNewsResetSeed;
  int16_t headline = -1;
  int32_t lastSite[kNewsSiteTypes];
  NewsLeader previous[kNewsLeaderSlots];
  NewsLeader current[kNewsLeaderSlots];
};

NewsState& GetNewsState();

// Empty news list, headline -1, seed 10013, no last sites, no leaders.
void NewsStateReset(NewsState* state);
// Flag 1: notes the last named site of each type and empties the news list. Flag 0: a new
// seed from the main generator and the headline category.
void NewsSnapshot(NewsState* state, int32_t flag);
// Sets the category leaders from the seats' score terms; the category to headline, or -1.
int32_t UpdateCategoryLeaders(NewsState* state);
