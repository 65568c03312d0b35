// A game played after a bigger one in the same program is the game a fresh program plays: the
// program plays a small game (the first in this process, as in a fresh program), then a game of
// more seats, then the small game again from its record, and the second small game's saved game
// and turn file must be the first's byte for byte (a game alone: its saved game's chunks, as its
// saves differ by a filler on purpose). The games are played through the whole
// program: a network game's turn 0, a game alone against computer seats to its second turn,
// and an e-mail game whose creator makes the world of turn 0 again from the received file. What
// the player's map showed of one game (the rings of the "Z" key) is not shown in the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "dialogs/map_marker.h"
#include "engine/byte_order.h"
#include "engine/crc32.h"
#include "engine/handle_file.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "tests/flow/program_games.h"

namespace {

constexpr uint32_t kSmallId = 0x0E3A2200;
constexpr uint32_t kBigId = 0x0E3A2300;

struct Files {
  uint32_t game = 0, turn = 0;
  bool operator==(const Files& o) const { return game == o.game && turn == o.turn; }
};
std::ostream& operator<<(std::ostream& out, const Files& f) {
  char text[40];
  std::snprintf(text, sizeof text, "game %08X turn %08X", f.game, f.turn);
  return out << text;
}

Files FilesOf(uint32_t id) {
  return Files{Crc32File(SmallGameFile(id, ".GU5").c_str()), Crc32File(SmallGameFile(id, ".TU5").c_str())};
}

// The saved game as the game reads it, without the filler of meaningless length that a game of
// one human puts before its chunks so that no two of its saves line up.
std::vector<uint8_t> SavedGame(uint32_t id) {
  std::vector<uint8_t> plain;
  const int fd = FileOpen(SmallGameFile(id, ".GU5").c_str(), kFileRead | kFileScrambled);
  uint8_t piece[4096];
  for (int32_t n; fd >= 0 && (n = FileRead(fd, piece, sizeof piece)) > 0;) plain.insert(plain.end(), piece, piece + n);
  if (fd >= 0) FileClose(fd);
  constexpr size_t kHeader = 8;  // a chunk's tag and length
  if (plain.size() >= 2 * kHeader && std::memcmp(plain.data() + kHeader, "zelk", 4) == 0) {
    const size_t filler = kHeader + GetLe32(plain.data() + kHeader + 4);
    plain.erase(plain.begin() + kHeader, plain.begin() + std::min(plain.size(), kHeader + filler));
  }
  return plain;
}

enum class Way { kNetwork, kAlone, kEmail };

class SecondGameWay : public ProgramGames, public ::testing::WithParamInterface<Way> {};

// The small game has two human seats and a computer seat (alone: one human and two computer
// seats); the bigger game two seats more of each kind (alone: four computer seats more). An e-mail game's creator makes the world
// of turn 0 again from the turn file the game of the first program left, as when the other
// player's file arrives.
TEST_P(SecondGameWay, AfterABiggerGameIsTheGameOfAFreshProgram) {
  const Way way = GetParam();
  const int32_t type = way == Way::kAlone ? kGameTypeLocal : way == Way::kEmail ? kGameTypeEmailGame : kGameTypeNetwork;
  const int32_t humans = way == Way::kAlone ? 1 : 2, computers = way == Way::kAlone ? 2 : 1;
  const int32_t turn = way == Way::kAlone ? 2 : 1;
  const GameInfo small = Record(kSmallId, type, humans, computers);
  Play(small, turn);
  ASSERT_FALSE(HasFatalFailure());
  const Files fresh = FilesOf(kSmallId);
  const std::vector<uint8_t> freshGame = SavedGame(kSmallId);
  ASSERT_FALSE(freshGame.empty());
  Play(Record(kBigId, type, way == Way::kAlone ? 1 : humans + 2, computers + (way == Way::kAlone ? 4 : 2)), turn);
  ASSERT_FALSE(HasFatalFailure());
  if (way != Way::kEmail) {
    Play(small, turn);
    ASSERT_FALSE(HasFatalFailure());
  } else {
    std::remove(SmallGameFile(kSmallId, ".GU5").c_str());
    ClearGameList();
    LoadGameList();
    ASSERT_NE(FindListedGame(kSmallId), nullptr);
    ASSERT_TRUE(OpenWithSeatZero(kSmallId));
    EXPECT_TRUE(OnMap()) << "screen " << GetSetupScreen();
    EXPECT_EQ(CurrentGame()->turn, 1);
  }
  EXPECT_TRUE(SavedGame(kSmallId) == freshGame);
  if (way != Way::kAlone) {
    EXPECT_EQ(FilesOf(kSmallId), fresh);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, SecondGameWay, ::testing::Values(Way::kNetwork, Way::kAlone, Way::kEmail),
                         [](const ::testing::TestParamInfo<Way>& info) {
                           return info.param == Way::kNetwork ? "Network" : info.param == Way::kAlone ? "Alone" : "Email";
                         });

// The "Z" key's rings belong to the game they were shown in: the player leaves a game with them
// on show for the menu and opens another, whose map starts without them, and the key there
// shows them at once.
TEST_F(ProgramGames, AGameOpenedAfterAnotherStartsWithoutTheRingsOfTheZKey) {
  const uint32_t ids[2] = {kSmallId, kBigId};
  for (uint32_t id : ids) {
    SCOPED_TRACE(id);
    RemoveListedGame(id);
    const GameInfo record = Record(id, kGameTypeLocal, 1, 1);
    MergeListedGame(&record);
    ASSERT_TRUE(OpenWithSeatZero(id));
    ASSERT_TRUE(OnMap()) << "screen " << GetSetupScreen();
    EXPECT_EQ(GetMapMarker().value, kMapMarkerOff);
    MouseDrvMoveToPixel(320, 240);
    Frames(1);
    Key('z', 0x2C);
    EXPECT_EQ(GetMapMarker().value, kMapMarkerRings);
    ReturnToSetupMenu("");
    ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(2); }));
  }
}

}  // namespace
