// The meeting room's presence table as the game's start-up clears it, and the builders of its
// set-up screens 17 to 24. The meeting-room issue builds them; until then there is nothing to
// clear and the screens open nothing.
#pragma once

#include "rules/battle_records.h"

class Window;

// The meeting room's one stand-alone battle, begun with BeginBattle(-1); zeroed until the
// meeting room fills it.
extern BattleRecord LocalBattleRecord;

void InitMeetingRoom();
Window* BuildBattleNameScreen();
Window* BuildBattleRoomScreen();
Window* BuildInviteSentScreen();
Window* BuildInviteReceivedScreen();
Window* BuildArmyScreen();
Window* BuildArmyScreen2();
Window* BuildArmyWaitScreen();
Window* StartQuickBattle();
