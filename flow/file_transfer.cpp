// Placeholder until the file transfer is built: no transfer ever runs.
#include "flow/file_transfer.h"

void OnFileRequestMsg(int32_t, const uint8_t*, int32_t) {}
void OnFileDataMsg(int32_t, const uint8_t*, int32_t) {}
void OnFileEndMsg(int32_t, const uint8_t*, int32_t) {}
void SendFileBlocks() {}
