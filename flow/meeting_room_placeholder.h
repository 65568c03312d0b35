// The meeting room's presence table as the game's start-up clears it. The meeting-room issue
// builds it; until then there is nothing to clear.
#pragma once

void InitMeetingRoom();
