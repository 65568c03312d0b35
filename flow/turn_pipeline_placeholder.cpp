#include "flow/turn_pipeline_placeholder.h"

#include "engine/strings.h"
#include "flow/setup_lists.h"

namespace {
int32_t gStarts = 0;
int32_t gLoads = 0;
}  // namespace

int32_t StartProcessCallsForTest() { return gStarts; }
int32_t LoadPlayerTurnCallsForTest() { return gLoads; }

int32_t StartProcess(GameInfo*, int32_t) {
  ++gStarts;
  ReturnToSetupMenu("");
  ShowMessageBox(GetString(MakeStringId("Zq01")));
  return 0;
}

int32_t ContinueProcess() { return 1; }
int32_t GetProcessState() { return 0; }

int32_t LoadPlayerTurn(int32_t) {
  ++gLoads;
  ShowMessageBox(GetString(MakeStringId("Zq02")));
  return 1;
}
