// The single path of every application message: SendSetupMessage out, DispatchNetMessage in.
// The message table has 26 rows: rows 0 to 17 handle message types 0 to 17, rows 18 to 25 are
// the meeting room's button actions. Each message type allows only its own payload lengths;
// anything else is ignored before a handler sees it. The program installs the table through
// the flow host; without one, every message is dropped.
#pragma once
#include <cstdint>

using NetMessageHandler = void (*)(int32_t node, const uint8_t* data, int32_t length);

constexpr int32_t kNetMessageRows = 26;
constexpr int32_t kNetMessageTypes = 18;
constexpr int32_t kBattleRoomFirstRow = 18;
constexpr int32_t kBattleRoomButtons = 8;
constexpr int32_t kComputerPartnerNode = 105;

// Destinations up to 100 go to NetSend; larger ones (the computer partner) are dropped.
int SendSetupMessage(int32_t destination, uint32_t type, const void* data, int32_t length);
// Runs the handler of a received application message when node, type and length allow it.
void DispatchNetMessage(int32_t node, uint32_t type, const uint8_t* data, int32_t length);
// Whether a payload length is allowed for a message type 0..17.
bool IsNetMessageLengthAllowed(int32_t type, int32_t length);
// Button callback of the meeting-room screens: runs row 18 + index.
int OnBattleRoomButton(void* control, int32_t index);
