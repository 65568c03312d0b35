// The meeting room's presence table as the game's start-up clears it, and the builders of its
// set-up screens 17 to 24. The meeting-room issue builds them; until then there is nothing to
// clear and the screens open nothing.
#pragma once

class Window;

void InitMeetingRoom();
Window* BuildBattleNameScreen();
Window* BuildBattleRoomScreen();
Window* BuildInviteSentScreen();
Window* BuildInviteReceivedScreen();
Window* BuildArmyScreen();
Window* BuildArmyScreen2();
Window* BuildArmyWaitScreen();
Window* StartQuickBattle();
