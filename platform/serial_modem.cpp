// The modem object and the Hayes-command emulator. The emulator is a far end of a port
// (SerialLine): what the program writes to the port reaches its command parser, or the call
// in data mode; its answers and the call's bytes come back through the receive buffer. It
// moves bytes only when the port pumps it, from the program's own serial calls.
#include "platform/serial_modem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>

#include "platform/clock.h"
#include "platform/datagram.h"
#include "platform/serial_port.h"

namespace {
// Knobs are kept per port; KnobsOf clamps an out-of-range port to 0..3, while SetHayesKnobs
// ignores it.
constexpr int kPorts = 4;
constexpr int kRegisters = 32;
constexpr size_t kMaxCommandLine = 80;
constexpr size_t kQueueLimit = 4096;
constexpr int32_t kMaxNumber = 999;
constexpr uint64_t kMsNs = 1000000ull;
constexpr uint64_t kRingPeriodNs = 2000 * kMsNs;
constexpr uint64_t kRingOnNs = 250 * kMsNs;
constexpr uint64_t kGuardUnitNs = 20 * kMsNs;  // S12 counts fiftieths of a second
constexpr uint64_t kSecondNs = 1000 * kMsNs;
// TicksNs turns this into 9 * 65536 / 1193182 s, about 494 ms.
constexpr int32_t kUsualAnswerTicks = 9;
constexpr int kNoiseBytes = 12;
constexpr mode_t kPrivateDir = 0700;

// Call set-up bytes on the phone socket.
constexpr uint8_t kCallDial = 'D';
constexpr uint8_t kCallBusy = 'B';
constexpr uint8_t kCallConnect = 'C';

// Register defaults (&F, Z).
constexpr uint8_t kDefaultRegisters[kRegisters] = {0, 0, 43, 13, 10, 8, 2, 50, 2, 6, 14, 95, 50};

// The multiplication comes before the division so no precision is lost; 9 ticks give 9 * 65536 *
// 1e9 / 1193182, about 494,000,000 ns.
uint64_t TicksNs(int64_t ticks) { return uint64_t(ticks) * 65536ull * 1000000000ull / 1193182ull; }

HayesKnobs& KnobsOf(int port) {
  static HayesKnobs knobs[kPorts];
  return knobs[std::clamp(port, 0, kPorts - 1)];
}

enum class Result { Ok, Connect, Ring, NoCarrier, Error, Busy, NoAnswer };

// U5MODEM wins over the rendezvous directory; an empty result leaves the emulator without a
// number, and an existing directory is accepted as it is.
std::string PhoneDirectory() {
  std::string dir;
  if (const char* named = std::getenv("U5MODEM"); named && *named) {
    dir = named;
  } else {
    std::string base = RendezvousDirectory();
    if (base.empty()) return std::string();
    dir = base + "/modem";
  }
  if (::mkdir(dir.c_str(), kPrivateDir) != 0 && errno != EEXIST) return std::string();
  return dir;
}

bool MakeAddress(const std::string& path, sockaddr_un* addr) {
  *addr = sockaddr_un{};
  addr->sun_family = AF_UNIX;
  // The path and its terminating NUL must fit in sun_path, so a path of exactly sizeof sun_path
  // bytes is refused.
  if (path.empty() || path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
  return true;
}

int NewSocket() {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

// One byte from a socket: the byte, -1 when none waits, -2 when the far end has gone.
int ReadOne(int fd) {
  uint8_t b = 0;
  ssize_t r = ::read(fd, &b, 1);
  if (r == 1) return b;
  if (r == 0) return -2;
  // EINTR counts as "nothing waiting"; any other error is treated like a closed far end.
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? -1 : -2;
}

// MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE; the result is
// ignored.
void SendOne(int fd, uint8_t b) { (void)::send(fd, &b, 1, MSG_NOSIGNAL); }
}  // namespace

class HayesEmulator : public SerialLine {
 public:
  // knobs_ is a const copy, so knobs set after construction do not affect this emulator.
  explicit HayesEmulator(int port) : knobs_(KnobsOf(port)) {
    std::copy(std::begin(kDefaultRegisters), std::end(kDefaultRegisters), regs_);
    TakeNumber();
  }
  ~HayesEmulator() override {
    EndCall();
    for (int fd : pending_) ::close(fd);
    if (listen_ >= 0) {
      ::close(listen_);
      ::unlink(sockPath_.c_str());
    }
    if (lock_ >= 0) ::close(lock_);
  }

  // Phone events come first, then the program's bytes, then sends to the call. Call data is read
  // only in data mode and only once out_ is empty, so result codes reach the program ahead of call
  // bytes. Finally out_ drains into rx as far as its free room allows, or one byte with
  // onePerPoll.
  void Pump(ByteRing& rx, ByteRing& tx, int32_t baud) override {
    baud_ = baud;
    const uint64_t now = ClockNowNs();
    Phone(now);
    TakeBytes(tx, now);
    FlushRemote();
    if (call_ == Call::Connected && !command_ && out_.empty()) FromRemote(rx.Free());
    size_t room = rx.Free();
    if (knobs_.onePerPoll) room = std::min<size_t>(room, 1);
    while (room > 0 && !out_.empty()) {
      rx.Push(out_.front());
      out_.pop_front();
      --room;
    }
  }
  bool CarrierDetect() const override { return call_ == Call::Connected; }
  bool RingIndicator() const override {
    const uint64_t now = ClockNowNs();
    // The indicator is on for the first 250 ms of each 2 s ring period.
    bool ringing = call_ == Call::Ringing || (call_ == Call::Answering && knobs_.ringWhileAnswering);
    return ringing && now - ringStart_ < kRingOnNs;
  }
  // Unlike LostCall, this ends the call without a NO CARRIER answer.
  void DropLine() override {
    if (call_ != Call::None) EndCall();
    command_ = true;
  }

  int32_t number = 0;
  std::vector<std::string> lines;
  int32_t Register(int32_t i) const { return i >= 0 && i < kRegisters ? regs_[i] : -1; }

 private:
  enum class Call { None, Dialling, Ringing, Answering, Connected };

  // ---- the phone line ----

  void TakeNumber() {
    dir_ = PhoneDirectory();
    if (dir_.empty()) return;
    int32_t wanted = 0;
    if (const char* n = std::getenv("U5MODEMNUMBER"); n && *n) wanted = std::atoi(n);
    // When no number from 1 to 999 can be claimed, `number` stays 0 and nothing listens.
    if (wanted > 0 && wanted <= kMaxNumber && Claim(wanted)) return;
    for (int32_t n = 1; n <= kMaxNumber; ++n)
      if (Claim(n)) return;
  }

  bool Claim(int32_t n) {
    std::string lockPath = dir_ + "/" + std::to_string(n) + ".lock";
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The lock lasts as long as lock_ stays open; a number whose lock another process holds is
    // skipped.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return false;
    }
    lock_ = fd;
    number = n;
    sockPath_ = dir_ + "/" + std::to_string(n) + ".sock";
    sockaddr_un addr;
    if (!MakeAddress(sockPath_, &addr)) return true;  // can call out, not be called
    ::unlink(sockPath_.c_str());
    int s = NewSocket();
    if (s < 0) return true;
    // On any failure listen_ stays -1: the emulator can still dial out but cannot be called.
    if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, 4) != 0) {
      ::close(s);
      return true;
    }
    listen_ = s;
    return true;
  }

  void Phone(uint64_t now) {
    Incoming();
    switch (call_) {
      case Call::None:
        break;
      case Call::Dialling: {
        // When connect failed there is no socket, and the dial ends only through the S7 timeout.
        int b = callFd_ >= 0 ? ReadOne(callFd_) : -1;
        if (b == kCallConnect) {
          Connected();
        } else if (b == kCallBusy) {
          EndCall();
          Say(Result::Busy);
        } else if (b == -2) {
          EndCall();
          Say(Result::NoCarrier);
        } else if (now - dialStart_ >= uint64_t(regs_[7]) * kSecondNs) {
          EndCall();
          Say(quietAnswer_ ? Result::NoAnswer : Result::NoCarrier);
        }
        break;
      }
      case Call::Ringing:
      case Call::Answering:
        // The call socket is read here only to notice that the caller hung up.
        if (ReadOne(callFd_) == -2) {  // the caller gave up
          EndCall();
          break;
        }
        if (call_ == Call::Ringing || knobs_.ringWhileAnswering) {
          if (now - ringStart_ >= kRingPeriodNs) {
            ringStart_ = now;
            if (call_ == Call::Ringing) {
              Say(Result::Ring);
              ++regs_[1];
              // With S0=2, the second RING starts the answer; S0=0 leaves answering to ATA.
              if (regs_[0] > 0 && regs_[1] >= regs_[0]) StartAnswer(now);
            }
          }
        }
        // Once answerAt_ passes, 'C' tells the caller, and both ends go to Connected.
        if (call_ == Call::Answering && !knobs_.neverAnswer && now >= answerAt_) {
          SendOne(callFd_, kCallConnect);
          Connected();
        }
        break;
      case Call::Connected:
        break;
    }
  }

  void Incoming() {
    if (listen_ >= 0) {
      // At most 8 callers wait to be identified; each must send 'D' before it rings this line.
      for (int fd; pending_.size() < 8 && (fd = ::accept(listen_, nullptr, nullptr)) >= 0;) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        pending_.push_back(fd);
      }
    }
    for (size_t i = 0; i < pending_.size();) {
      int fd = pending_[i];
      int b = ReadOne(fd);
      if (b == -1) {
        ++i;
        continue;
      }
      // The entry is removed, so `i` already points at the next caller.
      pending_.erase(pending_.begin() + long(i));
      if (b != kCallDial) {
        ::close(fd);
        continue;
      }
      if (call_ != Call::None) {
        SendOne(fd, kCallBusy);
        ::close(fd);
        continue;
      }
      callFd_ = fd;
      call_ = Call::Ringing;
      regs_[1] = 0;
      // Backdating by one period makes the next Phone call ring at once.
      ringStart_ = ClockNowNs() - kRingPeriodNs;  // the first ring at once
    }
  }

  // Only digits name the socket, so "T 5-12" dials "512". The state becomes Dialling even when
  // nothing can be reached, so the result comes later from Phone.
  void Dial(const std::string& text, uint64_t now) {
    std::string digits;
    quietAnswer_ = false;
    for (char c : text) {
      if (std::isdigit(uint8_t(c))) digits += c;
      if (c == '@') quietAnswer_ = true;
    }
    call_ = Call::Dialling;
    dialStart_ = now;
    sockaddr_un addr;
    if (digits.empty() || dir_.empty() || !MakeAddress(dir_ + "/" + digits + ".sock", &addr)) return;
    int fd = NewSocket();
    if (fd < 0) return;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);  // nobody there: NO CARRIER after S7 seconds
      return;
    }
    callFd_ = fd;
    SendOne(fd, kCallDial);
  }

  void StartAnswer(uint64_t now) {
    call_ = Call::Answering;
    int32_t ticks = knobs_.answerDelayTicks >= 0 ? knobs_.answerDelayTicks : kUsualAnswerTicks;
    answerAt_ = now + TicksNs(ticks);
  }

  // Escape state and the data count restart with each connection; the noise is seeded from the
  // number, so one number always gives the same bytes.
  void Connected() {
    call_ = Call::Connected;
    command_ = false;
    dataBytes_ = 0;
    escCount_ = 0;
    lastData_ = ClockNowNs();
    Say(Result::Connect);
    if (knobs_.noiseAfterConnect) {
      std::mt19937 rng(uint32_t(number) * 7919u + 1u);
      for (int i = 0; i < kNoiseBytes; ++i) out_.push_back(uint8_t(rng()));
    }
  }

  void EndCall() {
    if (callFd_ >= 0) ::close(callFd_);
    callFd_ = -1;
    call_ = Call::None;
    toRemote_.clear();
    escCount_ = 0;
  }

  // The call went down under a connection: NO CARRIER and command mode.
  void LostCall() {
    EndCall();
    command_ = true;
    Say(Result::NoCarrier);
  }

  void CountData(size_t n) {
    dataBytes_ += int64_t(n);
    if (knobs_.carrierLostAfter >= 0 && dataBytes_ >= knobs_.carrierLostAfter) LostCall();
  }

  // Data bytes the call may still carry before the carrier-lost knob drops it.
  size_t Allowance(size_t want) const {
    if (knobs_.carrierLostAfter < 0) return want;
    // With a limit of 100 bytes and 90 already carried, a request for 512 gets 10.
    return size_t(std::clamp<int64_t>(knobs_.carrierLostAfter - dataBytes_, 0, int64_t(want)));
  }

  void FromRemote(size_t room) {
    uint8_t buf[512];
    size_t want = Allowance(std::min(room, sizeof buf));
    if (want == 0) return;
    ssize_t r = ::read(callFd_, buf, want);
    // A read of 0 means the far end closed.
    if (r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      LostCall();
      return;
    }
    if (r < 0) return;
    out_.insert(out_.end(), buf, buf + r);
    CountData(size_t(r));
  }

  void FlushRemote() {
    if (call_ != Call::Connected) return;
    while (!toRemote_.empty()) {
      uint8_t buf[512];
      size_t n = Allowance(std::min(toRemote_.size(), sizeof buf));
      if (n == 0) return;
      std::copy_n(toRemote_.begin(), n, buf);
      ssize_t w = ::send(callFd_, buf, n, MSG_NOSIGNAL);
      if (w < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) LostCall();
        return;
      }
      // After a partial send the unsent bytes stay queued for the next pump.
      toRemote_.erase(toRemote_.begin(), toRemote_.begin() + w);
      CountData(size_t(w));
      // CountData may have dropped the call at the byte limit.
      if (call_ != Call::Connected) return;
    }
  }

  // ---- bytes from the program ----

  void TakeBytes(ByteRing& tx, uint64_t now) {
    // S12 counts fiftieths: the default 50 makes a one-second guard.
    const uint64_t guard = uint64_t(regs_[12]) * kGuardUnitNs;
    // "+++" after a guard time of silence, and a guard time of silence after it.
    if (!command_ && escCount_ == 3 && tx.Size() == 0 && now - escLast_ >= guard) {
      escCount_ = 0;
      command_ = true;
      Say(Result::Ok);
    }
    while (tx.Size() > 0) {
      if (!command_ && call_ == Call::Connected) {
        // A full queue leaves the rest in the transmit ring for a later pump.
        if (toRemote_.size() >= kQueueLimit) break;
        uint8_t b = uint8_t(tx.Pop());
        // The first escape character counts only after a guard time with no data; further ones
        // count only while fewer than three are held.
        if (b == regs_[2] && escCount_ < 3 && (escCount_ > 0 || now - lastData_ >= guard)) {
          ++escCount_;
          escLast_ = now;
          continue;
        }
        // Held escape characters that did not become an escape go out ahead of this byte, so "++x"
        // reaches the call whole.
        for (; escCount_ > 0; --escCount_) toRemote_.push_back(uint8_t(regs_[2]));
        toRemote_.push_back(b);
        lastData_ = now;
        continue;
      }
      CommandByte(uint8_t(tx.Pop()), now);
    }
  }

  // Echo covers command text only (an 'A', the 'T' after it, the line to its CR), so bytes a
  // program sends to a modem without a call do not come back to it.
  void CommandByte(uint8_t b, uint64_t now) {
    const bool a = b == 'A' || b == 'a';
    const bool t = b == 'T' || b == 't';
    if (echo_ && !knobs_.silent && (inLine_ || a || (sawA_ && t))) Queue(&b, 1);
    if (!inLine_) {
      if (sawA_ && t) {
        inLine_ = true;
        line_.clear();
      }
      // Only an 'A' directly before a 'T' opens a line, so "A T" does not.
      sawA_ = a;
      return;
    }
    // The line is recorded with "AT" in upper case whatever the program typed.
    if (b == regs_[3]) {
      inLine_ = false;
      sawA_ = false;
      lines.push_back("AT" + line_);
      Execute(line_, now);
      return;
    }
    if (b == regs_[5]) {
      if (!line_.empty()) line_.pop_back();
      return;
    }
    if (b == regs_[4]) return;
    // An over-long line is dropped with ERROR, and its remaining bytes are skipped until the next
    // "AT".
    if (line_.size() >= kMaxCommandLine) {
      inLine_ = false;
      sawA_ = false;
      Say(Result::Error);
      return;
    }
    line_ += char(b);
  }

  // Reads an optional decimal number at `i`; `fallback` when there is none.
  static int32_t Number(const std::string& s, size_t* i, int32_t fallback) {
    if (*i >= s.size() || !std::isdigit(uint8_t(s[*i]))) return fallback;
    int32_t v = 0;
    while (*i < s.size() && std::isdigit(uint8_t(s[*i]))) {
      // Capped at 100000 so long digit runs cannot overflow; callers then check the range.
      v = std::min(v * 10 + (s[*i] - '0'), 100000);
      ++*i;
    }
    return v;
  }

  // Commands run left to right. The first bad one ends the line with ERROR and leaves the earlier
  // ones in effect; OK comes only after all have run.
  void Execute(const std::string& s, uint64_t now) {
    if (knobs_.errorToAll) {
      Say(Result::Error);
      return;
    }
    size_t i = 0;
    while (i < s.size()) {
      char c = char(std::toupper(uint8_t(s[i++])));
      if (c == ' ') continue;
      switch (c) {
        case 'Z':
        case '&': {
          if (c == '&') {
            char what = i < s.size() ? char(std::toupper(uint8_t(s[i++]))) : 0;
            if (what != 'F') {
              // &C, &D and &K take their number and otherwise have no effect.
              if (what != 'C' && what != 'D' && what != 'K') return Say(Result::Error);
              Number(s, &i, 0);
              break;
            }
          }
          // &F and Z both restore the registers and E1, V1 and Q0; Z also hangs up and answers OK
          // at once, ignoring the rest of the line.
          std::copy(std::begin(kDefaultRegisters), std::end(kDefaultRegisters), regs_);
          echo_ = verbose_ = true;
          quiet_ = false;
          if (c == 'Z') {
            if (call_ != Call::None) EndCall();
            command_ = true;
            return Say(Result::Ok);
          }
          break;
        }
        case 'E':
        case 'V':
        case 'Q': {
          int32_t v = Number(s, &i, 0);
          // A missing digit reads as 0, so "E" is E0.
          if (v > 1) return Say(Result::Error);
          (c == 'E' ? echo_ : c == 'V' ? verbose_ : quiet_) = v == 1;
          break;
        }
        case 'X':
          if (Number(s, &i, 0) > 4) return Say(Result::Error);
          break;
        case 'L':
        case 'M':
          if (Number(s, &i, 0) > 3) return Say(Result::Error);
          break;
        case 'S': {
          int32_t r = Number(s, &i, -1);
          if (r < 0 || r >= kRegisters || i >= s.size()) return Say(Result::Error);
          if (s[i] == '?') {
            ++i;
            char text[16];
            // Three digits: S7 at its default reads "050".
            std::snprintf(text, sizeof text, "%03d", int(regs_[r]));
            Info(text);
          } else if (s[i] == '=') {
            ++i;
            int32_t v = Number(s, &i, -1);
            if (v < 0 || v > 255) return Say(Result::Error);
            regs_[r] = uint8_t(v);
          } else {
            return Say(Result::Error);
          }
          break;
        }
        case 'H': {
          int32_t v = Number(s, &i, 0);
          if (v > 1) return Say(Result::Error);
          if (v == 0 && call_ != Call::None) EndCall();
          break;
        }
        case 'D':
          if (call_ != Call::None) return Say(Result::Error);
          Dial(s.substr(i), now);
          // The rest of the line is dial text, and no OK follows.
          return;  // the call's result answers
        case 'A':
          if (call_ == Call::Answering) return;  // answering already
          // ATA answers NO CARRIER unless a call is ringing.
          if (call_ != Call::Ringing) return Say(Result::NoCarrier);
          StartAnswer(now);
          return;
        case 'O':
          // O goes back to data mode only on a call that is connected.
          if (call_ != Call::Connected) return Say(Result::NoCarrier);
          command_ = false;
          lastData_ = now;
          return Say(Result::Connect);
        default:
          return Say(Result::Error);
      }
    }
    Say(Result::Ok);
  }

  // ---- answers ----

  void Queue(const uint8_t* bytes, size_t n) {
    // out_ holds at most 4096 bytes; anything beyond is dropped.
    for (size_t i = 0; i < n && out_.size() < kQueueLimit; ++i) out_.push_back(bytes[i]);
  }
  void QueueText(const std::string& text) { Queue(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }

  void Info(const char* text) {
    if (knobs_.silent || quiet_) return;
    QueueText(std::string("\r\n") + text + "\r\n");
  }

  void Say(Result r) {
    // With Q1 or the silent knob, nothing is answered.
    if (knobs_.silent || quiet_) return;
    static const char* const kWords[] = {"OK", "CONNECT", "RING", "NO CARRIER", "ERROR", "BUSY", "NO ANSWER"};
    static const int kCodes[] = {0, 1, 2, 3, 4, 7, 8};
    const int k = int(r);
    if (!verbose_) {
      // Numeric form: BUSY becomes "7\r".
      QueueText(std::to_string(kCodes[k]) + "\r");
      return;
    }
    std::string word = kWords[k];
    if (r == Result::NoCarrier && knobs_.hyphenNoCarrier) word = "NO-CARRIER";
    // CONNECT carries the rate given at the last pump, such as "CONNECT 2400".
    if (r == Result::Connect) word += " " + std::to_string(baud_);
    if (knobs_.lowerCase)
      for (char& ch : word) ch = char(std::tolower(uint8_t(ch)));
    QueueText("\r\n" + word + "\r\n");
  }

  const HayesKnobs knobs_;
  uint8_t regs_[kRegisters] = {};
  bool echo_ = true, verbose_ = true, quiet_ = false;
  bool command_ = true;
  bool sawA_ = false, inLine_ = false;
  std::string line_;
  std::deque<uint8_t> out_;
  std::deque<uint8_t> toRemote_;
  int32_t baud_ = 2400;
  std::string dir_, sockPath_;
  int lock_ = -1, listen_ = -1, callFd_ = -1;
  std::vector<int> pending_;
  Call call_ = Call::None;
  bool quietAnswer_ = false;
  uint64_t dialStart_ = 0, ringStart_ = 0, answerAt_ = 0;
  uint64_t lastData_ = 0, escLast_ = 0;
  int escCount_ = 0;
  int64_t dataBytes_ = 0;
};

