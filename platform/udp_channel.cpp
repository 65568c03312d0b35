// UDP datagrams on the loopback interface. The socket is bound to 127.0.0.1 on a port the
// system picks and never blocks. Broadcast has no meaning on loopback, so a directory stands
// for the network: each announced channel writes a file "<pid>-<port>" holding its port, keeps
// an exclusive lock on it while it lives and removes it on close; a broadcast goes to every
// listed port but the channel's own, skipping files that do not parse. The system releases
// the lock of a process that ends in any way, so a file whose lock can be taken has lost its
// owner (killed, crashed): the reader removes it. The listing is read at most once a second.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "platform/datagram.h"

namespace {
constexpr uint8_t kLoopback[4] = {127, 0, 0, 1};
constexpr uint64_t kListingAgeNs = 1000000000ull;
constexpr mode_t kPrivateDir = 0700;

// Reads a small decimal number; false on anything else.
bool ParseNumber(const char* s, const char* end, unsigned long max, unsigned long* out) {
  if (s == end) return false;
  unsigned long v = 0;
  for (; s != end; ++s) {
    if (*s < '0' || *s > '9') return false;
    v = v * 10 + unsigned(*s - '0');
    if (v > max) return false;
  }
  *out = v;
  return true;
}

class UdpChannel : public DatagramChannel {
 public:
  ~UdpChannel() override {
    if (!entry_.empty()) ::unlink(entry_.c_str());
    if (lockFd_ >= 0) ::close(lockFd_);
    if (fd_ >= 0) ::close(fd_);
  }

  bool Open(bool announce) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    std::memcpy(&sa.sin_addr, kLoopback, 4);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return false;
    socklen_t len = sizeof sa;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return false;
    std::memcpy(self_.ip, kLoopback, 4);
    self_.port = ntohs(sa.sin_port);
    if (announce) Announce();
    return true;
  }

  NetAddr LocalAddress() const override { return self_; }

  int Send(const NetAddr& to, const uint8_t* data, size_t size) override {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    std::memcpy(&sa.sin_addr, to.ip, 4);
    sa.sin_port = htons(to.port);
    ssize_t n = ::sendto(fd_, data, size, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    return n == ssize_t(size) ? 0 : 1;
  }

  int Receive(NetAddr* from, uint8_t* buffer, size_t capacity) override {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ssize_t n = ::recvfrom(fd_, buffer, capacity, MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&sa), &len);
    if (n < 0) return -1;
    std::memcpy(from->ip, &sa.sin_addr, 4);
    from->port = ntohs(sa.sin_port);
    return int(n);
  }

  std::vector<NetAddr> BroadcastTargets() override {
    uint64_t now = ClockNowNs();
    if (!listed_ || now - listedAt_ >= kListingAgeNs) {
      targets_ = ReadListing();
      listed_ = true;
      listedAt_ = now;
    }
    return targets_;
  }

 private:
  void Announce() {
    dir_ = RendezvousDirectory();
    if (dir_.empty()) return;
    char name[64];
    std::snprintf(name, sizeof name, "/%ld-%u", long(::getpid()), unsigned(self_.port));
    std::string path = dir_ + name;
    std::string temp = path + ".new";
    // Locked before it is renamed into view, so that no reader ever sees it unowned.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    char text[16];
    int n = std::snprintf(text, sizeof text, "%u\n", unsigned(self_.port));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::write(fd, text, size_t(n)) != n ||
        std::rename(temp.c_str(), path.c_str()) != 0) {
      ::unlink(temp.c_str());
      ::close(fd);
      return;
    }
    entry_ = path;
    lockFd_ = fd;
  }

  // Whether a listed file's owner is gone: its lock can be taken. Such a file is removed.
  static bool RemoveIfOwnerGone(const std::string& path, int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    ::unlink(path.c_str());
    return true;
  }

  std::vector<NetAddr> ReadListing() const {
    std::vector<NetAddr> out;
    std::string dir = dir_.empty() ? RendezvousDirectory() : dir_;
    DIR* d = dir.empty() ? nullptr : ::opendir(dir.c_str());
    if (!d) return out;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      size_t dash = name.find('-');
      unsigned long pid, port, filePort;
      if (dash == std::string::npos) continue;
      if (!ParseNumber(name.data(), name.data() + dash, 0x7FFFFFFF, &pid)) continue;
      if (!ParseNumber(name.data() + dash + 1, name.data() + name.size(), 65535, &port)) continue;
      const std::string path = dir + "/" + name;
      // Only a regular file is an entry: a pipe, device or link named like one is skipped, and
      // opening without blocking keeps a pipe with no writer from stopping the listing.
      int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
      if (fd < 0) continue;
      struct stat st;
      if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        continue;
      }
      char text[16] = {};
      ssize_t got = RemoveIfOwnerGone(path, fd) ? -1 : ::read(fd, text, sizeof text - 1);
      ::close(fd);
      if (got < 0) continue;
      size_t n = size_t(got);
      while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) --n;
      if (!ParseNumber(text, text + n, 65535, &filePort) || filePort != port || port == 0) continue;
      if (port == self_.port) continue;
      NetAddr a;
      std::memcpy(a.ip, kLoopback, 4);
      a.port = uint16_t(port);
      out.push_back(a);
    }
    return out;
  }

  int fd_ = -1;
  int lockFd_ = -1;  // the open, locked entry file
  NetAddr self_;
  std::string dir_;
  std::string entry_;
  std::vector<NetAddr> targets_;
  bool listed_ = false;
  uint64_t listedAt_ = 0;
};
}  // namespace

std::string RendezvousDirectory() {
  std::string dir;
  if (const char* named = std::getenv("U5IPX"); named && *named) {
    dir = named;
  } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    dir = std::string(runtime) + "/tarvelon-ipx";
  } else {
    const char* tmp = std::getenv("TMPDIR");
    dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarvelon-ipx-" + std::to_string(::getuid());
  }
  if (::mkdir(dir.c_str(), kPrivateDir) != 0 && errno != EEXIST) return std::string();
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::string();
  return dir;
}

std::unique_ptr<DatagramChannel> OpenUdpChannel(bool announce) {
  auto channel = std::make_unique<UdpChannel>();
  if (!channel->Open(announce)) return nullptr;
  return channel;
}

std::unique_ptr<DatagramChannel> OpenNetworkChannel() {
  std::unique_ptr<DatagramChannel> channel = OpenUdpChannel(true);
  const char* faults = std::getenv("U5NETFAULT");
  if (!channel || !faults || !*faults) return channel;
  FaultConfig config;
  if (!ParseFaultConfig(faults, &config)) return channel;
  std::unique_ptr<DatagramChannel> third = config.third ? OpenUdpChannel(false) : nullptr;
  return MakeFaultChannel(std::move(channel), config, std::move(third));
}
