// Datagrams between the machines of a network game, below the IPX driver. One small
// interface with three channels: UDP on the loopback interface (the real one), a memory bus
// (several endpoints in one process, deterministic, for tests) and a fault channel that wraps
// either and damages, repeats, drops or reorders what it sends, from a seeded generator of its
// own. Nothing here blocks: a receive with nothing waiting returns at once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// An endpoint: IPv4 address and UDP port (host order).
struct NetAddr {
  uint8_t ip[4] = {0, 0, 0, 0};
  uint16_t port = 0;
  bool operator==(const NetAddr&) const = default;
};

// The largest datagram a channel hands up whole; a longer one reports its true size but only
// this many bytes are copied.
constexpr size_t kDatagramMax = 2048;

class DatagramChannel {
 public:
  virtual ~DatagramChannel() = default;
  virtual NetAddr LocalAddress() const = 0;
  // 0 when the datagram went out (or vanished on the way, as datagrams may), 1 when refused.
  virtual int Send(const NetAddr& to, const uint8_t* data, size_t size) = 0;
  // The size of the next waiting datagram (copying at most `capacity` bytes) and its sender,
  // or -1 when nothing waits.
  virtual int Receive(NetAddr* from, uint8_t* buffer, size_t capacity) = 0;
  // Every other endpoint that a broadcast reaches.
  virtual std::vector<NetAddr> BroadcastTargets() = 0;
};

// UDP on 127.0.0.1, one non-blocking socket on a port the system picks. The rendezvous
// directory (U5IPX, else "tarvelon-ipx" under XDG_RUNTIME_DIR or a per-user folder in the
// temporary directory) stands for the network's broadcast: each open channel keeps one file
// there named after its process and port. `announce` false leaves the directory alone (a
// second address of a process that must not be broadcast to). Null when no socket opens.
std::unique_ptr<DatagramChannel> OpenUdpChannel(bool announce = true);
// The rendezvous directory in use (created private to the user when missing).
std::string RendezvousDirectory();

// A channel for the network layer: UDP, wrapped in a fault channel when U5NETFAULT is set.
std::unique_ptr<DatagramChannel> OpenNetworkChannel();

// In-process network: endpoints 127.0.0.1:50000 upward, delivered in send order.
class MemoryBus {
 public:
  MemoryBus();
  ~MemoryBus();
  MemoryBus(const MemoryBus&) = delete;
  MemoryBus& operator=(const MemoryBus&) = delete;
  // A new endpoint; it leaves the bus when destroyed (a vanished machine).
  std::unique_ptr<DatagramChannel> NewEndpoint();
  // Puts a raw datagram into `to`'s queue as if `from` had sent it.
  void Inject(const NetAddr& to, const NetAddr& from, const uint8_t* data, size_t size);
  // Datagrams waiting for an endpoint.
  size_t Waiting(const NetAddr& at) const;
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// What the fault channel does to each datagram sent, in percent, and its seed.
struct FaultConfig {
  int loss = 0;       // dropped
  int dup = 0;        // sent twice at once
  bool shuffle = false;  // the datagrams of one burst (between two receives) go out shuffled
  int hold = 0;       // held back until after the next burst
  int trunc = 0;      // cut short (possibly below a header)
  int pad = 0;        // padded beyond 576 bytes
  int forge = 0;      // a byte of the header's source address changed
  int third = 0;      // sent from another address (needs a third channel)
  uint64_t seed = 1;
};
// Parses "loss=30,dup=10,shuffle=1,seed=7"; false on an unknown key or a bad number.
bool ParseFaultConfig(const std::string& text, FaultConfig* config);

// Wraps `inner`; `third` (may be null) is the other address for the "third" fault.
std::unique_ptr<DatagramChannel> MakeFaultChannel(std::unique_ptr<DatagramChannel> inner,
                                                  const FaultConfig& config,
                                                  std::unique_ptr<DatagramChannel> third = nullptr);