// ---- the modem object ----

SerialModemObject::SerialModemObject(SerialPortObject* port) : port_(port) {
  if (!port_) return;
  // An emulator already on the port is reused, so several modem objects share one.
  if (auto* existing = dynamic_cast<HayesEmulator*>(port_->Line())) {
    emulator_ = existing;
    return;
  }
  // A real device is left alone, and emulator_ stays null.
  if (port_->Line() && port_->Line()->IsDevice()) return;
  auto emulator = std::make_unique<HayesEmulator>(port_->Port());
  emulator_ = emulator.get();
  port_->ReplaceLine(std::move(emulator));
}

SerialModemObject::~SerialModemObject() = default;

int SerialModemObject::Command(const std::string& body) {
  if (!link_) return 1;
  std::string text = profile_.prefix + body + profile_.terminator;
  int32_t waiting = 0, size = 0;
  link_->BufferStatus(&waiting, &size, nullptr);
  // The whole command must fit in the free transmit space, or nothing is written.
  if (size - waiting < int32_t(text.size())) return 1;
  for (char c : text) link_->WriteByte(uint8_t(c));
  link_->BufferStatus(nullptr, nullptr, nullptr);  // on its way now
  return 0;
}

int SerialModemObject::Initialise(SerialLinkObject* link, const ModemProfile& profile) {
  link_ = link;
  profile_ = profile;
  return Command(profile_.init);
}

