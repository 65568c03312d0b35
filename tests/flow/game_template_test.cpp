// The world of a network game's turn 0, made through the whole program: every machine makes it
// from the multi-player template, whatever template an earlier screen of the program loaded
// (the new-game form's, or the join form's for another game), or the machines' worlds differ.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/scenario_load.h"
#include "flow/setup_lists.h"
#include "tests/support/program_fixture.h"
#include "tests/support/small_game.h"

namespace {

constexpr uint32_t kGameId = 0x0E7A5E00;

class GameTemplate : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    Start(kShiftLeft);
    ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(2); }));
  }

  // A network game of the multi-player template on a small world, both human seats handed in;
  // `before` is the template the program loads next, as an earlier screen would; Ada's seat then
  // opens the game, which makes the world of turn 0. The saved game's bytes.
  std::string MakeWorldAfter(const char* before) {
    GameInfo g = TwoHandedInSeatsGame(kGameId, "Wires", kGameTypeNetwork);
    GameInfo loaded{};
    EXPECT_EQ(LoadScenario(before, &loaded), 0);
    MergeListedGame(&g);
    SetCurrentGame(FindListedGame(kGameId));
    ChooseSeat(nullptr, 0);
    EXPECT_TRUE(ReachMap()) << "screen " << GetSetupScreen();
    const std::string made = ReadWholeFile(SmallGameFile(kGameId, ".GU5"));
    ReturnToSetupMenu("");
    EXPECT_TRUE(FramesUntil([] { return OnSetupScreen(2); }));
    for (const char* extension : {".GU5", ".TU5"}) std::remove(SmallGameFile(kGameId, extension).c_str());
    ClearGameList();
    return made;
  }
};

// A game after another in one program: the world made after another template was loaded is the
// world made after the multi-player template.
TEST_F(GameTemplate, ANetworkGamesWorldIsItsTemplatesWhateverTheProgramLoadedBefore) {
  const std::string fromItsTemplate = MakeWorldAfter(kMultiplayerTemplate);
  ASSERT_FALSE(HasFailure());
  ASSERT_FALSE(fromItsTemplate.empty());
  for (const char* before : {"island.bu5", "tutorial.bu5"}) {
    SCOPED_TRACE(before);
    EXPECT_TRUE(MakeWorldAfter(before) == fromItsTemplate) << "the world differs";
  }
}

}  // namespace
