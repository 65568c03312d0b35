// The length table stands next to the dispatch so that the two are read together; handlers keep
// their own checks as well.
#include "flow/net_messages.h"

#include "flow/host.h"
#include "flow/network.h"

namespace {
// Allowed payload lengths per message type: [lo1, hi1] or [lo2, hi2].
struct LengthRule {
  int32_t lo1, hi1, lo2, hi2;
};
constexpr LengthRule kLengthRules[kNetMessageTypes] = {
    {519, 519, 519, 519},  // 0 game record
    {0, 0, 4, 4},          // 1 game record request: everything, or one game id
    {4, 4, 4, 4},          // 2 game removed
    {13, 13, 13, 13},      // 3 file request: DOS name and NUL
    {0, 512, 0, 512},      // 4 file data
    {0, 0, 4, 4},          // 5 file end: refusal, or the CRC
    {23, 23, 23, 23},      // 6 presence
    {23, 23, 23, 23},      // 7 presence leave
    {0, 0, 0, 0},          // 8 presence request
    {0, 0, 0, 0},          // 9 battle cancel
    {0, 0, 0, 0},          // 10 battle invite
    {0, 0, 0, 0},          // 11 battle accept
    {0, 0, 0, 0},          // 12 battle decline
    {401, 401, 401, 401},  // 13 battle setup
    {12, 12, 12, 12},      // 14 battle action
    {100, 100, 100, 100},  // 15 battle check
    {0, kNetMaxData, 0, kNetMaxData},  // 16 unused: the handler ignores it
    {1, 28, 1, 28},        // 17 node status
};

}  // namespace

bool IsNetMessageLengthAllowed(int32_t type, int32_t length) {
  if (type < 0 || type >= kNetMessageTypes) return false;
  const LengthRule& r = kLengthRules[type];
  return (length >= r.lo1 && length <= r.hi1) || (length >= r.lo2 && length <= r.hi2);
}

int SendSetupMessage(int32_t destination, uint32_t type, const void* data, int32_t length) {
  if (destination > kNetAllNodes) return 0;
  return NetSend(destination, type, data, length);
}

void DispatchNetMessage(int32_t node, uint32_t type, const uint8_t* data, int32_t length) {
  if (node < 0 || node >= kNetNodes || type >= uint32_t(kNetMessageTypes)) return;
  if (!IsNetMessageLengthAllowed(int32_t(type), length) || (length > 0 && !data)) return;
  const NetMessageHandler* table = FlowHooks().NetMessageTable();
  if (table && table[type]) table[type](node, data, length);
}

int OnBattleRoomButton(void*, int32_t index) {
  if (index < 0 || index >= kBattleRoomButtons) return 0;
  const NetMessageHandler* table = FlowHooks().NetMessageTable();
  if (table && table[kBattleRoomFirstRow + index]) table[kBattleRoomFirstRow + index](0, nullptr, 0);
  return 0;
}