int SerialModemObject::HangUp() {
  if (!link_) return 1;
  Disconnect();
  // The hang-up command is written with its own prefix.
  std::string command = profile_.hangUp;
  // The prefix is stripped because Command adds it back: "ATH0" becomes "H0" and goes out as
  // "ATH0\r".
  if (command.rfind(profile_.prefix, 0) == 0) command.erase(0, profile_.prefix.size());
  return Command(command);
}

int SerialModemObject::Dial(const char* text) {
  // With the default profile, "555" goes out as "ATDT555\r".
  return Command((profile_.pulse ? profile_.pulseDial : profile_.toneDial) + (text ? text : ""));
}

int SerialModemObject::Answer() { return Command(profile_.answer); }

int SerialModemObject::Disconnect() {
  // This always returns 0, even with no port or line.
  if (port_ && port_->Line()) port_->Line()->DropLine();
  return 0;
}

void SetHayesKnobs(int port, const HayesKnobs& knobs) {
  if (port >= 0 && port < kPorts) KnobsOf(port) = knobs;
}

void ResetHayesKnobs() {
  for (int p = 0; p < kPorts; ++p) KnobsOf(p) = HayesKnobs{};
}

int32_t HayesNumber(const HayesEmulator* emulator) { return emulator ? emulator->number : 0; }

// A null emulator gets a shared empty list.
const std::vector<std::string>& HayesCommandLines(const HayesEmulator* emulator) {
  static const std::vector<std::string> kNone;
  return emulator ? emulator->lines : kNone;
}

int32_t HayesRegister(const HayesEmulator* emulator, int32_t index) {
  return emulator ? emulator->Register(index) : -1;
}
