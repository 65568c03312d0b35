// The serial library and its far ends: a Unix socket, a pseudo-terminal pair, a real
// device and an in-process pair for tests.
#include "platform/serial_port.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <random>

#include "platform/clock.h"
#include "platform/datagram.h"

// Writes at the slot count_ past head_, wrapping at the end; a full ring refuses the byte and
// keeps its contents. E.g. capacity 8, head_ 6, count_ 3: the byte lands at index 1.
bool ByteRing::Push(uint8_t b) {
  if (count_ == buf_.size()) return false;
  buf_[(head_ + count_) % buf_.size()] = b;
  ++count_;
  return true;
}

// Copies from head_ onward, wrapping, without moving head_ or count_, so a caller can Drop only
// the part the far end actually accepted.
size_t ByteRing::Peek(uint8_t* out, size_t max) const {
  size_t n = std::min(max, count_);
  for (size_t i = 0; i < n; ++i) out[i] = buf_[(head_ + i) % buf_.size()];
  return n;
}

// Clamps n to the bytes held, so dropping more than Size() just empties the ring.
void ByteRing::Drop(size_t n) {
  n = std::min(n, count_);
  head_ = (head_ + n) % buf_.size();
  count_ -= n;
}

// The byte is widened to int so values 0..255 never collide with the -1 empty marker.
int ByteRing::Pop() {
  if (count_ == 0) return -1;
  uint8_t b = buf_[head_];
  head_ = (head_ + 1) % buf_.size();
  --count_;
  return b;
}

namespace {

// Adds O_NONBLOCK to the existing status flags rather than replacing them; reads and writes then
// return EAGAIN instead of waiting, which PumpFd depends on.
void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Moves waiting bytes between a file descriptor and the rings, as much as each side takes.
// False when the far end has gone (end of file or a hard error).
bool PumpFd(int fd, ByteRing& rx, ByteRing& tx, bool socket) {
  uint8_t buf[1024];
  // Transmit first: peek, write, then drop only what was written, so a short or refused write
  // leaves the rest in tx for the next pump.
  while (tx.Size() > 0) {
    size_t n = tx.Peek(buf, sizeof buf);
    // MSG_NOSIGNAL keeps a socket whose peer closed from raising SIGPIPE; the send fails with an
    // error instead and the line is reported gone.
    ssize_t w = socket ? ::send(fd, buf, n, MSG_NOSIGNAL) : ::write(fd, buf, n);
    if (w < 0) {
      // Would-block and interrupted writes only end this round; any other error means the far end
      // has gone.
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
      return false;
    }
    tx.Drop(size_t(w));
    // A short write means the far end is full for now, so another try would only get EAGAIN.
    if (size_t(w) < n) break;
  }
  // Reads no more than rx can hold, so bytes are never read and then lost; while rx is full they
  // stay in the kernel.
  while (rx.Free() > 0) {
    size_t want = std::min(rx.Free(), sizeof buf);
    ssize_t r = ::read(fd, buf, want);
    // Zero from read is end of file: the peer closed.
    if (r == 0) return false;
    // No data now keeps the line up; on a hard error errno is left for the caller, which PtyLine
    // inspects for EIO.
    if (r < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    // Push cannot fail here because want was capped at rx.Free().
    for (ssize_t i = 0; i < r; ++i) rx.Push(buf[i]);
    // Fewer bytes than asked means the descriptor is drained for now.
    if (size_t(r) < want) break;
  }
  return true;
}

// ---- Unix socket: first opener listens, second connects ----

class UnixLine : public SerialLine {
 public:
  // Only the address is kept; no socket exists until Plug runs.
  explicit UnixLine(const sockaddr_un& addr) : addr_(addr) {}
  // Only the side that bound the path removes the socket file, so a connecting side never deletes
  // the listener's path.
  ~UnixLine() override {
    if (conn_ >= 0) ::close(conn_);
    if (listen_ >= 0) {
      ::close(listen_);
      ::unlink(addr_.sun_path);
    }
  }
  // Each pump retries Plug first, so a peer that appears later is picked up with no separate call;
  // the baud is ignored because the socket moves bytes as fast as both sides pump.
  void Pump(ByteRing& rx, ByteRing& tx, int32_t) override {
    if (conn_ < 0) Plug();
    if (conn_ < 0) {
      tx.Clear();  // an unplugged cable carries nothing
      return;
    }
    errno = 0;
    // On end of file or a hard error the connection is closed; the next Pump goes back through
    // Plug, which accepts a new peer if this side listens or connects again otherwise.
    if (!PumpFd(conn_, rx, tx, true)) {
      ::close(conn_);
      conn_ = -1;
    }
  }
  // A listener still waiting for its peer reports no carrier.
  bool CarrierDetect() const override { return conn_ >= 0; }

  // A listener only accepts and never also connects; otherwise a fresh socket tries to connect,
  // and if nobody serves the path this side binds it and becomes the listener.
  void Plug() {
    if (listen_ >= 0) {
      // The listening socket is non-blocking, so accept returns at once when no peer waits and
      // conn_ stays -1 until a later pump.
      int fd = ::accept(listen_, nullptr, nullptr);
      if (fd >= 0) {
        SetNonBlocking(fd);
        conn_ = fd;
      }
      return;
    }
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return;
    SetNonBlocking(fd);
    // Only an immediate success counts as connected; any failure falls through to the errno
    // checks.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr_), sizeof addr_) == 0) {
      conn_ = fd;
      return;
    }
    // errno is saved before close, which may overwrite it.
    int err = errno;
    ::close(fd);
    // ECONNREFUSED means a socket file exists with no listener behind it; ENOENT means no file
    // yet. Any other error leaves things as they are until the next pump.
    if (err != ECONNREFUSED && err != ENOENT) return;
    // Nobody serves the path: take it over and wait for the other end.
    if (err == ECONNREFUSED) ::unlink(addr_.sun_path);
    // A new socket is needed because the one that failed to connect was closed.
    fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return;
    SetNonBlocking(fd);
    // Backlog 1: the line takes a single peer. If another process bound the path first, bind fails
    // and this side tries to connect again at the next pump.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr_), sizeof addr_) != 0 || ::listen(fd, 1) != 0) {
      ::close(fd);
      return;
    }
    listen_ = fd;
  }

