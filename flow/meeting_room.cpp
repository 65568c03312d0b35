// Placeholder until the meeting room is built: nobody is present, so there is nothing to do.
#include "flow/meeting_room.h"

// Each of these receivers ignores its node, data and length and returns at once, so a presence or
// battle message that passes the dispatch's length check changes nothing.
void OnPresenceMsg(int32_t, const uint8_t*, int32_t) {}
void OnPresenceLeaveMsg(int32_t, const uint8_t*, int32_t) {}
void OnPresenceRequestMsg(int32_t, const uint8_t*, int32_t) {}
void OnBattleCancelMsg(int32_t, const uint8_t*, int32_t) {}
void OnBattleInviteMsg(int32_t, const uint8_t*, int32_t) {}
void OnBattleAcceptMsg(int32_t, const uint8_t*, int32_t) {}
void OnBattleDeclineMsg(int32_t, const uint8_t*, int32_t) {}
void OnBattleSetupMsg(int32_t, const uint8_t*, int32_t) {}
// The eight button actions are reached with node 0, no data and length 0, and likewise do nothing.
void LeaveBattleRoom(int32_t, const uint8_t*, int32_t) {}
void EnterBattleRoom(int32_t, const uint8_t*, int32_t) {}
void BackToBattleName(int32_t, const uint8_t*, int32_t) {}
void CancelBattle(int32_t, const uint8_t*, int32_t) {}
void InviteBattlePartner(int32_t, const uint8_t*, int32_t) {}
void AcceptBattle(int32_t, const uint8_t*, int32_t) {}
void DeclineBattle(int32_t, const uint8_t*, int32_t) {}
void SendBattleArmy(int32_t, const uint8_t*, int32_t) {}
// No entries or battle exist yet, so a node that left needs no step here.
void MeetingRoomNodeLeft(int32_t) {}
