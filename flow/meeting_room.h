// The meeting room for network battles: its messages, its eight button actions and its step
// for a node that left. Until it is built, all of them do nothing.
#pragma once
#include <cstdint>

void OnPresenceMsg(int32_t node, const uint8_t* data, int32_t length);
void OnPresenceLeaveMsg(int32_t node, const uint8_t* data, int32_t length);
void OnPresenceRequestMsg(int32_t node, const uint8_t* data, int32_t length);
void OnBattleCancelMsg(int32_t node, const uint8_t* data, int32_t length);
void OnBattleInviteMsg(int32_t node, const uint8_t* data, int32_t length);
void OnBattleAcceptMsg(int32_t node, const uint8_t* data, int32_t length);
void OnBattleDeclineMsg(int32_t node, const uint8_t* data, int32_t length);
void OnBattleSetupMsg(int32_t node, const uint8_t* data, int32_t length);

// Button actions, run through the message table's rows 18 to 25.
void LeaveBattleRoom(int32_t node, const uint8_t* data, int32_t length);
void EnterBattleRoom(int32_t node, const uint8_t* data, int32_t length);
void BackToBattleName(int32_t node, const uint8_t* data, int32_t length);
void CancelBattle(int32_t node, const uint8_t* data, int32_t length);
void InviteBattlePartner(int32_t node, const uint8_t* data, int32_t length);
void AcceptBattle(int32_t node, const uint8_t* data, int32_t length);
void DeclineBattle(int32_t node, const uint8_t* data, int32_t length);
void SendBattleArmy(int32_t node, const uint8_t* data, int32_t length);

// A node left the network: its presence entries go and a battle with it is cancelled.
void MeetingRoomNodeLeft(int32_t node);