 private:
  sockaddr_un addr_;
  // Stays open after a peer leaves, so the next peer can be accepted.
  int listen_ = -1;
  // -1 while unplugged.
  int conn_ = -1;
};

// Null only for an empty path or one too long; a line is returned even when no peer is there yet,
// since Plug is retried at every pump.
std::unique_ptr<SerialLine> OpenUnixLine(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The length check leaves room for the terminating NUL that memcpy copies.
  if (path.empty() || path.size() >= sizeof addr.sun_path) return nullptr;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  auto line = std::make_unique<UnixLine>(addr);
  // Tries at once, so the first opener claims the path as listener before another process arrives.
  line->Plug();
  return line;
}

// ---- pseudo-terminal pair ----

void MakeRaw(int fd) {
  // Raw mode turns off line editing, echo and character translation so bytes pass unchanged; if
  // the attributes cannot be read nothing changes.
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return;
  ::cfmakeraw(&t);
  ::tcsetattr(fd, TCSANOW, &t);
}

class PtyLine : public SerialLine {
 public:
  PtyLine(int fd, std::string path, bool master) : fd_(fd), path_(std::move(path)), master_(master) {}
  // Only the side that made the pair removes the name file.
  ~PtyLine() override {
    ::close(fd_);
    if (master_) ::unlink(path_.c_str());
  }
  // The baud is ignored; a pseudo-terminal moves bytes as fast as both sides pump.
  void Pump(ByteRing& rx, ByteRing& tx, int32_t) override {
    // errno is read after PumpFd, so a leftover EIO from an earlier call must not mark the carrier
    // down.
    errno = 0;
    bool up = PumpFd(fd_, rx, tx, false);
    // The master reads EIO while no slave has the terminal open.
    carrier_ = up && errno != EIO;
    // With the carrier down pending output is discarded, as on an unplugged cable.
    if (!carrier_) tx.Clear();
  }
  bool CarrierDetect() const override { return carrier_; }

