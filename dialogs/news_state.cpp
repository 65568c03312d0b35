// The shared half of the newspaper: the news list and what turn processing derives from it on
// every machine (named sites per type, the seed of the paper, the category leaders).
#include "dialogs/news_state.h"

#include "engine/random.h"
#include "model/model_state.h"
#include "model/players.h"
#include "rules/map_sites.h"

namespace {
// Created and reset on the first call only, and never freed, so every caller shares one state.
NewsState& Instance() {
  static NewsState* state = [] {
    auto* s = new NewsState;
    NewsStateReset(s);
    return s;
  }();
  return *state;
}

// Score term c (0..3) of a seat.
int32_t CategoryValue(const PlayerEconomy& e, int32_t c) {
  // Categories 0 to 2 map one to one; 3 and any other value give the diplomacy term.
  switch (c) {
    case 0: return e.colonyTerm;
    case 1: return e.exploredLand;
    case 2: return e.combatTerm;
    default: return e.diplomacyTerm;
  }
}
}  // namespace

NewsState& GetNewsState() { return Instance(); }

void NewsStateReset(NewsState* state) {
  MessageListClear(&state->news);
  state->headline = -1;
  state->seed = kNewsResetSeed;
  // -1 marks a site type with no named site.
  for (int32_t& site : state->lastSite) site = -1;
  for (int32_t i = 0; i < kNewsLeaderSlots; ++i) {
    state->previous[i] = NewsLeader{-1, 0};
    state->current[i] = NewsLeader{-1, 0};
  }
}

void NewsSnapshot(NewsState* state, int32_t flag) {
  if (flag == 1) {
    const SiteTable& sites = GetSiteTable();
    for (const MessageRecord* r = state->news.head; r; r = MessageNext(r)) {
      if (r->id != kNewsSiteNamed || r->ints.empty()) continue;
      const int32_t site = r->ints[0];
      // Records whose site index or site type is out of range are skipped without stopping the
      // walk.
      if (site < 0 || site >= sites.count) continue;
      const int32_t type = sites.sites[site].type;
      if (type < 0 || type >= kNewsSiteTypes) continue;
      // Later records in the list overwrite earlier ones, so the last site named of each type
      // wins.
      state->lastSite[type] = site;
    }
    MessageListClear(&state->news);
    return;
  }
  // The seed is the low 16 bits of a draw, and the draw moves the main generator forward.
  state->seed = uint16_t(NextRandom(&gMainRandom) & 0xFFFF);
  state->headline = int16_t(UpdateCategoryLeaders(state));
}

int32_t UpdateCategoryLeaders(NewsState* state) {
  const int32_t seats = GetPlayerCount();
  const int32_t turn = GetTurnNumber();
  int32_t changed = -1;
  for (int32_t c = 0; c < kNewsCategories; ++c) {
    // Only a strictly greater value takes the lead, so on a tie the lowest seat keeps it.
    int32_t leader = -1, best = -1;
    for (int32_t seat = 0; seat < seats && seat < kPlayerSeats; ++seat) {
      const PlayerEconomy* e = GetPlayerEconomy(seat);
      if (!e) continue;
      const int32_t v = CategoryValue(*e, c);
      if (v > best) {
        best = v;
        leader = seat;
      }
    }
    // A best value of 0, or no seat with economy data, leaves the category's leader as it was.
    if (best == 0 || leader < 0) continue;
    NewsLeader& now = state->current[c];
    if (leader == now.seat) continue;
    // The old leader's spell is the current turn minus the turn it led from. For example, leading
    // from turn 10 and losing at turn 17 gives 7.
    state->previous[c] = NewsLeader{now.seat, turn - now.turns};
    now = NewsLeader{leader, turn};
    // When several categories change hands, the highest index is returned as the headline.
    changed = c;
  }
  if (changed >= 0) return changed;
  int32_t led = 0;
  for (int32_t c = 0; c < kNewsCategories; ++c)
    if (state->current[c].seat >= 0) ++led;
  if (led == 0) return -1;
  // With no change, a led category is picked at random. For example, with categories 0, 2 and 3
  // led and r = 1, category 0 takes r to 0, category 1 is skipped, and category 2 is returned.
  int32_t r = int32_t(RandomRange(&gMainRandom, uint32_t(led)));
  for (int32_t c = 0; c < kNewsCategories; ++c)
    if (state->current[c].seat >= 0 && r-- == 0) return c;
  return -1;
}
