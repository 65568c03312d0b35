// The code matcher runs one partial match per switch at once, bit-parallel: each switch's state
// byte holds a single bit k meaning "k letters matched". A key keeps the bit only if it is the
// next letter of the code (the AND with the key's column mask) and moves it on by one; the
// switch turns on when the moved bit reaches the code's acceptance bit. A key that breaks a
// partial match restarts that switch and is tried once more as a first letter.
//
// The program's code words are kept scrambled so that they do not show in the binary's text.
#include "model/debug_switches.h"

#include "model/game_settings.h"
#include "model/host.h"
#include "model/players.h"

DebugSwitches gDebugSwitches;

namespace {
constexpr int32_t kCodedSwitches = 8;  // switches 8 and 9 have no code and no effect
constexpr uint8_t kScrambleBase = 0x9D;  // keys stay above 0x7F, so no letter stores as 0
constexpr uint8_t kScrambleStep = 7;

// Byte j of word i is stored XOR (kScrambleBase + kScrambleStep * i); 0 ends a shorter word.
constexpr uint8_t kScrambledWords[kCodedSwitches][kDebugMaxCodeLength] = {
    {0xEE, 0xEA, 0xF4, 0xFB, 0xE9, 0xF8, 0xEF},
    {0xD7, 0xC5, 0xC9, 0xC1, 0xC9, 0xC5, 0xD4},
    {0xC6, 0xCA, 0xD8, 0xC4, 0xC5, 0xD9, 0xD2},
    {0xD6, 0xC0, 0xD3, 0xD4, 0xC6, 0xD7, 0xD6},
    {0xD1, 0xD8, 0xCB, 0xCF, 0xDC, 0xCA, 0xCD},
    {0xB3, 0xA8, 0xA9, 0xB0, 0xB9, 0xB2, 0xA4},
    {0xA1, 0xAE, 0xA9, 0xA3, 0xA6, 0xAB, 0xAB},
    {0xA8, 0xAF, 0xBC, 0xBD, 0xAB, 0xAB, 0x00},
};

// The column of a typed character: 'a'..'z' are 0..25, the next character 26, and every
// other character counts as 'a'.
int32_t KeyColumn(int32_t character) {
  const int32_t column = int8_t(uint8_t(character - 'a'));
  return (column < 0 || column > kDebugAcceptColumn) ? 0 : column;
}

void StepSwitch(DebugSwitches* list, const DebugCodeTable& codes, int32_t i, int32_t column) {
  list->state[i] = uint8_t((list->state[i] & uint8_t(codes.mask[i][column])) << 1);
  if (list->value[i] == 0) list->value[i] = codes.mask[i][kDebugAcceptColumn] & int8_t(list->state[i]);
}
}  // namespace

DebugCodeTable MakeDebugCodeTable(const char* const* words, int32_t count) {
  DebugCodeTable table{};
  for (int32_t i = 0; i < count && i < kDebugSwitchCount; ++i) {
    const char* word = words[i];
    if (!word || !*word) continue;
    int32_t k = 0;
    for (; word[k] && k < kDebugMaxCodeLength; ++k) table.mask[i][KeyColumn(word[k])] |= 1 << k;
    table.mask[i][kDebugAcceptColumn] |= 1 << k;
  }
  return table;
}

const DebugCodeTable& ProgramDebugCodes() {
  static const DebugCodeTable table = [] {
    char words[kCodedSwitches][kDebugMaxCodeLength + 1] = {};
    const char* pointers[kCodedSwitches];
    for (int32_t i = 0; i < kCodedSwitches; ++i) {
      const uint8_t key = uint8_t(kScrambleBase + kScrambleStep * i);
      for (int32_t j = 0; j < kDebugMaxCodeLength && kScrambledWords[i][j]; ++j)
        words[i][j] = char(kScrambledWords[i][j] ^ key);
      pointers[i] = words[i];
    }
    return MakeDebugCodeTable(pointers, kCodedSwitches);
  }();
  return table;
}

int32_t FeedDebugKey(DebugSwitches* list, int32_t character) {
  if (list->firstUse) {
    list->firstUse = 0;
    for (int32_t i = 0; i < kDebugSwitchCount; ++i) {
      list->state[i] = 1;
      list->value[i] = 0;
    }
  }
  const DebugCodeTable& codes = list->codes ? *list->codes : ProgramDebugCodes();
  const int32_t column = KeyColumn(character);
  for (int32_t i = 0; i < kDebugSwitchCount; ++i) {
    StepSwitch(list, codes, i, column);
    if (list->state[i] == 0) {
      list->state[i] = 1;
      StepSwitch(list, codes, i, column);
    }
  }
  return 0;
}

int32_t IsDebugSwitchOn(const DebugSwitches* list, int32_t index) {
  if (index < 0 || index >= kDebugSwitchCount || list->firstUse) return 0;
  if (SharedGameType() != kGameTypeLocal) return 0;
  if (CurrentSetupScreen() == kSetupScreenInGame) {
    const PlayerRecord* playing = FindPlayer(Host().GetCurrentPlayer());
    if (!playing || playing->type != kPlayerHuman) return 0;
  }
  return list->value[index];
}

int32_t IsDebugSwitchOn(int32_t index) { return IsDebugSwitchOn(&gDebugSwitches, index); }
