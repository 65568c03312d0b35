// The serial-communications library: a port object with interrupt-driven
// receive and transmit buffers, a link object over it that reads and writes single bytes and
// reports buffer and line status. Here the buffers are plain rings, and bytes move between
// them and the far end only inside the link's own calls (read, write, buffer status, line
// status refresh): no thread, no blocking, never faster than the buffers allow.
//
// The far end of port N (0..3) comes from U5COM1..U5COM4:
//   unix:<path>  (default "comN.sock" in the IPX rendezvous directory) the first process to
//                open listens, the second connects; a vanished peer is an unplugged cable;
//   pty:<path>   a pseudo-terminal pair, the slave's name passed through the file at <path>;
//   tty:<device> a real serial device (raw, 8N1, the link's baud), with carrier detect and
//                ring indicator from its modem lines;
//   mem:<name>   an in-process pair (tests): two opens of one name are cabled together (a
//                side closed may be opened again); bytes move at the baud rate on the
//                platform clock.
// A modem object (platform/serial_modem.h) puts its Hayes emulator in place of any far end
// but a real device.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int kSerialNoByte = -802;

// A fixed-size byte ring.
class ByteRing {
 public:
  explicit ByteRing(size_t capacity) : buf_(capacity) {}
  size_t Size() const { return count_; }
  size_t Capacity() const { return buf_.size(); }
  size_t Free() const { return buf_.size() - count_; }
  bool Push(uint8_t b);
  int Pop();  // the byte, or -1 when empty
  size_t Peek(uint8_t* out, size_t max) const;  // copies the oldest bytes without taking them
  void Drop(size_t n);
  void Clear() { head_ = count_ = 0; }

 private:
  std::vector<uint8_t> buf_;
  size_t head_ = 0;
  size_t count_ = 0;
};

// The far end of a port: moves bytes out of `tx` and into `rx`.
class SerialLine {
 public:
  virtual ~SerialLine() = default;
  virtual void Pump(ByteRing& rx, ByteRing& tx, int32_t baud) = 0;
  virtual bool CarrierDetect() const = 0;
  virtual bool RingIndicator() const { return false; }
  // A real serial device (a modem there is a real one).
  virtual bool IsDevice() const { return false; }
  // Drops the data-terminal-ready line for a moment: a modem hangs up at once.
  virtual void DropLine() {}
};

class SerialPortObject {
 public:
  // Null when the port number is outside 0..3 or its far end cannot be had.
  static std::unique_ptr<SerialPortObject> Open(int port, int base, int irq, size_t rxSize, size_t txSize);
  SerialPortObject(int port, int irq, size_t rxSize, size_t txSize, std::unique_ptr<SerialLine> line);
  ~SerialPortObject();
  int Port() const { return port_; }
  int Irq() const { return irq_; }

  // Puts another far end in place of the cable (the modem emulator does that).
  void ReplaceLine(std::unique_ptr<SerialLine> line) { line_ = std::move(line); }
  SerialLine* Line() { return line_.get(); }

 private:
  friend class SerialLinkObject;
  void Pump(int32_t baud);
  int port_;
  int irq_;
  ByteRing rx_;
  ByteRing tx_;
  std::unique_ptr<SerialLine> line_;
};

class SerialLinkObject {
 public:
  explicit SerialLinkObject(SerialPortObject* port) : port_(port) {}
  // The byte, or kSerialNoByte when none waits.
  int ReadByte();
  // 0 when the byte went into the transmit buffer, 1 when the buffer was full.
  int WriteByte(uint8_t byte);
  void BufferStatus(int32_t* txWaiting, int32_t* txSize, int32_t* rxWaiting);
  // Baud, parity ('N', 'E', 'O'), data bits, stop bits: 0 when accepted.
  int SetLine(int32_t baud, char parity, int dataBits, int stopBits);
  void RefreshLineStatus();
  bool CarrierDetect() const { return carrier_; }
  bool RingIndicator() const { return ring_; }
  int32_t Baud() const { return baud_; }

 private:
  SerialPortObject* port_;
  int32_t baud_ = 2400;
  bool carrier_ = false;
  bool ring_ = false;
};

// Damage done by the in-process pair to the bytes one side sends (0 = never).
struct SerialWireFaults {
  int dropEvery = 0;    // every n-th byte is lost
  int flipEvery = 0;    // every n-th byte has a bit flipped
  int noiseEvery = 0;   // a random byte is inserted after every n-th byte
  int64_t cutAfter = -1;  // the cable is cut after this many bytes (-1 never)
  uint64_t seed = 1;
};
// Sets the faults for the bytes that side `side` (0 first opener, 1 second) of the in-process
// pair `name` sends; the pair is made if it does not exist yet.
void SetSerialWireFaults(const std::string& name, int side, const SerialWireFaults& faults);
// Forgets every in-process pair.
void ResetSerialMemoryPairs();

// The backend text for port N (0..3): U5COMn, or the default "unix:" path.
std::string SerialBackendSpec(int port);
