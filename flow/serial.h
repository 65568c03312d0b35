// The serial cable and modem links and their dialogs. Until they are built, the link carries
// nothing, has no queue and no errors, and its dialogs open nothing.
#pragma once
#include <cstdint>

#include "flow/ipx.h"

int SerialSend(int32_t node, uint32_t type, int32_t sequence, const uint8_t* data, int32_t length);
// Hands each received packet to the callback, as IpxPoll does.
void SerialPoll(IpxReceiveFn callback, void* context);
// Ticks per byte on the line: 200000 / baud.
int32_t SerialByteTime();
int32_t SerialErrorRate();
int32_t SerialQueueDepth();
void SerialClose();
void OpenSerialDialog();
void OpenModemDialog();
