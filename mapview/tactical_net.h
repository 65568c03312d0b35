// The tactical battle's network side: a partner's battle action arrives as message 14.
#pragma once
#include <cstdint>

void ComNetMessage(int32_t node, const uint8_t* data, int32_t length);
