// The model's state record. For now it holds the turn counter: the turn that stamps every
// queued command and that the model's rules test.
#pragma once
#include <cstdint>

void SetTurnCounter(int32_t value);
// Read back as a signed 16-bit value.
int32_t GetTurnCounter();