 private:
  int fd_;
  std::string path_;
  bool master_;
  // Starts true, so a fresh line counts as connected until the first pump says otherwise.
  bool carrier_ = true;
};

// A second opener reads the slave name from the file and opens that slave; a missing, unreadable
// or unusable name falls through to making a new pair and publishing its slave name there.
std::unique_ptr<SerialLine> OpenPtyLine(const std::string& path) {
  if (path.empty()) return nullptr;
  if (FILE* f = std::fopen(path.c_str(), "r")) {
    // Zero-filled and read with one byte to spare, so name is always terminated.
    char name[128] = {};
    size_t n = std::fread(name, 1, sizeof name - 1, f);
    std::fclose(f);
    while (n > 0 && (name[n - 1] == '\n' || name[n - 1] == '\r')) name[--n] = 0;
    // Only a terminal slave is opened, whatever the file says.
    if (std::strncmp(name, "/dev/pts/", 9) == 0 && std::strstr(name, "..") == nullptr) {
      int fd = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK);
      // isatty rejects a file that is not a terminal.
      if (fd >= 0 && ::isatty(fd)) {
        MakeRaw(fd);
        return std::make_unique<PtyLine>(fd, path, false);
      }
      if (fd >= 0) ::close(fd);
    }
  }
  int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (fd < 0) return nullptr;
  // grantpt and unlockpt let the slave be opened by another process; without a slave name there is
  // nothing to publish, so the pair is dropped.
  if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || !::ptsname(fd)) {
    ::close(fd);
    return nullptr;
  }
  SetNonBlocking(fd);
  MakeRaw(fd);
  std::string slave = ::ptsname(fd);
  // Written to a side file and renamed over path, so a reader never sees a half-written name.
  std::string temp = path + ".new";
  FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) {
    ::close(fd);
    return nullptr;
  }
  std::fprintf(f, "%s\n", slave.c_str());
  std::fclose(f);
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PtyLine>(fd, path, true);
}

// ---- a real serial device ----

speed_t SpeedFor(int32_t baud) {
  // Rates not listed fall to the default as well: a link set to 300 runs the device at 19200.
  switch (baud) {
    case 115200: return B115200;
    case 57600: return B57600;
    case 38400: return B38400;
    case 19200: return B19200;
    case 9600: return B9600;
    case 4800: return B4800;
    case 2400: return B2400;
    default: return B19200;  // 14400 has no termios speed; the next above
  }
}

class TtyLine : public SerialLine {
 public:
  explicit TtyLine(int fd) : fd_(fd) {}
  ~TtyLine() override { ::close(fd_); }
  void Pump(ByteRing& rx, ByteRing& tx, int32_t baud) override {
    // baud_ starts at 0, so the first pump always programs the device speed.
    if (baud != baud_) {
      termios t{};
      // If the attributes cannot be read the speed is left as it is, but baud_ is still updated,
      // so it is not retried.
      if (::tcgetattr(fd_, &t) == 0) {
        ::cfsetspeed(&t, SpeedFor(baud));
        ::tcsetattr(fd_, TCSANOW, &t);
      }
      baud_ = baud;
    }
    // Once kDtrDropNs (200 ms) have passed since DropLine, DTR is raised again.
    if (dtrDown_ && ClockNowNs() - dtrDownNs_ >= kDtrDropNs) {
      int dtr = TIOCM_DTR;
      ::ioctl(fd_, TIOCMBIS, &dtr);
      dtrDown_ = false;
    }
    // The result is ignored: carrier comes from the modem status lines, not from read or write
    // errors.
    PumpFd(fd_, rx, tx, false);
    int bits = 0;
    // If the status query fails, the previous carrier and ring values are kept.
    if (::ioctl(fd_, TIOCMGET, &bits) == 0) {
      carrier_ = (bits & TIOCM_CAR) != 0;
      ring_ = (bits & TIOCM_RNG) != 0;
    }
  }
  bool CarrierDetect() const override { return carrier_; }
  bool RingIndicator() const override { return ring_; }
  bool IsDevice() const override { return true; }
  // DTR goes down now and back up at a later pump, so nothing waits.
  void DropLine() override {
    int dtr = TIOCM_DTR;
    ::ioctl(fd_, TIOCMBIC, &dtr);
    // The down time runs from here; how far past 200 ms DTR stays down depends on when Pump next
    // runs.
    dtrDownNs_ = ClockNowNs();
    dtrDown_ = true;
  }

