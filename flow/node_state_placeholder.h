// This machine's node state in the node status table and the meeting room's presence table, as
// the game's start-up sets them. The network issue builds the table and the meeting room;
// until then the state is kept here and the presence table has nothing to clear.
#pragma once
#include <cstdint>

void SetMyState(int32_t state);
int32_t GetMyState();
void InitMeetingRoom();
