/*
 * Defines the five turn-time world rules with empty bodies, so every call returns without effect.
 */
#include "rules/world_turn_placeholder.h"

void MarkHostileTerritory(int32_t /*seat*/) {}
void MarkSiteCells() {}
void UpdateSiteOwners() {}
void RebuildMapLabels() {}
void ClearMapLabels() {}