 private:
  static constexpr uint64_t kDtrDropNs = 200000000;
  bool dtrDown_ = false;
  uint64_t dtrDownNs_ = 0;
  int fd_;
  int32_t baud_ = 0;
  bool carrier_ = false;
  bool ring_ = false;
};

std::unique_ptr<SerialLine> OpenTtyLine(const std::string& device) {
  if (device.empty()) return nullptr;
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  if (!::isatty(fd)) {
    ::close(fd);
    return nullptr;
  }
  termios t{};
  if (::tcgetattr(fd, &t) == 0) {
    ::cfmakeraw(&t);
    // CLOCAL stops the modem control lines from governing the port (carrier is read through the
    // status ioctl instead); CREAD turns the receiver on.
    t.c_cflag |= CLOCAL | CREAD;
    // Clearing parity, the second stop bit and the size bits before setting CS8 gives 8N1.
    t.c_cflag &= ~(PARENB | CSTOPB | CSIZE);
    t.c_cflag |= CS8;
    ::tcsetattr(fd, TCSANOW, &t);
  }
  return std::make_unique<TtyLine>(fd);
}

// ---- in-process pair ----

struct MemoryPair {
  // wire holds bytes in flight; lastNs is the clock time up to which sending time has been used;
  // sent counts bytes for the fault rules; cut is set once cutAfter is passed.
  struct Direction {
    std::deque<uint8_t> wire;
    uint64_t lastNs = 0;
    int64_t sent = 0;
    SerialWireFaults faults;
    // Seeded with 1 unless SetSerialWireFaults reseeds it, so flips and noise repeat for a given
    // seed.
    std::mt19937_64 rng{1};
    bool cut = false;
  };
  Direction dir[2];  // dir[s]: bytes that side s sends
  // Set while a MemoryLine holds that side; carrier needs both.
  bool alive[2] = {false, false};
};

// Pairs stay here until ResetSerialMemoryPairs, even after both sides close.
std::map<std::string, std::shared_ptr<MemoryPair>>& MemoryPairs() {
  static std::map<std::string, std::shared_ptr<MemoryPair>> pairs;
  return pairs;
}

class MemoryLine : public SerialLine {
 public:
  // The side's send clock starts now, so no sending time builds up before the open.
  MemoryLine(std::shared_ptr<MemoryPair> pair, int side) : pair_(std::move(pair)), side_(side) {
    pair_->alive[side_] = true;
    pair_->dir[side_].lastNs = ClockNowNs();
  }
  // Only the flag is cleared; the wires keep their bytes until a side is opened again.
  ~MemoryLine() override { pair_->alive[side_] = false; }

