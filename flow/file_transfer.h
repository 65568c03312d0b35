// Turn and game files between machines, in blocks. Until it is built, its messages are taken
// and dropped and there are no blocks to send.
#pragma once
#include <cstdint>

void OnFileRequestMsg(int32_t node, const uint8_t* data, int32_t length);
void OnFileDataMsg(int32_t node, const uint8_t* data, int32_t length);
void OnFileEndMsg(int32_t node, const uint8_t* data, int32_t length);
// The network layer's per-poll step: sends the next blocks of a running transfer.
void SendFileBlocks();
