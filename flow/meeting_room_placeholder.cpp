#include "flow/meeting_room_placeholder.h"

void InitMeetingRoom() {}