  void Pump(ByteRing& rx, ByteRing& tx, int32_t baud) override {
    MemoryPair::Direction& out = pair_->dir[side_];
    uint64_t now = ClockNowNs();
    // With nothing to send, no carrier or no rate, the clock is pulled up to now so idle time is
    // never saved up and spent later as a burst.
    if (!CarrierDetect() || tx.Size() == 0 || baud <= 0) {
      if (!CarrierDetect()) tx.Clear();
      out.lastNs = now;
    } else {
      // Ten bit times a byte (start, 8 data, stop).
      uint64_t nsPerByte = 10000000000ull / uint64_t(baud);
      // E.g. 9600 baud gives 1041666 ns a byte; after 5 ms, 4 bytes go and lastNs advances by
      // exactly 4 byte times, keeping the 0.83 ms rest for the next pump.
      while (tx.Size() > 0 && now - out.lastNs >= nsPerByte) {
        out.lastNs += nsPerByte;
        Send(out, uint8_t(tx.Pop()));
      }
      // Once tx is empty the rest is dropped, so the next burst is timed from this pump.
      if (tx.Size() == 0) out.lastNs = now;
    }
    MemoryPair::Direction& in = pair_->dir[1 - side_];
    // Delivery is not paced, since pacing happened on the sending side; bytes that do not fit in
    // rx stay on the wire.
    while (!in.wire.empty() && rx.Free() > 0) {
      rx.Push(in.wire.front());
      in.wire.pop_front();
    }
  }
  // A cut in either direction takes the carrier down on both sides.
  bool CarrierDetect() const override {
    return pair_->alive[0] && pair_->alive[1] && !pair_->dir[0].cut && !pair_->dir[1].cut;
  }

 private:
  // Every byte is counted, dropped ones too, so dropEvery 3 loses bytes 3, 6 and 9; the checks run
  // cut, drop, flip, noise, so a dropped byte is never flipped and gets no noise after it.
  void Send(MemoryPair::Direction& out, uint8_t b) {
    const SerialWireFaults& f = out.faults;
    int64_t n = ++out.sent;
    // With cutAfter 0 the first byte already cuts; the byte that trips the cut is not delivered.
    if (f.cutAfter >= 0 && n > f.cutAfter) {
      out.cut = true;
      return;
    }
    if (f.dropEvery > 0 && n % f.dropEvery == 0) return;
    if (f.flipEvery > 0 && n % f.flipEvery == 0) b ^= uint8_t(1u << (out.rng() % 8));
    out.wire.push_back(b);
    // The noise byte follows the real byte on the wire.
    if (f.noiseEvery > 0 && n % f.noiseEvery == 0) out.wire.push_back(uint8_t(out.rng()));
  }
  std::shared_ptr<MemoryPair> pair_;
  int side_;
};

// Makes the pair on first use, so faults can be set before either side opens.
std::shared_ptr<MemoryPair>& PairNamed(const std::string& name) {
  auto& p = MemoryPairs()[name];
  if (!p) p = std::make_shared<MemoryPair>();
  return p;
}

// Takes the lowest free side; a third open of a name whose two sides are both in use gets null.
std::unique_ptr<SerialLine> OpenMemoryLine(const std::string& name) {
  auto& pair = PairNamed(name);
  // A side whose process has gone may be plugged in again; what was on its wire is lost.
  for (int side = 0; side < 2; ++side) {
    if (pair->alive[side]) continue;
    // Both directions are emptied, and cuts are cleared; faults, rng state and the sent counts are
    // kept.
    pair->dir[side].wire.clear();
    pair->dir[1 - side].wire.clear();
    pair->dir[side].cut = pair->dir[1 - side].cut = false;
    return std::make_unique<MemoryLine>(pair, side);
  }
  return nullptr;
}

// rfind at position 0 matches only at the start; a spec with no known prefix gives null.
std::unique_ptr<SerialLine> OpenLine(const std::string& spec) {
  auto starts = [&](const char* prefix) { return spec.rfind(prefix, 0) == 0; };
  if (starts("unix:")) return OpenUnixLine(spec.substr(5));
  if (starts("pty:")) return OpenPtyLine(spec.substr(4));
  if (starts("mem:")) return OpenMemoryLine(spec.substr(4));
  if (starts("tty:")) return OpenTtyLine(spec.substr(4));
  return nullptr;
}

}  // namespace

