// One network layer lives until NetFuzzClose, so state builds up across datagrams as it would
// on a machine that stays on the network. Each datagram moves the virtual clock on by 60 ms,
// so resends and losses happen too.
#include "tests/support/net_fuzz.h"

#include <cstring>

#include "flow/network.h"
#include "flow/node_status.h"
#include "platform/clock.h"
#include "platform/datagram.h"
#include "platform/ipx_driver.h"

namespace {
constexpr uint64_t kStepMs = 60;

struct FuzzNet {
  MemoryBus bus;
  NetLayer layer;
  NetAddr self;
  FuzzNet() {
    layer.hooks.openChannel = [this] {
      std::unique_ptr<DatagramChannel> c = bus.NewEndpoint();
      self = c->LocalAddress();
      return c;
    };
    // The status goes out through this layer, so sequenced sends and resends run as well.
    layer.hooks.sendStatus = [this](int32_t destination) {
      uint8_t packed[kNodeStatusSize];
      PackNodeStatus(GetNodeStatus(0), packed);
      layer.Send(destination, kNodeStatusMessage, packed, kNodeStatusSize);
    };
    layer.hooks.deliver = [this](int32_t node, uint32_t type, const uint8_t* data, int32_t length) {
      if (type == kNetNodeLeft && node != 0) layer.QueueDropNode(node);
      NetDeliver(node, type, data, length);
    };
    layer.Open(kNetIpx);
  }
};

// A fuzzer run keeps the layer to its end; a test closes it with NetFuzzClose.
FuzzNet* gNet = nullptr;
}  // namespace

int NetFuzzDatagram(const uint8_t* data, size_t size) {
  if (!gNet) gNet = new FuzzNet;
  FuzzNet* net = gNet;
  if (!ClockIsVirtual()) ClockUseVirtual();
  NetAddr from;
  from.ip[0] = 127;
  from.ip[3] = 1;
  from.port = 40000;
  if (size >= ipx::kHeaderSize && (data[0] & 1) == 0) {
    std::memcpy(from.ip, data + ipx::kHdrSrcNode, 4);
    from.port = uint16_t(data[ipx::kHdrSrcNode + 4] << 8 | data[ipx::kHdrSrcNode + 5]);
  }
  net->bus.Inject(net->self, from, data, size);
  net->layer.Poll();
  ClockAdvanceMs(kStepMs);
  return 0;
}

void NetFuzzClose() {
  delete gNet;
  gNet = nullptr;
  ResetNodeTable();  // the statuses the datagrams brought
}
