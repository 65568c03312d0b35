// Set-up screens 15 and 16 (receiving files) and 25 to 27 (e-mail), built by their builders
// over the generated data and checked by the CRC of the drawn surface.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/controls.h"
#include "engine/surface.h"
#include "engine/window.h"
#include "flow/file_transfer.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/pbem.h"
#include "tests/engine/golden.h"
#include "tests/support/fixture_strings.h"
#include "tests/support/harness.h"
#include "tests/support/text_fit.h"
#include "tests/support/window_fixture.h"

namespace {

class TransferScreens : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ClearGameList();
    GameInfo g{};
    std::snprintf(g.name, sizeof g.name, "Harbour Crossing");
    g.gameId = 0xABCD;
    g.turn = 3;
    AddListedGame(&g);
  }
  void TearDown() override {
    ForgetPbemFile();
    ClearGameList();
    WindowFixture::TearDown();
  }
  // Draws the whole window stack onto a back surface cleared to 0 and returns its CRC under the
  // given golden name. Invalidating first makes every window paint, not only those marked dirty.
  // The closing WinResetAll removes the windows so the next screen is drawn alone. The null check
  // is EXPECT rather than ASSERT, so a missing window still yields a CRC of the empty surface and
  // the mismatch shows in the map.
  static uint32_t Drawn(Window* w, const char* name) {
    EXPECT_NE(w, nullptr) << name;
    ClearSurface(kBackSurface, 0);
    WinUpdateAll();
    WinInvalidateAll();
    WinDrawAll(kBackSurface);
    const uint32_t crc = SurfaceCrc(kBackSurface, name);
    WinResetAll();
    return crc;
  }
};

// Order matters: the receive-turn screen is built before any current game is set, the receive-game
// and e-mail screens after game 0xABCD is made current, and the last menu after the current game
// is cleared again.
TEST_F(TransferScreens, EachScreenAsDrawn) {
  std::map<std::string, uint32_t> crcs;
  crcs["receive_turn"] = Drawn(BuildReceiveTurnScreen(), "receive_turn");
  SetCurrentGame(FindListedGame(0xABCD));
  crcs["receive_game"] = Drawn(BuildReceiveGameScreen(), "receive_game");
  crcs["pbem_menu"] = Drawn(BuildPbemMenu(), "pbem_menu");
  crcs["pbem_send"] = Drawn(BuildPbemSendScreen(), "pbem_send");
  crcs["pbem_receive_none"] = Drawn(BuildPbemReceiveScreen(), "pbem_receive_none");
  SetCurrentGame(nullptr);
  crcs["pbem_menu_no_game"] = Drawn(BuildPbemMenu(), "pbem_menu_no_game");
  const std::map<std::string, uint32_t> expected = {
      {"receive_turn", 812727669u}, {"receive_game", 2073875381u},      {"pbem_menu", 2332399618u},
      {"pbem_send", 2811329332u},   {"pbem_receive_none", 2389791891u}, {"pbem_menu_no_game", 200351333u},
  };
  // Comparing the two maps whole reports every screen that differs in one failure, instead of
  // stopping at the first.
  EXPECT_EQ(crcs, expected);
}

TEST_F(TransferScreens, TheReceiveScreenNamesTheFileFound) {
  ScratchDir scratch;
  // The header line is written into the scratch directory, and FindPbemFile must report it before
  // the builder runs, since the receive screen shows whatever file was last found.
  std::ofstream("turn.pbm") << "MVDPBEM  CRC:00000000  GAME:0000ABCD  TURN:0  |  \r\n";
  ASSERT_NE(FindPbemFile(), nullptr);
  Window* w = BuildPbemReceiveScreen();
  ASSERT_NE(w, nullptr);
  bool named = false, none = false;
  // Walks the window's direct children. Among its labels, one must carry the file's name, and none
  // may carry the PS09 string that this test treats as the text shown when no file is found.
  for (WindowObject* o = WinFirstChild(w); o; o = WinNextSibling(o))
    if (auto* l = dynamic_cast<Label*>(o)) {
      named = named || l->labelText == "turn.pbm";
      none = none || l->labelText == GetString(MakeStringId("PS09"));
    }
  EXPECT_TRUE(named);
  EXPECT_FALSE(none);
  // The CRC is discarded; only the drawing of the found-file screen and the closing window reset
  // are wanted here.
  Drawn(w, "pbem_receive_found");
}

// Each screen in each language, the receive screen also with a file found: every text whole.
TEST_F(TransferScreens, EveryScreenShowsItsTextsWholeInEachLanguage) {
  ScratchDir scratch;
  SetCurrentGame(FindListedGame(0xABCD));
  for (const char* file : {"ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"}) {
    // Each pass loads one language's strings for the length of that pass, so every builder below
    // draws in that language.
    GameStrings strings(file);
    const std::pair<const char*, Window* (*)()> screens[] = {
        {"receive turn", BuildReceiveTurnScreen}, {"receive game", BuildReceiveGameScreen},
        {"e-mail menu", BuildPbemMenu},           {"e-mail send", BuildPbemSendScreen},
        {"e-mail receive", BuildPbemReceiveScreen}};
    // Each language runs twice, first with no e-mail file and then with turn.pbm found. The found
    // file stays in effect for all five screens of the second run.
    for (const bool found : {false, true}) {
      if (found) {
        std::ofstream("turn.pbm") << "MVDPBEM  CRC:00000000  GAME:0000ABCD  TURN:0  |  \r\n";
        ASSERT_NE(FindPbemFile(), nullptr);
      }
      for (const auto& [name, build] : screens) {
        SCOPED_TRACE(std::string(file) + ", " + name + (found ? ", a file found" : ""));
        Window* w = build();
        ASSERT_NE(w, nullptr);
        // Each text that TextFaults reports as not shown whole becomes its own failure, under the
        // trace naming the language, the screen and the found state.
        for (const std::string& fault : TextFaults(w, name)) ADD_FAILURE() << fault;
        WinResetAll();
      }
    }
    // Deleting the file and forgetting the found one gives the next language a first run with no
    // file found.
    std::filesystem::remove("turn.pbm");
    ForgetPbemFile();
  }
  SetCurrentGame(nullptr);
}

}  // namespace
