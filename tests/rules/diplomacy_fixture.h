// Seats, colonies and a fresh diplomacy model for the diplomacy tests, with the posted messages
// read back per seat.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "engine/random.h"
#include "model/game_settings.h"
#include "model/model_state.h"
#include "rules/diplomacy.h"
#include "tests/model/colony_fixture.h"
#include "tests/support/posted_messages.h"

class DiplomacyTest : public ColonyTest {
 protected:
  void SetUp() override {
    ColonyTest::SetUp();
    ClearPlayerEconomies();
    LiveSettings() = GameSettings{};
    LiveSettings().difficulty = 2;
    SetTurnCounter(1);
    SetTurnNumber(1);
    SeedRandom(&gMainRandom, 12345);
    DipNewGameQuiet();
    ClearPostedMessages();
  }

  // Resets every record without drawing (the nation values become equal).
  static void DipNewGameQuiet() {
    DipResetRelations();
    for (int32_t n = 0; n < kNationCount; ++n) DipNationValues()[n] = {50.0, 1.0};
  }

  // Both directions of a pair at a level.
  static void Meet(int32_t a, int32_t b, int32_t level) {
    DipRelation(a, b)->level = int8_t(level);
    DipRelation(b, a)->level = int8_t(level);
  }

  static std::vector<PostedMessage> PostsTo(int32_t seat, int32_t id) {
    std::vector<PostedMessage> out;
    for (const PostedMessage& m : PostedMessages())
      if (m.seat == seat && m.id == id) out.push_back(m);
    return out;
  }
  static int32_t CountPosts(int32_t id) {
    int32_t n = 0;
    for (const PostedMessage& m : PostedMessages()) n += m.id == id;
    return n;
  }

  static Treaty MakeTreaty(int32_t from, int32_t to, int32_t level, uint8_t state,
                           uint8_t answer) {
    Treaty t = DipTreatyInitFrom(from);
    t.to = uint8_t(to);
    t.level = int8_t(level);
    t.state = state;
    t.answer = answer;
    return t;
  }
  static void Propose(int32_t from, int32_t to, int32_t level, uint8_t state, uint8_t answer) {
    DipRelation(from, to)->treaty =
        std::make_unique<Treaty>(MakeTreaty(from, to, level, state, answer));
  }
};
