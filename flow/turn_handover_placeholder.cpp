#include "flow/turn_handover_placeholder.h"

namespace {
std::vector<HandoverCall> gCalls;
}  // namespace

int32_t SubmitTurn(int32_t final) {
  gCalls.push_back({"SubmitTurn", final, 0, 0, ""});
  return 0;
}

int32_t CopyGameFiles(uint32_t sourceId, uint32_t newId, const char* name) {
  gCalls.push_back({"CopyGameFiles", 0, sourceId, newId, name ? name : ""});
  return 0;
}

std::vector<HandoverCall>& HandoverCallsForTest() { return gCalls; }
