#include "flow/scenario_record.h"

namespace {
ScenarioRecord gScenario{};
}  // namespace

ScenarioRecord& GetScenarioRecord() { return gScenario; }
void ClearScenarioRecord() { gScenario = ScenarioRecord{}; }
