// The settings block is written and read field by field; the set-up screen is a plain value and
// the open game's type comes from the installed flow state.
#include "model/game_settings.h"

#include "engine/byte_order.h"
#include "model/host.h"

namespace {
LiveGameSettings gLive{};
// Screen 1 at start, not kSetupScreenInGame (9), so IsDebugSwitchOn skips its human-seat check
// until the flow sets screen 9.
int32_t gSetupScreen = 1;  // the set-up machine starts at screen 1
}  // namespace

LiveGameSettings& LiveSettings() { return gLive; }
// Asks the installed flow state on each call; the default answers 0, so IsDebugSwitchOn, which
// needs type 3, stays off until the program installs its flow state.
int32_t SharedGameType() { return FlowState().OpenGameType(); }
int32_t CurrentSetupScreen() { return gSetupScreen; }
void SetCurrentSetupScreen(int32_t screen) { gSetupScreen = screen; }

// Each field goes to its fixed offset little-endian, so the 56 bytes do not depend on struct
// padding or the machine's byte order; a turnLimit of 300 (0x12C) gives bytes 4..7 = 2C 01 00 00.
void PackGameSettings(const GameSettings& s, uint8_t out[kGameSettingsSize]) {
  out[0] = s.humanPlayers;
  out[1] = s.computerPlayers;
  PutLe16(out + 2, uint16_t(s.spareBuffer));
  PutLe32(out + 4, uint32_t(s.turnLimit));
  PutLe32(out + 8, uint32_t(s.winningScore));
  PutLe32(out + 12, uint32_t(s.nativeTribes));
  PutLe32(out + 16, uint32_t(s.nativeDisposition));
  PutLe32(out + 20, uint32_t(s.landSeeds));
  PutLe32(out + 24, uint32_t(s.waterSeeds));
  PutLe16(out + 28, uint16_t(s.resources));
  PutLe16(out + 30, uint16_t(s.timerBonus));
  PutLe16(out + 32, uint16_t(s.movement));
  PutLe16(out + 34, uint16_t(s.difficulty));
  PutLe32(out + 36, uint32_t(s.gameType));
  PutLe32(out + 40, uint32_t(s.worldSize));
  PutLe32(out + 44, uint32_t(s.scenario));
  PutLe32(out + 48, uint32_t(s.startingSeed));
  PutLe16(out + 52, uint16_t(s.flags));
  PutLe16(out + 54, uint16_t(s.reserved));
}

// The 16- and 32-bit fields are read signed, so 0xFFFF at offset 28 sets resources to -1; the two
// player counts are plain bytes.
void UnpackGameSettings(const uint8_t in[kGameSettingsSize], GameSettings* s) {
  s->humanPlayers = in[0];
  s->computerPlayers = in[1];
  s->spareBuffer = GetLeS16(in + 2);
  s->turnLimit = GetLeS32(in + 4);
  s->winningScore = GetLeS32(in + 8);
  s->nativeTribes = GetLeS32(in + 12);
  s->nativeDisposition = GetLeS32(in + 16);
  s->landSeeds = GetLeS32(in + 20);
  s->waterSeeds = GetLeS32(in + 24);
  s->resources = GetLeS16(in + 28);
  s->timerBonus = GetLeS16(in + 30);
  s->movement = GetLeS16(in + 32);
  s->difficulty = GetLeS16(in + 34);
  s->gameType = GetLeS32(in + 36);
  s->worldSize = GetLeS32(in + 40);
  s->scenario = GetLeS32(in + 44);
  s->startingSeed = GetLeS32(in + 48);
  s->flags = GetLeS16(in + 52);
  s->reserved = GetLeS16(in + 54);
}
