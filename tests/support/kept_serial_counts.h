// The program's serial link's packet and error counts as a test found them, put back when it
// ends. The counts move only with real packets and stay for the whole run: a test that adds
// some by hand holds one while a serial or modem transport is open. At its end the link measures
// its failed-packet rate again from the counts put back, as after a new connection clears its
// errors, and the network layer, polled once, keeps that rate as the last one seen; so the next
// test in the same process finds the counts, the rate and the layer as it would find them alone.
#pragma once
#include <gtest/gtest.h>

#include "flow/network.h"
#include "flow/serial.h"

class KeptSerialCounts {
 public:
  KeptSerialCounts() : counts_(TheSerialLink().Stats()) {}
  ~KeptSerialCounts() {
    TheSerialLink().Stats() = counts_;
    SerialErrorRate();
    if (GetNetType() == kNetSerial || GetNetType() == kNetModem)
      NetPoll();
    else
      ADD_FAILURE() << "the network layer keeps the last rate it saw until a serial transport polls";
  }
  KeptSerialCounts(const KeptSerialCounts&) = delete;
  KeptSerialCounts& operator=(const KeptSerialCounts&) = delete;

 private:
  SerialStats counts_;
};
