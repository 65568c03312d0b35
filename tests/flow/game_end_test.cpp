// The end of a game as its player meets it: one game driver (tests/support/gamedriver) starts a
// custom game with a turn limit of one turn on the set-up screens, plays the first turn and
// hands it in. The next map screen opens on the finished game: the whole map is seen, the
// final score window and the credits are shown, only the keys of a finished game act, and the
// turn menu leads back to the set-up menu. Frames are saved as PNG images for a person when
// U5_SAVE_FRAMES names a directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "flow/scores.h"
#include "tests/flow/driver_fixture.h"

namespace {

constexpr int kStartWait = 60;   // seconds for the set-up menu
constexpr int kTurnWait = 240;   // seconds for a turn to be processed and reached
constexpr int kTurnLimitId = 3002, kNativeTribesId = 3004, kLandSeedsId = 3005, kWorldSizeId = 3012;
constexpr int kStatusPanelId = 31040, kDiplomacyWindowId = 67100, kChatWindowId = 19568, kMessageWindowId = 7878692;
constexpr int kF5Scan = 0x3F, kF7Scan = 0x41;
constexpr int kSetupMode = 2, kMapMode = 4;

class GameEnd : public DriverTest {
 protected:
  static std::string N(int n) { return std::to_string(n); }
  // The log between the k-th "look" step and the next step.
  static std::vector<std::string> Look(const std::string& log, int k) {
    std::vector<std::string> out;
    int looks = -1;
    bool in = false;
    for (const std::string& l : Lines(log)) {
      if (l.rfind("step ", 0) == 0) {
        in = l.size() > 5 && l.substr(l.find(' ', 5) + 1) == "look" && ++looks == k;
        continue;
      }
      if (in) out.push_back(l);
    }
    return out;
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // Whether some window shows the text.
  static bool Shows(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
      if (l.rfind("text ", 0) == 0 && l.size() > text.size() && l.compare(l.size() - text.size() - 1, std::string::npos, " " + text) == 0)
        return true;
    return false;
  }
};

TEST_F(GameEnd, AGameAtItsTurnLimitShowsItsEndAndLeadsBackToTheSetUpMenu) {
  const std::string script =
      "shift on\nwait screen 2 " + N(kStartWait) + "\nshift off\npress " + S("SWM2") + "\nwait screen 3 30\npress " +
      S("SWNa") + "\nspin 0 " + N(kTurnLimitId) + " 1\nspin 0 " + N(kNativeTribesId) + " 15\nspin 0 " +
      N(kLandSeedsId) + " 10\nspin 0 " + N(kWorldSizeId) + " 96\npress " + S("SWS3") + "\npress " + S("SWS4") +
      "\nwait turn 1 " + N(kTurnWait) + "\nadvice\n"
      // 0: the first turn is still in play.
      "look\nendturn\nwait turn 2 " + N(kTurnWait) + "\nframes 20\nshot final_scores\n"
      // 1: the finished game's map screen.
      "look\nclose " + N(kScoreWindowId) + "\nframes 20\n"
      // Keys of the running game do nothing, those of a finished game act.
      "key 0 " + N(kF5Scan) + "\nkey 99 0\nkey 109 0\nkey 49 0\nframes 2\n"
      // 2: after the keys.
      "look\nclose " + N(kStatusPanelId) + "\nkey 0 " + N(kF7Scan) + "\nframes 2\n"
      // 3: F7 brings the final scores back.
      "look\nclose " + N(kScoreWindowId) + "\npress " + S("MC42") + "\nwait mode " + N(kSetupMode) + " 30\nframes 2\n"
      // 4: the set-up menu.
      "look\nquit\n";
  std::vector<std::string> env;
  if (const char* frames = std::getenv("U5_SAVE_FRAMES")) env.push_back(std::string("U5_SAVE_FRAMES=") + frames);
  Start("A", script, 0, env);
  WaitAll();
  const std::string log = dir_ + "/A.log";
  ASSERT_EQ(drivers_["A"].status, 0) << Contents(log);

  const std::vector<std::string> playing = Look(log, 0), over = Look(log, 1), keys = Look(log, 2),
                                 scores = Look(log, 3), menu = Look(log, 4);
  const std::string title = S("EN13");
  // While the first turn runs: part of the map, no final scores, no credits.
  EXPECT_FALSE(Has(playing, "seen 65536")) << Contents(log);
  EXPECT_FALSE(Shows(playing, title)) << Contents(log);
  EXPECT_FALSE(Has(playing, "shown MARVENDAL")) << Contents(log);
  // The finished game: every cell seen, the final score window; the credits wait for it to close.
  EXPECT_TRUE(Has(over, "mode " + N(kMapMode))) << Contents(log);
  EXPECT_TRUE(Has(over, "seen 65536")) << Contents(log);
  EXPECT_TRUE(Shows(over, title)) << Contents(log);
  EXPECT_FALSE(Has(over, "shown MARVENDAL")) << Contents(log);
  // Once the scores are closed the credits rise where they can be read.
  EXPECT_TRUE(Has(keys, "shown MARVENDAL")) << Contents(log);
  // F5 (diplomacy), "c" (chat) and "m" (messages) are ignored; "1" opens the status panel.
  for (int window : {kDiplomacyWindowId, kChatWindowId, kMessageWindowId})
    EXPECT_FALSE(Has(keys, "window " + N(window))) << window << "\n" << Contents(log);
  EXPECT_FALSE(Shows(keys, title)) << Contents(log);
  EXPECT_TRUE(Has(keys, "window " + N(kStatusPanelId))) << Contents(log);
  EXPECT_TRUE(Shows(scores, title)) << Contents(log);
  // The turn menu: back on the set-up menu.
  EXPECT_TRUE(Has(menu, "mode " + N(kSetupMode))) << Contents(log);
}

}  // namespace
