// The program's start-up table: the rows that the engine's start-up runs in order, and its
// shutdown runs last first.
#pragma once
#include "engine/startup.h"

constexpr int kSubsystemCount = 15;
extern const SubsystemEntry kSubsystemTable[kSubsystemCount];