// Reseeding restarts the random sequence, so the same settings reproduce the same damage.
void SetSerialWireFaults(const std::string& name, int side, const SerialWireFaults& faults) {
  if (side < 0 || side > 1) return;
  MemoryPair::Direction& d = PairNamed(name)->dir[side];
  d.faults = faults;
  d.rng.seed(faults.seed);
}

// Open lines keep their pair through their shared pointers; a later open of the same name gets a
// new pair that is not cabled to them.
void ResetSerialMemoryPairs() { MemoryPairs().clear(); }

// Port 0 reads U5COM1, and an empty variable counts as unset; e.g. port 1 without U5COM2 gives a
// unix: spec for com2.sock under RendezvousDirectory().
std::string SerialBackendSpec(int port) {
  char var[16];
  std::snprintf(var, sizeof var, "U5COM%d", port + 1);
  if (const char* spec = std::getenv(var); spec && *spec) return spec;
  char name[32];
  std::snprintf(name, sizeof name, "/com%d.sock", port + 1);
  return "unix:" + RendezvousDirectory() + name;
}

// The base address is ignored; zero buffer sizes are refused because ByteRing indexes modulo its
// capacity.
std::unique_ptr<SerialPortObject> SerialPortObject::Open(int port, int, int irq, size_t rxSize, size_t txSize) {
  if (port < 0 || port > 3 || rxSize == 0 || txSize == 0) return nullptr;
  std::unique_ptr<SerialLine> line = OpenLine(SerialBackendSpec(port));
  if (!line) return nullptr;
  return std::make_unique<SerialPortObject>(port, irq, rxSize, txSize, std::move(line));
}

SerialPortObject::SerialPortObject(int port, int irq, size_t rxSize, size_t txSize, std::unique_ptr<SerialLine> line)
    : port_(port), irq_(irq), rx_(rxSize), tx_(txSize), line_(std::move(line)) {}

SerialPortObject::~SerialPortObject() = default;

// With a null line_ no bytes move.
void SerialPortObject::Pump(int32_t baud) {
  if (line_) line_->Pump(rx_, tx_, baud);
}

// Pumps only when rx is empty, so bytes already received are served without touching the far end.
int SerialLinkObject::ReadByte() {
  if (port_->rx_.Size() == 0) port_->Pump(baud_);
  int b = port_->rx_.Pop();
  // The ring's -1 becomes kSerialNoByte.
  return b < 0 ? kSerialNoByte : b;
}

// Pumps only when tx is full, giving the far end one chance to take bytes before the write is
// refused.
int SerialLinkObject::WriteByte(uint8_t byte) {
  if (port_->tx_.Free() == 0) port_->Pump(baud_);
  return port_->tx_.Push(byte) ? 0 : 1;
}

// Pumps first so the counts include bytes just moved; any pointer may be null to skip that value.
void SerialLinkObject::BufferStatus(int32_t* txWaiting, int32_t* txSize, int32_t* rxWaiting) {
  port_->Pump(baud_);
  if (txWaiting) *txWaiting = int32_t(port_->tx_.Size());
  if (txSize) *txSize = int32_t(port_->tx_.Capacity());
  if (rxWaiting) *rxWaiting = int32_t(port_->rx_.Size());
}

// Only the baud is kept; parity, data and stop bits are just checked. The line gets the new rate
// at its next pump.
int SerialLinkObject::SetLine(int32_t baud, char parity, int dataBits, int stopBits) {
  if (baud < 50 || baud > 115200) return 1;
  if (parity != 'N' && parity != 'E' && parity != 'O') return 1;
  if (dataBits < 5 || dataBits > 8 || stopBits < 1 || stopBits > 2) return 1;
  baud_ = baud;
  return 0;
}

// Pumps first so the values reflect this moment; a null line gives no carrier and no ring. The
// link keeps them until the next refresh.
void SerialLinkObject::RefreshLineStatus() {
  port_->Pump(baud_);
  SerialLine* line = port_->line_.get();
  carrier_ = line && line->CarrierDetect();
  ring_ = line && line->RingIndicator();
}
