#include "flow/turn_pipeline_placeholder.h"

#include "engine/strings.h"
#include "flow/random.h"
#include "flow/setup_lists.h"

uint32_t NewGameId() {
  // Non-zero and distinct enough for a list of 30 games.
  return (NextRandom(&gSecondRandom) << 16 | NextRandom(&gSecondRandom)) | 1u;
}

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

int32_t ReadGameInfo(const char*, GameInfo*) { return 0; }
