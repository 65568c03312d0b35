/*
 * Records each SubmitTurn call with its final flag for the tests to read back, and returns 0.
 */
#include "flow/turn_handover_placeholder.h"

namespace {
std::vector<HandoverCall> gCalls;
}  // namespace

int32_t SubmitTurn(int32_t final) {
  gCalls.push_back({"SubmitTurn", final, 0, 0, ""});
  return 0;
}


std::vector<HandoverCall>& HandoverCallsForTest() { return gCalls; }
