// The network layer: reliable, ordered application messages between up to ten nodes (0 is
// this machine), over the IPX transport or a serial link. Stop and wait: at most one message
// per node is unacknowledged; the rest wait, oldest first, in one 10000-byte send queue.
// Nothing runs in the background: NetPoll (from the checkpoint) receives, delivers, sends
// again what is overdue, moves the queue and broadcasts this machine's node status.
//
// The layer is an object (several live side by side in tests, each with its own driver);
// the free functions below act on the program's one instance.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "flow/ipx.h"

class DatagramChannel;
class IpxDriver;

// Control types; application messages are 0 to 17.
constexpr uint32_t kNetAck = 0xF000000A;
constexpr uint32_t kNetResend = 0xF000000B;
constexpr uint32_t kNetNodeJoined = 0xF000000C;
constexpr uint32_t kNetNodeLeft = 0xF000000D;

constexpr int32_t kNetNodes = 10;
constexpr int32_t kNetMaxData = 536;
constexpr int32_t kNetQueueSize = 10000;
constexpr int32_t kNetQueueRecordHeader = 12;
constexpr int32_t kNetAllNodes = 100;
constexpr int32_t kNetBroadcast = -1;

enum NetTransport : int32_t { kNetNone = 0, kNetIpx = 1, kNetSerial = 2, kNetModem = 3 };

struct NetNodeSlot {
  int32_t rxSeq = 0;
  int32_t txSeq = 0;
  int32_t acked = 0;
  int32_t sentTime = 0;
  uint32_t lastType = 0;
  int32_t lastLen = 0;
  int32_t retries = 0;
  int32_t state = 0;  // 0 never heard from, 1 connected, 2 lost or left
  uint8_t data[kNetMaxData] = {};
};

struct NetSession {
  NetNodeSlot slots[kNetNodes];
  int32_t type = kNetNone;
  IpxLink* ipx = nullptr;
  uint8_t open = 0;
};

using NetDeliverFn = std::function<void(int32_t node, uint32_t type, const uint8_t* data, int32_t length)>;

// What the layer calls upward and outward; the program's instance uses the game's own.
struct NetHooks {
  NetDeliverFn deliver;                          // NetDeliver
  std::function<void(int32_t)> sendStatus;       // SendMyStatus
  std::function<int32_t(int32_t)> nodeState;     // the node table's state of a node
  std::function<void()> fileStep;                // SendFileBlocks
  std::function<void()> resetTable;              // ResetNodeTable
  std::function<void(const uint8_t*)> nodeOpened;  // NameMeFromNode, with the own 6-byte IPX node
  std::function<void()> drainIdle;               // each pass of NetClose's drain (may be empty)
  std::function<std::unique_ptr<DatagramChannel>()> openChannel;  // the IPX driver's datagrams
};

// The serial link's calls (serial cable and modem).
struct NetSerialOps {
  std::function<int32_t()> byteTime;
  std::function<int32_t()> errorRate;
  std::function<int32_t()> queueDepth;
  std::function<int(int32_t node, uint32_t type, int32_t sequence, const uint8_t* data, int32_t length)> send;
  std::function<void(IpxReceiveFn callback, void* context)> poll;
  std::function<void()> close;
  std::function<void(int32_t transport)> openDialog;
};

class NetLayer {
 public:
  NetLayer();
  ~NetLayer();
  NetLayer(const NetLayer&) = delete;
  NetLayer& operator=(const NetLayer&) = delete;

  int Open(int32_t transport);                 // NetOpen
  int Close();                                 // NetClose
  int Send(int32_t destination, uint32_t type, const void* data, int32_t length);  // NetSend
  int Poll();                                  // NetPoll
  int32_t Type() const { return type_; }       // GetNetType
  int32_t QueueFill() const;                   // GetNetQueueFill
  int IsBusy() const;                          // IsNetBusy
  int32_t NodeRetries(int32_t node) const;     // GetNodeRetries
  void QueueDropNode(int32_t node);            // NetQueueDropNode
  void ForceStatus() { forceStatus_ = true; }

  // The inner steps.
  int CanSend(int32_t node) const;             // NetCanSend
  int Transmit(int32_t node, uint32_t type, const void* data, int32_t length);  // NetTransmit
  int Receive(const NetDeliverFn& deliver, int32_t node, uint32_t type, int32_t sequence, const uint8_t* data,
              int32_t length);                 // NetReceive
  int Service(const NetDeliverFn& deliver);    // NetService
  void FlushOne();                             // NetFlushOne
  int NetQueueAppend(int32_t destination, uint32_t type, int32_t length, const void* data);
  int NetQueuePeek(int32_t* destination, uint32_t* type, int32_t* length, const uint8_t** data) const;
  int NetQueuePop();
  int32_t NetQueueUsed() const { return int32_t(queueUsed_); }
  int NetQueueHasNode(int32_t node) const;

  NetSession* Session() { return session_.get(); }
  IpxDriver* Driver() { return driver_.get(); }
  bool InService() const { return inService_; }

  NetHooks hooks;
  NetSerialOps serial;

 private:
  bool NetSessionOpen(int32_t transport);
  void NetSessionClose();
  void NetQueueAlloc();
  void NetQueueFree();
  void NetQueueRemoveAt(size_t offset);
  static void NetTransportReceive(void* self, int32_t node, uint32_t type, int32_t sequence, const uint8_t* data,
                                  int32_t length);

  int32_t type_ = kNetNone;
  std::unique_ptr<NetSession> session_;
  std::unique_ptr<IpxLink> link_;
  std::unique_ptr<IpxDriver> driver_;
  std::vector<uint8_t> queue_;  // empty when not allocated
  size_t queueUsed_ = 0;
  bool closing_ = false;
  bool inService_ = false;
  bool forceStatus_ = false;
  uint32_t lastPeriod_ = 0;
  bool toggle_ = false;
  int32_t lastErrorRate_ = 0;
  const NetDeliverFn* passDeliver_ = nullptr;
  bool passReceived_ = false;
};

// The program's instance.
NetLayer& TheNetLayer();

int NetworkInit();
int NetOpen(int32_t transport);
int NetClose();
int32_t GetNetType();
int NetSend(int32_t destination, uint32_t type, const void* data, int32_t length);
int NetPoll();
void NetDeliver(int32_t node, uint32_t type, const uint8_t* data, int32_t length);
int32_t GetNetQueueFill();
int IsNetBusy();
int32_t GetNodeRetries(int32_t node);
void NetQueueDropNode(int32_t node);
// Raised by the node table when this machine's own record changes.
void SetNetForceStatus();
