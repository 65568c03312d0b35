// Trade agreements: the command handlers.
#pragma once
#include <cstdint>

int32_t OnNewAgreement(int32_t phase, uint8_t* record);     // kind 44
int32_t OnCancelAgreement(int32_t phase, uint8_t* record);  // kind 45
int32_t OnAgreementAnswer(int32_t phase, uint8_t* record);  // kind 46
