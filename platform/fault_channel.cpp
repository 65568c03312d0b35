// The fault channel damages what it sends, from a generator of its own (splitmix64, seeded by
// the configuration), never the game's. Datagrams sent between two receives form a burst: with
// shuffling on, a burst goes out in a random order when the owner next receives; a held
// datagram goes out after the burst that follows it. Everything else goes out at once.
#include <cstdlib>
#include <cstring>

#include "platform/datagram.h"

namespace {
constexpr size_t kHeaderSourceOffset = 18;  // source network and node in the IPX header
constexpr size_t kHeaderSourceBytes = 10;
constexpr size_t kPaddedMin = 577;
constexpr size_t kPaddedSpread = 400;

struct Pending {
  NetAddr to;
  std::vector<uint8_t> bytes;
  bool third;
};

class FaultChannel : public DatagramChannel {
 public:
  FaultChannel(std::unique_ptr<DatagramChannel> inner, const FaultConfig& config,
               std::unique_ptr<DatagramChannel> third)
      : inner_(std::move(inner)), third_(std::move(third)), config_(config), state_(config.seed) {}
  ~FaultChannel() override {
    Flush();
    for (Pending& p : held_) Put(p);
  }

  NetAddr LocalAddress() const override { return inner_->LocalAddress(); }

  int Send(const NetAddr& to, const uint8_t* data, size_t size) override {
    if (Chance(config_.loss)) return 0;
    Pending p{to, std::vector<uint8_t>(data, data + size), third_ && Chance(config_.third)};
    if (Chance(config_.trunc) && !p.bytes.empty()) p.bytes.resize(Next() % p.bytes.size());
    if (Chance(config_.pad)) p.bytes.resize(kPaddedMin + Next() % kPaddedSpread, uint8_t(Next()));
    if (Chance(config_.forge) && p.bytes.size() >= kHeaderSourceOffset + kHeaderSourceBytes)
      p.bytes[kHeaderSourceOffset + Next() % kHeaderSourceBytes] ^= uint8_t(1 + Next() % 255);
    int copies = Chance(config_.dup) ? 2 : 1;
    for (int i = 0; i < copies; ++i) {
      if (Chance(config_.hold))
        nextHeld_.push_back(p);
      else if (config_.shuffle)
        burst_.push_back(p);
      else
        Put(p);
    }
    return 0;
  }

  int Receive(NetAddr* from, uint8_t* buffer, size_t capacity) override {
    Flush();
    return inner_->Receive(from, buffer, capacity);
  }

  std::vector<NetAddr> BroadcastTargets() override { return inner_->BroadcastTargets(); }

 private:
  // Sends the burst in a shuffled order, then what was held back before it.
  void Flush() {
    for (size_t i = burst_.size(); i > 1; --i) std::swap(burst_[i - 1], burst_[Next() % i]);
    for (Pending& p : burst_) Put(p);
    burst_.clear();
    for (Pending& p : held_) Put(p);
    held_ = std::move(nextHeld_);
    nextHeld_.clear();
  }

  void Put(const Pending& p) {
    DatagramChannel* out = p.third ? third_.get() : inner_.get();
    out->Send(p.to, p.bytes.data(), p.bytes.size());
  }

  bool Chance(int percent) { return percent > 0 && int(Next() % 100) < percent; }

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  std::unique_ptr<DatagramChannel> inner_;
  std::unique_ptr<DatagramChannel> third_;
  FaultConfig config_;
  uint64_t state_;
  std::vector<Pending> burst_, held_, nextHeld_;
};
}  // namespace

bool ParseFaultConfig(const std::string& text, FaultConfig* config) {
  FaultConfig c;
  if (!text.empty() && text.back() == ',') return false;
  size_t at = 0;
  while (at < text.size()) {
    size_t comma = text.find(',', at);
    if (comma == std::string::npos) comma = text.size();
    std::string item = text.substr(at, comma - at);
    at = comma + 1;
    size_t eq = item.find('=');
    if (eq == std::string::npos || eq + 1 >= item.size()) return false;
    std::string key = item.substr(0, eq);
    if (item[eq + 1] < '0' || item[eq + 1] > '9') return false;
    char* end = nullptr;
    unsigned long long v = std::strtoull(item.c_str() + eq + 1, &end, 10);
    if (*end != '\0') return false;
    int percent = v > 100 ? 100 : int(v);
    if (key == "loss") c.loss = percent;
    else if (key == "dup") c.dup = percent;
    else if (key == "shuffle") c.shuffle = v != 0;
    else if (key == "hold") c.hold = percent;
    else if (key == "trunc") c.trunc = percent;
    else if (key == "pad") c.pad = percent;
    else if (key == "forge") c.forge = percent;
    else if (key == "third") c.third = percent;
    else if (key == "seed") c.seed = v;
    else return false;
  }
  *config = c;
  return true;
}

std::unique_ptr<DatagramChannel> MakeFaultChannel(std::unique_ptr<DatagramChannel> inner,
                                                  const FaultConfig& config,
                                                  std::unique_ptr<DatagramChannel> third) {
  return std::make_unique<FaultChannel>(std::move(inner), config, std::move(third));
}
