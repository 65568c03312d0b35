/*
 * Supplies a zeroed battle record, an initialiser with nothing to clear, and screen builders that
 * each return a null window.
 */
#include "flow/meeting_room_placeholder.h"

BattleRecord LocalBattleRecord{};

void InitMeetingRoom() {}
Window* BuildBattleNameScreen() { return nullptr; }
Window* BuildBattleRoomScreen() { return nullptr; }
Window* BuildInviteSentScreen() { return nullptr; }
Window* BuildInviteReceivedScreen() { return nullptr; }
Window* BuildArmyScreen() { return nullptr; }
Window* BuildArmyScreen2() { return nullptr; }
Window* BuildArmyWaitScreen() { return nullptr; }
Window* StartQuickBattle() { return nullptr; }
