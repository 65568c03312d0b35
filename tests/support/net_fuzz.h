// A robustness entry point for received datagrams: one datagram, arbitrary bytes, goes through
// the IPX driver, IpxPoll, NetReceive and DispatchNetMessage of a network layer
// opened over a memory bus. The sender is 127.0.0.1:40000, or, when the bytes carry a full
// header with an even first byte, the source the header claims (so well-formed packets from
// many addresses get through the driver's checks). Needs the virtual clock.
#pragma once
#include <cstddef>
#include <cstdint>

int NetFuzzDatagram(const uint8_t* data, size_t size);

// Closes the layer the datagrams went to, giving back its DOS memory, and empties the node
// table they filled; the next datagram opens a new layer.
void NetFuzzClose();
