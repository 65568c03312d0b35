// Agreements come with the trade rules; until then these commands change nothing.
#include "rules/agreements.h"

#include "model/thing.h"

int32_t OnNewAgreement(int32_t /*phase*/, uint8_t* /*record*/) { return 0; }
int32_t OnCancelAgreement(int32_t /*phase*/, uint8_t* /*record*/) { return 0; }
int32_t OnAgreementAnswer(int32_t /*phase*/, uint8_t* /*record*/) { return 0; }

int32_t WriteAgreementsChunk(int32_t /*handle*/) { return 0; }
int32_t ReadAgreementsChunk(int32_t /*handle*/) { return 0; }
void ClearAgreements() {}

int32_t GetFreeTradeCapacity(Thing* thing) { return thing ? thing->GetTradeCapacity() : 0; }
