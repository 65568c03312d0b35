// Trade offers and goods exchanges: the command handlers of the trade rules.
#pragma once
#include <cstdint>

int32_t OnTradeOffer(int32_t phase, uint8_t* record);     // kind 17
int32_t OnTrade(int32_t phase, uint8_t* record);          // kind 18, withdraws an offer
int32_t OnExchangeGoods(int32_t phase, uint8_t* record);  // kind 24
