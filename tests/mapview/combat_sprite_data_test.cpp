// The generated combat figures: every sequence the combat screen can ask for (the figures of
// every set, class, state, facing and variant, the side panels, the banners, the spectator and
// the walker) has frames whose sprites exist in the groups the combat screen loads.
#include <gtest/gtest.h>

#include "engine/sequences.h"
#include "engine/sprite.h"
#include "engine/sprite_groups.h"
#include "mapview/combat_actors.h"
#include "tests/mapview/combat_program.h"

namespace {

// Frames and sprites of a sequence; the number of problems found.
int32_t CheckSequence(int32_t sequence) {
  const int frames = SequenceFrameCount(sequence);
  if (frames <= 0) {
    ADD_FAILURE() << "sequence " << sequence << " has no frames";
    return 1;
  }
  int32_t problems = 0;
  for (int f = 0; f < frames; ++f) {
    int count = 0;
    const SequenceEntry* entries = nullptr;
    if (GetSequenceFrame(sequence, f, &count, &entries, nullptr, nullptr) != 0 || count <= 0) {
      ADD_FAILURE() << "sequence " << sequence << " frame " << f;
      ++problems;
      continue;
    }
    for (int e = 0; e < count; ++e) {
      int16_t w = 0, h = 0;
      GetSpriteInfo(entries[e].sprite, &w, &h, nullptr, nullptr);
      if (w <= 0 || h <= 0) {
        ADD_FAILURE() << "sequence " << sequence << " frame " << f << " sprite " << std::hex << entries[e].sprite;
        ++problems;
      }
    }
  }
  return problems;
}

TEST_F(CombatProgramTest, EverySequenceOfTheCombatScreenHasItsSprites) {
  Start(AssaultRecord(kControlLocal, kControlComputer, 0, 0));
  for (int32_t set = 0; set <= 5; ++set)
    for (int32_t k = 0; k < 5; ++k) LoadGr(10 + 5 * set + k, 0);
  for (int32_t group : {44, 90, 2}) LoadGr(group, 0);
  int32_t problems = 0;
  for (int32_t nation = 0; nation <= 4; ++nation) {
    LocalBattleRecord.a.nation = uint8_t(nation);
    for (int32_t cls = 0; cls < 3; ++cls)
      for (int32_t code = 0; code < 40; ++code)
        for (int32_t base : {0, 4})
          for (int32_t ally : {0, 1})
            for (uint32_t seed = 1; seed <= 4; ++seed) {
              SeedRandom(&gSecondRandom, seed);
              problems += CheckSequence(ActorSequence(0, cls, code, base, ally));
            }
    if (problems > 20) break;
  }
  for (int32_t set = 0; set <= 5; ++set)
    for (int32_t state = 0; state < 6; ++state) problems += CheckSequence(66 * set + 8 + state);
  for (int32_t colour = 0; colour <= 10; ++colour) problems += CheckSequence(580 + 3 * colour);
  for (int32_t sequence = 1; sequence <= 6; ++sequence) problems += CheckSequence(sequence);
  EXPECT_EQ(problems, 0);
  // The animations the actors count frames in are long enough for their sounds and splashes.
  EXPECT_GT(SequenceFrameCount(ActorSequence(0, kFoot, kActorAttack * 8, 0, 0)), 5);
  EXPECT_GT(SequenceFrameCount(ActorSequence(0, kFoot, kActorHit * 8, 0, 0)), 4);
  EXPECT_GT(SequenceFrameCount(ActorSequence(0, kFoot, kActorDeath * 8, 0, 0)), 2);
}

}  // namespace
