// The ambient sound director against the recording sound double: the census's decision and
// cycle, the loops' volumes by zoom, animal calls, the colony loop, the victory loop, the end
// of the game, cross-fades and building sounds. And every sample it names opens in the mode it
// is played in, from the generated sound library.
#include <gtest/gtest.h>

#include <string>

#include "engine/datalib.h"
#include "engine/random.h"
#include "mapview/ambience.h"
#include "tests/mapview/map_screen_fixture.h"
#include "tests/media/sound_fixture.h"
#include "tests/support/sound_double.h"

namespace {
// A tag holds its class above the low eight bits and the index in them, so index 3 gives
// (kAmbienceTagClass << 8) + 3, and CurrentAmbience gets the index back with tag & 0xff.
constexpr int32_t AmbienceTag(int32_t index) { return (kAmbienceTagClass << 8) + index; }

// Counts the double's channels whose tag, shifted down by eight, equals the class, whatever their
// volume or fade.
int CountTagClass(const RecordingSound& sound, int32_t tagClass) {
  int n = 0;
  for (int32_t tag : sound.Tags())
    if ((tag >> 8) == tagClass) ++n;
  return n;
}

class AmbienceTest : public MapScreenTest {
 protected:
  // Sound option 4 and zoom 8 let both loops and animal calls play; the calls made while entering
  // the screen are cleared so each test sees only its own.
  void SetUp() override {
    MapScreenTest::SetUp();
    SetOption(kOptSound, 4);
    Enter();
    MapSetZoom(8);
    MapScrollToCell(100, 100);
    sound_.calls.clear();
  }
  // Counters as given, then the step that reaches the last row and decides (nothing is seen,
  // so the last rows add nothing).
  static void DecideWith(const AmbienceCounters& given) {
    AmbienceCounters& c = MapAmbienceCounters();
    // The victory start time is kept across the assignment because the given counters would
    // otherwise reset it, and the victory loop test needs the start that MapAmbienceLoop recorded
    // to survive.
    const uint32_t victory = c.victoryStart;
    c = given;
    c.victoryStart = victory;
    // Starting the census one step before the end makes this single step examine the last rows and
    // decide from the given counters.
    c.censusRow = kMapSide - kCensusRowsPerStep;
    MapAmbienceCensus(0);
  }
  // Only the six terrain counters are filled; built and every other counter stay zero.
  static AmbienceCounters Terrain(int32_t c0, int32_t c1, int32_t c2, int32_t c3, int32_t c4, int32_t c5) {
    AmbienceCounters c{};
    const int32_t t[6] = {c0, c1, c2, c3, c4, c5};
    for (int i = 0; i < 6; ++i) c.terrain[i] = t[i];
    return c;
  }
  // The ambience tag playing (not fading out); -1 when none.
  int32_t CurrentAmbience() const {
    for (int32_t tag : sound_.Tags()) {
      const SoundChannel* c = sound_.Find(tag);
      // A fade target of zero marks a loop that is fading out, so only the loop still rising or
      // held counts as playing.
      if ((tag >> 8) == kAmbienceTagClass && c->fadeTarget > 0) return tag & 0xff;
    }
    return -1;
  }
  int CountClass(int32_t tagClass) const { return CountTagClass(sound_, tagClass); }
  RecordingSound sound_;
};

TEST_F(AmbienceTest, TheDecisionTableChoosesTheLoop) {
  struct Case {
    AmbienceCounters counters;
    int32_t ambience;
    const char* sample;
  };
  // Each case lists the six terrain counters, the loop index chosen and its sample: the largest
  // counter wins, equal counters go to the first of them, and a tie that includes counter 4 goes
  // to 4.
  const Case cases[] = {
      {Terrain(0, 0, 0, 0, 0, 0), 4, "windmt"},    // nothing in view: counter 4 ties at 0
      {Terrain(9, 0, 0, 0, 9, 0), 4, "windmt"},    // a tie with counter 4 goes to 4
      {Terrain(9, 0, 0, 0, 0, 0), 1, "windgust"},  // open sea
      {Terrain(9, 3, 0, 0, 0, 0), 2, "windws"},    // sea with some land
      {Terrain(2, 9, 0, 0, 0, 0), 3, "country"},
      {Terrain(2, 9, 9, 0, 0, 0), 3, "country"},   // the first of equal counters
      {Terrain(0, 0, 5, 0, 0, 0), 3, "country"},
      {Terrain(0, 1, 0, 7, 0, 0), 4, "windmt"},
      {Terrain(0, 1, 0, 0, 0, 4), 5, "windj"},
  };
  for (const Case& c : cases) {
    // This case's checks read a fresh local double, so each case sees only the channels its own
    // decision opened.
    RecordingSound sound;
    DecideWith(c.counters);
    const SoundChannel* loop = sound.Find(AmbienceTag(c.ambience));
    ASSERT_NE(loop, nullptr) << c.sample;
    EXPECT_EQ(sound.NameOf(loop), c.sample);
    EXPECT_EQ(loop->mode, kSndModeStereo);
    EXPECT_EQ(loop->loops, -1);
    // Ambience loops aim at 0x3fff, half of the 0x7fff full volume that the marching and victory
    // loops use.
    EXPECT_EQ(loop->fadeTarget, 0x3fff);
    EXPECT_EQ(CountTagClass(sound, kAmbienceTagClass), 1) << c.sample;
  }
}

// One cycle runs as follows: a start step, 42 steps that only count, a 43rd that reaches the last
// row and decides, and a 44th that clears the counters and restarts at row 0.
TEST_F(AmbienceTest, ACensusCycleTakesFortyFourFrames) {
  SeeAll(0);  // lowland everywhere: country sounds
  MapAmbienceCensus(1);
  const auto decisions = [this] {
    size_t n = 0;
    for (const SoundCallRecord& r : sound_.CallsOf("fade"))
      if (r.tag == AmbienceTag(3)) ++n;
    return n;
  };
  // With lowland everywhere the decision is loop 3, so fades on that tag count the decisions.
  for (int frame = 1; frame <= 42; ++frame) MapAmbienceCensus(0);
  EXPECT_EQ(decisions(), 0u);
  MapAmbienceCensus(0);
  EXPECT_EQ(decisions(), 1u) << "the 43rd step examines the last row and decides";
  EXPECT_GT(MapAmbienceCounters().terrain[1], 0);
  MapAmbienceCensus(0);
  EXPECT_EQ(MapAmbienceCounters().censusRow, 0) << "the 44th restarts";
  EXPECT_EQ(MapAmbienceCounters().terrain[1], 0);
  for (int frame = 1; frame <= 43; ++frame) MapAmbienceCensus(0);
  EXPECT_EQ(decisions(), 2u);
}

TEST_F(AmbienceTest, ScrollingFromSeaToHighlandChangesTheLoops) {
  // Open sea, and a highland with a river and a built-up colony around (175, 175).
  for (int32_t y = 0; y < kMapSide; ++y)
    for (int32_t x = 0; x < kMapSide; ++x) {
      // Outside the 50 by 50 square every cell gets terrain 1; inside it, column 178 gets 3 and
      // every other cell gets 6.
      const bool highland = x >= 150 && x < 200 && y >= 150 && y < 200;
      SetCellTerrain(!highland ? 1 : x == 178 ? 3 : 6, x, y);
    }
  // The built block is 8 by 14 cells, 112 in all, well over the more than ten built samples that
  // the city loop needs.
  for (int32_t y = 168; y < 182; ++y)
    for (int32_t x = 168; x < 176; ++x) SetCellBuilt(x, y);
  SeeAll(0);
  MapSetZoom(5);
  // One full cycle: the start step plus 43 steps, the last of which decides.
  const auto cycle = [] {
    MapAmbienceCensus(1);
    for (int i = 0; i < 43; ++i) MapAmbienceCensus(0);
  };
  MapScrollToCell(60, 60);
  cycle();
  EXPECT_EQ(CurrentAmbience(), 1);
  EXPECT_EQ(sound_.NameOf(sound_.Find(AmbienceTag(1))), "windgust");
  EXPECT_EQ(sound_.Find(kRiverLoop), nullptr);
  EXPECT_EQ(sound_.Find(kCityLoop), nullptr);
  MapScrollToCell(175, 175);
  cycle();
  EXPECT_EQ(CurrentAmbience(), 4);
  EXPECT_EQ(sound_.NameOf(sound_.Find(AmbienceTag(4))), "windmt");
  EXPECT_EQ(sound_.Find(AmbienceTag(1))->fadeTarget, 0) << "the sea wind fades out";
  ASSERT_NE(sound_.Find(kRiverLoop), nullptr);
  EXPECT_EQ(sound_.NameOf(sound_.Find(kRiverLoop)), "rivermed");
  ASSERT_NE(sound_.Find(kCityLoop), nullptr);
  EXPECT_EQ(sound_.NameOf(sound_.Find(kCityLoop)), "city");
  // At zoom 5 the city loop aims at five eighths of full volume, the same scaling by zoom as the
  // river loop below.
  EXPECT_EQ(sound_.Find(kCityLoop)->fadeTarget, 5 * 0x7fff / 8);
}

TEST_F(AmbienceTest, OnlyCellsSeenAndOnTheScreenAreSampled) {
  MapScrollToCell(100, 100);
  // Only cells set as seen are counted here, since SeeAll is not called; of these three, only the
  // cell at 100, 100 is both on the sampling lattice and on the screen.
  SetCellSeen(0, 100, 100);  // on the lattice and under the screen centre
  SetCellSeen(0, 101, 100);  // off the lattice
  SetCellSeen(0, 20, 20);    // on the lattice, far off the screen
  EXPECT_TRUE(IsCellOnScreen(100, 100));
  EXPECT_FALSE(IsCellOnScreen(20, 20));
  EXPECT_FALSE(IsCellOnScreen(102, 102)) << "unseen";
  MapAmbienceCensus(1);
  // Forty-two steps stop short of the decision, so the counters still hold this cycle's samples:
  // one lowland cell.
  for (int i = 0; i < 42; ++i) MapAmbienceCensus(0);
  EXPECT_EQ(MapAmbienceCounters().terrain[1], 1);
}

TEST_F(AmbienceTest, NamedLoopsAndAnimalsFollowTheZoom) {
  struct Case {
    int zoom;
    int32_t loopVolume;
    bool animal;
  };
  // (Without the high-detail sprite set the zoom stops at 7.)
  for (const Case& c : {Case{4, 4 * 0x7fff / 8, false}, Case{5, 5 * 0x7fff / 8, false},
                        Case{6, 6 * 0x7fff / 8, true}, Case{7, 7 * 0x7fff / 8, true}}) {
    RecordingSound sound;
    MapSetZoom(c.zoom);
    ASSERT_EQ(MapZoomLevel(), c.zoom);
    MapAmbienceLoop(kRiverLoop, 1);
    const SoundChannel* river = sound.Find(kRiverLoop);
    ASSERT_NE(river, nullptr);
    EXPECT_EQ(sound.NameOf(river), "rivermed");
    EXPECT_EQ(river->fadeTarget, c.loopVolume) << c.zoom;
    PlayAnimalCall(0x1404);
    const SoundChannel* hawk = sound.Find(0x1404);
    EXPECT_EQ(hawk != nullptr, c.animal) << c.zoom;
    if (hawk) {
      EXPECT_EQ(sound.NameOf(hawk), "hawk1");
      EXPECT_EQ(hawk->volume, c.loopVolume);
      EXPECT_EQ(hawk->loops, 0) << "played once";
    }
  }
}

TEST_F(AmbienceTest, MarchingIsMonoAtFullVolumeAndLoopsFadeOut) {
  MapSetZoom(4);
  MapAmbienceLoop(kMarchingLoop, 1);
  const SoundChannel* marching = sound_.Find(kMarchingLoop);
  ASSERT_NE(marching, nullptr);
  // Marching plays mono at full volume even at zoom 4, where a named loop would get half.
  EXPECT_EQ(marching->mode, kSndModeMono);
  EXPECT_EQ(marching->fadeTarget, 0x7fff);
  MapAmbienceLoop(kMarchingLoop, 0);
  EXPECT_EQ(marching->fadeTarget, 0);
  EXPECT_EQ(sound_.CallsOf("fade").back().ms, 1000);
  MapAmbienceLoop(0x1305, 1);
  // Tag 0x1305 is not one of the four named loops, so the marching channel stays the only one.
  EXPECT_EQ(sound_.Count(), 1) << "a tag outside the four is ignored";
}

TEST_F(AmbienceTest, AnimalCallsNeedZoomSix) {
  // Over many draws of the second generator, woodland (counter 2) calls animals at zoom 8 and
  // never at zoom 5.
  for (int zoom : {5, 8}) {
    RecordingSound sound;
    MapSetZoom(zoom);
    // A fixed seed makes the 200 draws repeat from run to run, so zoom 8 surely produces some
    // animal calls and zoom 5 is checked over the same draws.
    SeedRandom(&gSecondRandom, 31);
    int calls = 0;
    for (int i = 0; i < 200; ++i) {
      DecideWith(Terrain(0, 1, 9, 0, 0, 0));
      calls += CountTagClass(sound, kAnimalTagClass);
      // Finishing the fades after each decision lets the finished channels go before the next
      // decision.
      sound.FinishFades();
    }
    if (zoom < 6) {
      EXPECT_EQ(calls, 0);
    } else {
      EXPECT_GT(calls, 0);
    }
  }
}

TEST_F(AmbienceTest, TheCityLoopNeedsMoreThanTenBuiltSamples) {
  struct Case {
    int32_t built;
    bool buildingSound;
    int soundOption;
    bool city;
  };
  const Case cases[] = {
      {10, false, 4, false}, {11, false, 4, true}, {40, true, 4, false}, {40, false, 3, false}};
  for (const Case& c : cases) {
    RecordingSound sound;
    SetOption(kOptSound, c.soundOption);
    if (c.buildingSound) PlayBuildingSound(3, 0);
    AmbienceCounters counters = Terrain(0, 9, 0, 0, 0, 0);
    counters.built = c.built;
    DecideWith(counters);
    const SoundChannel* city = sound.Find(kCityLoop);
    EXPECT_EQ(city != nullptr, c.city) << c.built << " " << c.buildingSound;
    if (c.soundOption == 3) {
      for (const SoundCallRecord& r : sound.calls) EXPECT_NE(r.tag, kCityLoop) << "left alone";
    }
  }
}

TEST_F(AmbienceTest, WithSoundAtThreeACityCentreIsSilentButOtherBuildingsPlay) {
  SetOption(kOptSound, 3);
  // With sound option 3, building type 0 opens nothing, while type 9 with native set opens tag
  // 0x1600 + 9.
  PlayBuildingSound(0, 0);
  EXPECT_EQ(sound_.Count(), 0);
  PlayBuildingSound(9, 1);
  ASSERT_NE(sound_.Find(0x1609), nullptr);
  EXPECT_EQ(sound_.NameOf(sound_.Find(0x1609)), "ind_tav2");
}

TEST_F(AmbienceTest, BuildingSoundsLoopUntilStopped) {
  PlayBuildingSound(0, 0);
  PlayBuildingSound(10, 1);
  PlayBuildingSound(-1, 0);
  // Type -1 and type 12 lie outside 0 to 11 and open nothing, so only types 0 and 10 play.
  PlayBuildingSound(12, 0);  // out of range, from a saved game
  ASSERT_EQ(sound_.Count(), 2);
  const SoundChannel* city = sound_.Find(0x1600);
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(sound_.NameOf(city), "city");
  EXPECT_EQ(sound_.NameOf(sound_.Find(0x160a)), "ind_chur");
  EXPECT_EQ(city->loops, -1);
  EXPECT_EQ(city->fadeTarget, 0x7fff);
  EXPECT_TRUE(IsBuildingSoundPlaying());
  StopBuildingSounds();
  EXPECT_FALSE(IsBuildingSoundPlaying()) << "fading out";
  // Stopping fades every building channel to zero over 1000 ms, and the channels go only once
  // those fades finish.
  for (const SoundCallRecord& r : sound_.CallsOf("fade"))
    if (r.value == 0) {
      EXPECT_EQ(r.ms, 1000);
    }
  sound_.FinishFades();
  EXPECT_EQ(sound_.Count(), 0);
}

TEST_F(AmbienceTest, TheVictoryLoopFadesOnTheFirstCensusMoreThanThreeSecondsOn) {
  MapSetZoom(2);
  MapAmbienceLoop(kVictoryLoop, 1);
  const SoundChannel* victory = sound_.Find(kVictoryLoop);
  ASSERT_NE(victory, nullptr);
  EXPECT_EQ(victory->fadeTarget, 0x7fff) << "full volume whatever the zoom";
  // At exactly 3000 ms the loop holds; at 4500 ms, more than three seconds on, the census fades it
  // over 2000 ms and clears the start time to 0.
  AdvanceClockMs(3000);
  DecideWith(Terrain(0, 9, 0, 0, 0, 0));
  EXPECT_EQ(victory->fadeTarget, 0x7fff);
  AdvanceClockMs(1500);
  DecideWith(Terrain(0, 9, 0, 0, 0, 0));
  EXPECT_EQ(victory->fadeTarget, 0);
  EXPECT_EQ(sound_.CallsOf("fade").back().ms, 2000);
  EXPECT_EQ(MapAmbienceCounters().victoryStart, 0u);
}

TEST_F(AmbienceTest, AfterTheGameEndsTheAmbienceIsEndWithoutAnimals) {
  SetGamePhase(kGamePhaseOver);
  SeedRandom(&gSecondRandom, 5);
  for (int i = 0; i < 60; ++i) {
    // Each decision after the game ends resets this counter from 9 to 0.
    gSlowFrameCount = 9;
    DecideWith(Terrain(0, 1, 9, 0, 0, 0));
    EXPECT_EQ(gSlowFrameCount, 0);
  }
  EXPECT_EQ(CurrentAmbience(), kAmbienceEnd);
  EXPECT_EQ(sound_.NameOf(sound_.Find(AmbienceTag(kAmbienceEnd))), "end");
  EXPECT_EQ(CountClass(kAnimalTagClass), 0);
}

TEST_F(AmbienceTest, SetAmbienceCrossFadesAndKeepsTheLoopAlreadyPlaying) {
  MapSetAmbience(3);
  SoundChannel* country = sound_.Find(AmbienceTag(3));
  ASSERT_NE(country, nullptr);
  sound_.FinishFades();
  // Asking for the loop already playing opens no second channel; it only fades that loop again to
  // 0x3fff over 2000 ms.
  MapSetAmbience(3);
  EXPECT_EQ(sound_.Count(), 1);
  EXPECT_EQ(sound_.CallsOf("fade").back().value, 0x3fff);
  EXPECT_EQ(sound_.CallsOf("fade").back().ms, 2000);
  MapSetAmbience(kAmbienceBattle);
  EXPECT_EQ(country->fadeTarget, 0);
  SoundChannel* battle = sound_.Find(AmbienceTag(kAmbienceBattle));
  ASSERT_NE(battle, nullptr);
  // The battle loop aims higher than the other ambience loops: 0x5fff against 0x3fff.
  EXPECT_EQ(battle->fadeTarget, 0x5fff);
  // Two ambience channels: the newest is the current loop, the other fades quickly.
  sound_.calls.clear();
  MapSetAmbience(5);
  // Three fades: the older loop, 3, fades out quickly over 500 ms, the battle loop fades out over
  // 2000 ms, and the third fade brings up loop 5.
  ASSERT_EQ(sound_.CallsOf("fade").size(), 3u);
  EXPECT_EQ(sound_.CallsOf("fade")[0].tag, AmbienceTag(3));
  EXPECT_EQ(sound_.CallsOf("fade")[0].ms, 500);
  EXPECT_EQ(sound_.CallsOf("fade")[1].tag, AmbienceTag(kAmbienceBattle));
  EXPECT_EQ(sound_.CallsOf("fade")[1].ms, 2000);
  MapSetAmbience(kAmbienceNone);
  EXPECT_EQ(sound_.Find(AmbienceTag(5))->fadeTarget, 0);
  // The calls were cleared before loop 5 opened, so its channel is the only new one and
  // kAmbienceNone added none.
  EXPECT_EQ(sound_.CallsOf("new").size(), 1u) << "silence opens nothing";
}

TEST_F(AmbienceTest, NothingStartsWhereSoundIsNotAllowed) {
  sound_.allowed = false;
  MapSetAmbience(3);
  EXPECT_TRUE(sound_.calls.empty());
}

// Every sample the director names opens from the generated library in its mode.
using AmbienceSamples = SoundTest;

TEST_F(AmbienceSamples, EverySampleOpensInItsMode) {
  ::setenv("U5DATA", GameDir().c_str(), 1);
  ASSERT_EQ(DataLibraryInit(), 0);
  StartWithCard();
  struct Sample {
    const char* name;
    int32_t mode;
  };
  std::vector<Sample> samples;
  // Index 0 is left out; the ambience samples start at 1.
  for (int32_t i = 1; i < kAmbienceCount; ++i) samples.push_back({AmbienceSampleName(i), kSndModeStereo});
  for (int32_t tag : {kRiverLoop, kCityLoop, kVictoryLoop}) samples.push_back({LoopSampleName(tag), kSndModeStereo});
  samples.push_back({LoopSampleName(kMarchingLoop), kSndModeMono});
  // The six animal calls from 0x1401 to 0x1406, then both variants of each of the twelve building
  // types.
  for (int32_t code = 0x1401; code <= 0x1406; ++code) samples.push_back({LoopSampleName(code), kSndModeStereo});
  for (int32_t type = 0; type < 12; ++type)
    for (bool native : {false, true}) samples.push_back({BuildingSoundName(type, native), kSndModeStereo});
  for (const Sample& s : samples) {
    ASSERT_NE(s.name, nullptr);
    SoundChannel* c = SndNewChannel();
    ASSERT_NE(c, nullptr) << s.name;
    SndSetMode(c, s.mode);
    EXPECT_EQ(SndOpen(c, s.name), 0) << s.name;
    SndUpdate();
    // A second update is needed before the unstarted channel is released, so channels do not pile
    // up across the samples.
    SndUpdate();  // an unstarted channel goes
  }
  // The sound system shuts down before the data library it opened its samples from.
  SndShutdown();
  DataLibraryShutdown();
}
}  // namespace
