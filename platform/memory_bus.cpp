// The memory bus: every endpoint has a queue of (sender, bytes); a send appends to the
// receiver's queue at once, so delivery order is send order and nothing depends on timing.
// A datagram for an endpoint that has left the bus vanishes, as on a network.
#include <algorithm>
#include <cstring>
#include <map>

#include "platform/datagram.h"

namespace {
constexpr uint16_t kFirstBusPort = 50000;
struct Datagram {
  NetAddr from;
  std::vector<uint8_t> bytes;
};
}  // namespace

struct MemoryBus::Impl {
  std::map<uint16_t, std::deque<Datagram>> queues;  // by port; 127.0.0.1 for all
  uint16_t nextPort = kFirstBusPort;
};

namespace {
class BusEndpoint : public DatagramChannel {
 public:
  BusEndpoint(MemoryBus::Impl* bus, uint16_t port) : bus_(bus) {
    self_.ip[0] = 127;
    self_.ip[3] = 1;
    self_.port = port;
    bus_->queues[port];
  }
  ~BusEndpoint() override { bus_->queues.erase(self_.port); }

  NetAddr LocalAddress() const override { return self_; }

  int Send(const NetAddr& to, const uint8_t* data, size_t size) override {
    auto it = bus_->queues.find(to.port);
    if (it == bus_->queues.end() || to.ip[0] != 127 || to.ip[3] != 1) return 0;
    it->second.push_back(Datagram{self_, std::vector<uint8_t>(data, data + size)});
    return 0;
  }

  int Receive(NetAddr* from, uint8_t* buffer, size_t capacity) override {
    std::deque<Datagram>& q = bus_->queues[self_.port];
    if (q.empty()) return -1;
    Datagram d = std::move(q.front());
    q.pop_front();
    *from = d.from;
    if (!d.bytes.empty()) std::memcpy(buffer, d.bytes.data(), std::min(capacity, d.bytes.size()));
    return int(d.bytes.size());
  }

  std::vector<NetAddr> BroadcastTargets() override {
    std::vector<NetAddr> out;
    for (const auto& [port, q] : bus_->queues) {
      if (port == self_.port) continue;
      NetAddr a = self_;
      a.port = port;
      out.push_back(a);
    }
    return out;
  }

 private:
  MemoryBus::Impl* bus_;
  NetAddr self_;
};
}  // namespace

MemoryBus::MemoryBus() : impl_(std::make_unique<Impl>()) {}
MemoryBus::~MemoryBus() = default;

std::unique_ptr<DatagramChannel> MemoryBus::NewEndpoint() {
  return std::make_unique<BusEndpoint>(impl_.get(), impl_->nextPort++);
}

void MemoryBus::Inject(const NetAddr& to, const NetAddr& from, const uint8_t* data, size_t size) {
  auto it = impl_->queues.find(to.port);
  if (it == impl_->queues.end()) return;
  it->second.push_back(Datagram{from, size ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>()});
}

size_t MemoryBus::Waiting(const NetAddr& at) const {
  auto it = impl_->queues.find(at.port);
  return it == impl_->queues.end() ? 0 : it->second.size();
}
