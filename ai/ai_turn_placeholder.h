// The computer player's turn for a seat: started when a computer-run seat enters the map
// screen, stepped once a frame by the unit pass. Until the computer player is built the calls
// are only counted.
#pragma once
#include <cstdint>

void StartAiTurn(int32_t seat);
void StepAiTurn(int32_t seat);
int32_t AiTurnStarts();
int32_t AiTurnSteps();
void ResetAiTurnCounts();
