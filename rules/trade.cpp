// The market comes with the trade rules; until then these commands change nothing.
#include "rules/trade.h"

int32_t OnTradeOffer(int32_t /*phase*/, uint8_t* /*record*/) { return 0; }
int32_t OnTrade(int32_t /*phase*/, uint8_t* /*record*/) { return 0; }
int32_t OnExchangeGoods(int32_t /*phase*/, uint8_t* /*record*/) { return 0; }
