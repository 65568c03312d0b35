// Trade agreements: the command handlers.
#pragma once
#include <cstdint>

int32_t OnNewAgreement(int32_t phase, uint8_t* record);     // kind 44
int32_t OnCancelAgreement(int32_t phase, uint8_t* record);  // kind 45
int32_t OnAgreementAnswer(int32_t phase, uint8_t* record);  // kind 46

// The body of the "FTRD" chunk (the agreements table; empty until the trade rules are built).
// The writer returns its byte count (only counting for the handle -1), the reader what it read.
int32_t WriteAgreementsChunk(int32_t handle);
int32_t ReadAgreementsChunk(int32_t handle);
// Empties the agreements table (nothing to empty until the trade rules are built).
void ClearAgreements();
