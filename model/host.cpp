// A single pointer to the installed host, starting at a default host that draws nothing and
// answers as a machine on which no seat plays.
#include "model/host.h"

#include "model/players.h"
#include "model/seat_checks.h"

namespace {
ModelHost gDefaultHost;
ModelHost* gHost = &gDefaultHost;
ModelFlowState gDefaultFlowState;
ModelFlowState* gFlowState = &gDefaultFlowState;
}  // namespace

ModelHost& Host() { return *gHost; }

void SetModelHost(ModelHost* host) { gHost = host ? host : &gDefaultHost; }

ModelFlowState& FlowState() { return *gFlowState; }

void SetModelFlowState(ModelFlowState* state) { gFlowState = state ? state : &gDefaultFlowState; }

int32_t ModelHost::IsComputerPlayer(int32_t seat) {
  const PlayerRecord* record = FindPlayer(seat);
  if (!record) return 0;
  return record->type == kPlayerComputer || IsSysSeatName(record->name);
}

void ModelHost::ShowAdvice(int32_t /*topic*/) { gForcedAdvice = 0; }
