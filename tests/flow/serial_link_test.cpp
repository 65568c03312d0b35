// The serial link: frames, the receive parser against bad input, the opening exchange, the
// keep-alive and the error rate, in process over the in-memory cable on the virtual clock.
#include "flow/serial.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "engine/byte_order.h"
#include "engine/crc32.h"
#include "engine/timebase.h"
#include "platform/serial_port.h"
#include "tests/support/harness.h"
#include "tests/support/modem_lines.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds an unframed packet: a 16-byte header whose first four bytes stay zero, then type,
// sequence and data length as little-endian words at offsets 4, 8 and 12, then the data. Three
// data bytes give a 19-byte packet whose length field reads 3.
Bytes Packet(uint32_t type, int32_t sequence, const Bytes& data) {
  Bytes p(16 + data.size());
  PutLe32(p.data() + 4, type);
  PutLe32(p.data() + 8, uint32_t(sequence));
  PutLe32(p.data() + 12, uint32_t(data.size()));
  if (!data.empty()) std::memcpy(p.data() + 16, data.data(), data.size());
  return p;
}

// A frame by hand: declared length and CRC as given, the payload escaped.
Bytes RawFrame(uint32_t declared, uint32_t crc, const Bytes& packet) {
  // The length and CRC words go ahead of the packet and are escaped with it, so an ESC byte inside
  // either word is doubled as well.
  Bytes body(8);
  PutLe32(body.data(), declared);
  PutLe32(body.data() + 4, crc);
  body.insert(body.end(), packet.begin(), packet.end());
  // A frame opens with ESC 'B' and closes with ESC 'E'. Every ESC in the body is sent twice, so a
  // lone ESC followed by a letter is read as a marker. A 19-byte packet with no ESC in it comes
  // out as 2 + 8 + 19 + 2 = 31 bytes.
  Bytes f = {kSerialEsc, 'B'};
  for (uint8_t b : body) {
    f.push_back(b);
    if (b == kSerialEsc) f.push_back(kSerialEsc);
  }
  f.push_back(kSerialEsc);
  f.push_back('E');
  return f;
}

Bytes GoodFrame(const Bytes& packet) {
  // A well-formed frame declares the packet's own size and carries a CRC started from 0 and taken
  // over the packet only, not over the length and CRC words.
  return RawFrame(uint32_t(packet.size()), Crc32Update(0, packet.data(), int32_t(packet.size())), packet);
}

// Steps the virtual clock one millisecond at a time until the tick count changes, so each call
// starts exactly one new tick. At 18.2 ticks a second that takes about 55 steps.
void NextTick() {
  uint32_t t = BiosTicks();
  while (BiosTicks() == t) AdvanceClockMs(1);
}

// One delivered packet, with its data copied out of the buffer the poll hands over.
struct Received {
  int32_t node;
  uint32_t type;
  int32_t sequence;
  Bytes data;
};

// Has the shape of the poll callback. The context must point to a std::vector<Received>, and the
// callback copies exactly length bytes.
void Collect(void* context, int32_t node, uint32_t type, int32_t sequence, const uint8_t* data, int32_t length) {
  static_cast<std::vector<Received>*>(context)->push_back(Received{node, type, sequence, Bytes(data, data + length)});
}

// One end of the cable with what it showed and did.
struct Side {
  SerialLink link;
  // Each text id the link showed, stamped with the tick, so tests can check both counts and
  // timing.
  std::vector<std::pair<uint32_t, StringId>> shown;  // tick, text
  int statusSent = 0;
  std::vector<int> controls;
  std::vector<Received> got;
  // Countdowns the link reported, stamped with the tick, for checking against the elapsed time.
  std::vector<std::pair<uint32_t, int32_t>> secondsLeft;  // tick, seconds
  Side() {
    link.showStatus = [this](StringId id) { shown.emplace_back(BiosTicks(), id); };
    link.showSecondsLeft = [this](int32_t s) { secondsLeft.emplace_back(BiosTicks(), s); };
    link.sendStatus = [this] { ++statusSent; };
    link.setLinkControls = [this](int on) { controls.push_back(on); };
  }
  void Poll() { link.Poll(Collect, &got); }
  // The id must be a four-character literal; it is compared through MakeStringId.
  int Count(const char (&id)[5]) const {
    int n = 0;
    for (auto& s : shown) n += s.second == MakeStringId(id);
    return n;
  }
  // The channel can be null once the link has given up, so it is checked before its flag is read.
  bool Connected() { return link.Channel() && link.Channel()->connected; }
};

// The far end as raw bytes: a port object on COM2, cabled to COM1.
struct RawEnd {
  // The first argument selects COM2, which SetUp points at the same in-memory cable as COM1.
  std::unique_ptr<SerialPortObject> port = SerialPortObject::Open(1, 0, 3, 4096, 2048);
  std::unique_ptr<SerialLinkObject> link;
  RawEnd() {
    link = std::make_unique<SerialLinkObject>(port.get());
    link->SetLine(115200, 'N', 8, 1);
  }
  void Write(const Bytes& b) {
    for (uint8_t x : b) link->WriteByte(x);
    // Asking for the buffer status with null outputs is what moves the written bytes onto the
    // cable.
    link->BufferStatus(nullptr, nullptr, nullptr);
  }
  Bytes ReadAll() {
    Bytes out;
    // Drains every byte waiting at this end, stopping at kSerialNoByte.
    for (int b; (b = link->ReadByte()) != kSerialNoByte;) out.push_back(uint8_t(b));
    return out;
  }
};

// Counts ESC pairs with the given second byte. A match consumes both bytes, so ESC 'p' ESC 'p'
// counts 2.
int CountPair(const Bytes& b, uint8_t second) {
  int n = 0;
  for (size_t i = 0; i + 1 < b.size(); ++i)
    if (b[i] == kSerialEsc && b[i + 1] == second) ++n, ++i;
  return n;
}

class SerialLinkTest : public ScratchDirTest {
  // Kept for the fixture's whole lifetime, so that what the tests change is restored when it ends.
  KeptSerialLines keptLines_;  // the ports, cables and folders it sets, put back at its end

 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    UseTestClock();
    ResetSerialMemoryPairs();
    // Both COM names point at one in-memory cable, so a link on port 0 and a link on port 1 become
    // its two ends.
    setenv("U5COM1", "mem:cable", 1);
    setenv("U5COM2", "mem:cable", 1);
  }
  // Both ends poll several times in each tick (and the raw far end, if any, moves its bytes).
  void Run(std::initializer_list<Side*> sides, int ticks) {
    for (int t = 0; t < ticks; ++t) {
      NextTick();
      // Four polls per tick give the one-byte-a-poll exchange room to read several bytes within
      // each tick.
      for (int i = 0; i < 4; ++i) {
        if (far_) far_->link->BufferStatus(nullptr, nullptr, nullptr);
        for (Side* s : sides) s->Poll();
      }
    }
  }
  // Null unless a test cabled a raw far end. Once set, Run pumps that end's bytes before every
  // poll.
  RawEnd* far_ = nullptr;
  void ConnectPair(Side& a, Side& b) {
    ASSERT_EQ(a.link.Connect(0, 4, 115200), 0u);
    ASSERT_EQ(b.link.Connect(1, 3, 115200), 0u);
    // Gives the opening exchange up to 100 ticks before the assertion fails.
    for (int t = 0; t < 100 && !(a.Connected() && b.Connected()); ++t) Run({&a, &b}, 1);
    ASSERT_TRUE(a.Connected() && b.Connected());
  }
  // Connects a link with the raw far end doing its half of the opening exchange by hand.
  void ConnectToRawEnd(Side& a, RawEnd& far) {
    ASSERT_EQ(a.link.Connect(0, 4, 115200), 0u);
    far_ = &far;
    // Sends one escaped ping and one escaped ack. The link needs to see both before it counts
    // itself connected, as the bare-ack test shows.
    far.Write(Bytes{kSerialEsc, 'p', kSerialEsc, 'A'});
    Run({&a}, 2);
    ASSERT_TRUE(a.Connected());
  }
  // Feeds bytes straight into a link's parser (its channel opened on the cable).
  static void Feed(SerialLink& link, const Bytes& bytes) {
    // Bypasses the port entirely, so each case controls exactly the bytes the parser sees.
    for (uint8_t b : bytes) link.ParseByte(b);
  }
};

// ---- frames and the send queue ----

TEST_F(SerialLinkTest, EscapeHeavyPacketsCrossTheCableUnchanged) {
  Side a, b;
  ConnectPair(a, b);
  std::mt19937 rng(7);
  // The payloads look like markers or consist mostly of ESC, and the empty payload checks that
  // zero-length data survives too.
  std::vector<Bytes> payloads = {Bytes(40, kSerialEsc), Bytes{kSerialEsc, 'E', kSerialEsc, 'B', 'A', 'p'},
                                 Bytes(200, 'E'), Bytes()};
  Bytes mixed(280);
  // Roughly one byte in three is ESC, which makes the escaped frame much longer than the raw
  // packet.
  for (uint8_t& x : mixed) x = rng() % 3 == 0 ? kSerialEsc : uint8_t(rng());
  payloads.push_back(mixed);
  for (size_t i = 0; i < payloads.size(); ++i) {
    a.link.Send(1, 5, int32_t(i + 1), payloads[i].data(), int32_t(payloads[i].size()));
    // Gives each packet three ticks to cross the cable before the next one is sent.
    Run({&a, &b}, 3);
  }
  ASSERT_EQ(b.got.size(), payloads.size());
  for (size_t i = 0; i < payloads.size(); ++i) {
    EXPECT_EQ(b.got[i].node, 1);
    EXPECT_EQ(b.got[i].type, 5u);
    EXPECT_EQ(b.got[i].sequence, int32_t(i + 1));
    EXPECT_EQ(b.got[i].data, payloads[i]) << i;
  }
  // Escaping alone must not leave any error on the receiving side.
  EXPECT_EQ(b.link.Stats().ErrorSum(), 0);
}

TEST_F(SerialLinkTest, FrameThatEscapesTooLongIsNeverSent) {
  Side a, b;
  ConnectPair(a, b);
  // The 300 escapes double to 600 bytes. Adding 16 header bytes, 8 bytes of length and CRC and 4
  // marker bytes gives at least 628, above the 624 the frame may take.
  Bytes esc(300, kSerialEsc);  // escapes to well over 624 bytes
  a.link.Send(1, 5, 1, esc.data(), int32_t(esc.size()));
  Bytes ok = {1, 2, 3};
  a.link.Send(1, 5, 2, ok.data(), 3);
  // The second packet still arrives, so a frame refused for its escaped length does not block the
  // packets behind it in the queue.
  Run({&a, &b}, 5);
  EXPECT_EQ(a.link.Stats().errors[kSerialErrFrameLong], 1);
  ASSERT_EQ(b.got.size(), 1u);
  EXPECT_EQ(b.got[0].sequence, 2);
  EXPECT_EQ(b.link.Stats().ErrorSum(), 0);
}

TEST(SerialQueue, RefusesSixthPacketAndBadLengths) {
  SerialQueue q;
  SerialStats stats;
  uint8_t packet[600] = {};
  // All kSerialSlots puts succeed, and the one after them is refused and counted as queue-full.
  for (int i = 0; i < kSerialSlots; ++i) EXPECT_EQ(SerialQueuePut(&q, packet, 20, &stats), 1);
  EXPECT_EQ(SerialQueuePut(&q, packet, 20, &stats), 0);
  EXPECT_EQ(stats.errors[kSerialErrQueueFull], 1);

  SerialQueue empty;
  // Lengths of zero or less and of 600 or more are refused, each counted once, and the queue stays
  // empty. Lengths 599 and 1 are the accepted edges.
  for (int32_t length : {0, -1, 600, 100000}) EXPECT_EQ(SerialQueuePut(&empty, packet, length, &stats), 0) << length;
  EXPECT_EQ(stats.errors[kSerialErrPutLength], 4);
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(SerialQueuePut(&empty, packet, 599, &stats), 1);
  EXPECT_EQ(SerialQueuePut(&empty, packet, 1, &stats), 1);
}

TEST_F(SerialLinkTest, PacketsOverTheLimitOrWithoutAConnectedLinkAreDropped) {
  Side a;
  Bytes data(600);
  a.link.Send(1, 5, 1, data.data(), 10);  // no link
  ASSERT_EQ(a.link.Connect(0, 4, 115200), 0u);
  a.link.Send(1, 5, 1, data.data(), 10);  // not connected yet
  EXPECT_EQ(a.link.QueueDepth(), 0);
  // Forcing the flag on skips the opening exchange, so only the size limit is tested from here.
  a.link.Channel()->connected = 1;
  // A 16-byte header plus 569 bytes is 585, one over the 584 limit, while 568 bytes fills it
  // exactly.
  a.link.Send(1, 5, 1, data.data(), 569);  // 16 + 569 > 584
  EXPECT_EQ(a.link.QueueDepth(), 0);
  a.link.Send(1, 5, 1, data.data(), 568);
  EXPECT_EQ(a.link.QueueDepth(), 1);
}

// ---- the receive parser against bad input ----

struct BadInput {
  const char* name;
  Bytes bytes;
  SerialErrorKind counted;
};

std::vector<BadInput> BadInputs() {
  // With 40 data bytes, p is 56 bytes long, and every case below starts from it.
  Bytes p = Packet(9, 3, Bytes(40, 0x55));
  uint32_t crc = Crc32Update(0, p.data(), int32_t(p.size()));
  std::vector<BadInput> cases;
  // Flipping the lowest bit of the CRC leaves everything else valid.
  cases.push_back({"bad crc", RawFrame(uint32_t(p.size()), crc ^ 1, p), kSerialErrCrc});
  cases.push_back({"n of 601", RawFrame(601, crc, Bytes(601, 1)), kSerialErrRxLength});
  Bytes short15(15, 0);
  // The CRC is correct for the 15 bytes, so only the declared length below 16 is at fault.
  cases.push_back({"n below 16", RawFrame(15, Crc32Update(0, short15.data(), 15), short15), kSerialErrRxLength});
  // The frame declares 56 bytes but carries only the first 30.
  Bytes cut = RawFrame(uint32_t(p.size()), crc, Bytes(p.begin(), p.begin() + 30));
  cases.push_back({"fewer bytes than declared", cut, kSerialErrCollected});
  // The frame declares 52 bytes but carries all 56.
  Bytes more = RawFrame(uint32_t(p.size()) - 4, crc, p);
  cases.push_back({"more bytes than declared", more, kSerialErrCollected});
  Bytes inner = p;
  // The length field says 39 while 56 - 16 = 40. The CRC is recomputed, so only the inner check
  // can catch it.
  PutLe32(inner.data() + 12, 39);
  cases.push_back({"inner length not n-16, valid crc",
                   RawFrame(uint32_t(inner.size()), Crc32Update(0, inner.data(), int32_t(inner.size())), inner),
                   kSerialErrInnerLength});
  Bytes huge = p;
  PutLe32(huge.data() + 12, 100000);
  cases.push_back({"inner length above 536, valid crc",
                   RawFrame(uint32_t(huge.size()), Crc32Update(0, huge.data(), int32_t(huge.size())), huge),
                   kSerialErrInnerLength});
  // Carries 537 data bytes, so n is 553. That is below the 601 refused above, yet it is still
  // refused as a length error.
  Bytes big = Packet(9, 3, Bytes(537, 2));
  cases.push_back({"n of 553, valid crc",
                   RawFrame(uint32_t(big.size()), Crc32Update(0, big.data(), int32_t(big.size())), big),
                   kSerialErrRxLength});
  Bytes twice = {kSerialEsc, 'B', 1, 2, 3};
  Bytes good = GoodFrame(p);
  // The three bytes before the second ESC 'B' are discarded with one restart counted, and the good
  // frame after it is kept.
  twice.insert(twice.end(), good.begin(), good.end());  // the second start restarts the frame
  cases.push_back({"ESC B twice", twice, kSerialErrRestart});
  Bytes plain = {kSerialEsc, 'B'};
  plain.insert(plain.end(), 623, 'x');
  cases.push_back({"623 plain bytes without an end", plain, kSerialErrOverflow});
  Bytes escaped = {kSerialEsc, 'B'};
  // Both overflow cases collect 623 bytes, so the overflow holds whether those bytes arrived plain
  // or escaped.
  for (int i = 0; i < 623; ++i) escaped.insert(escaped.end(), {kSerialEsc, kSerialEsc});
  cases.push_back({"623 ESC ESC without an end", escaped, kSerialErrOverflow});
  // An ESC 'E' with no frame open is counted on its own.
  cases.push_back({"frame end outside a frame", Bytes{'n', 'o', kSerialEsc, 'E'}, kSerialErrStrayEnd});
  return cases;
}

TEST_F(SerialLinkTest, BadFramesAreCountedDroppedAndTheNextGoodFramePasses) {
  for (const BadInput& c : BadInputs()) {
    SerialLink link;
    // A fresh link for each case, so the error counts start at zero.
    ASSERT_EQ(link.Connect(0, 4, 115200), 0u);
    link.Channel()->connected = 1;
    Feed(link, c.bytes);
    const SerialQueue& q = link.Channel()->receive;
    // Only the restart case keeps a frame, namely the good one that follows its restart.
    int32_t expectedGood = std::string(c.name) == "ESC B twice" ? 1 : 0;
    EXPECT_EQ(q.count, expectedGood) << c.name;
    EXPECT_EQ(link.Stats().errors[c.counted], 1) << c.name;
    EXPECT_EQ(link.Stats().ErrorSum(), 1) << c.name;
    // Only the slot being filled was written.
    for (int s = 1; s < kSerialSlots; ++s)
      EXPECT_EQ(q.slots[s].length, 0) << c.name;
    EXPECT_LE(q.position, kSerialMaxPosition);
    // Noise after the bad frame, then a good frame.
    Feed(link, Bytes{'z', 0, 'B', kSerialEsc, 'x', 'E'});
    Bytes next = Packet(4, 8, Bytes{1, 2, 3});
    Feed(link, GoodFrame(next));
    std::vector<Received> got;
    // Delivers only because connected was forced on above.
    link.Poll(Collect, &got);
    ASSERT_EQ(got.size(), size_t(expectedGood + 1)) << c.name;
    EXPECT_EQ(got.back().sequence, 8) << c.name;
    EXPECT_EQ(got.back().data, (Bytes{1, 2, 3})) << c.name;
  }
}

TEST_F(SerialLinkTest, NoiseBetweenFramesAndUnknownEscapesAreIgnored) {
  SerialLink link;
  ASSERT_EQ(link.Connect(0, 4, 115200), 0u);
  link.Channel()->connected = 1;
  Bytes stream = GoodFrame(Packet(1, 1, Bytes{7}));
  // Holds bare marker letters, NUL and 0xFF, plus unknown escapes, all between frames. The error
  // sum of zero shows that none of it counts.
  Bytes noise = {'E', 'B', 0, 0xFF, kSerialEsc, 'x', kSerialEsc, 0x00, 'A'};
  stream.insert(stream.end(), noise.begin(), noise.end());
  Bytes second = GoodFrame(Packet(1, 2, Bytes{8, 9}));
  stream.insert(stream.end(), second.begin(), second.end());
  Feed(link, stream);
  std::vector<Received> got;
  link.Poll(Collect, &got);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].data, (Bytes{8, 9}));
  EXPECT_EQ(link.Stats().ErrorSum(), 0);
}

TEST_F(SerialLinkTest, FullReceiveQueueDropsFurtherBytes) {
  SerialLink link;
  ASSERT_EQ(link.Connect(0, 4, 115200), 0u);
  // Seven frames are fed into five slots. Only the first five are kept and the sixth and seventh
  // are dropped, which is why the last one delivered carries 4.
  for (int i = 0; i < 7; ++i) Feed(link, GoodFrame(Packet(1, i + 1, Bytes{uint8_t(i)})));
  EXPECT_EQ(link.Channel()->receive.count, kSerialSlots);
  // The queue filled while the link was not yet connected, and the flag is set only so that the
  // poll delivers.
  link.Channel()->connected = 1;
  std::vector<Received> got;
  link.Poll(Collect, &got);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[4].data, Bytes{4});
}

// Random bytes and damaged frames from fixed seeds: whatever passes is a well-formed packet.
TEST_F(SerialLinkTest, SeededRandomBytesNeverYieldABadPacket) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SerialLink link;
    ASSERT_EQ(link.Connect(0, 4, 115200), 0u);
    link.Channel()->connected = 1;
    std::mt19937 rng(seed);
    std::vector<Received> got;
    size_t frames = 0;
    // Roughly 100000 chunks across the three seeds.
    for (int i = 0; i < 100000 / 3; ++i) {
      Bytes chunk;
      if (rng() % 4 == 0) {
        // A real frame, maybe damaged.
        Bytes data(rng() % 80);
        for (uint8_t& x : data) x = rng() % 4 == 0 ? kSerialEsc : uint8_t(rng());
        chunk = GoodFrame(Packet(rng(), int32_t(rng()), data));
        if (rng() % 2) chunk[rng() % chunk.size()] = uint8_t(rng());
        ++frames;
      } else {
        chunk.resize(rng() % 64);
        // Noise that is heavy in ESC and 'B', so false frame starts occur often.
        for (uint8_t& x : chunk) x = rng() % 5 == 0 ? kSerialEsc : rng() % 9 == 0 ? 'B' : uint8_t(rng());
      }
      Feed(link, chunk);
      link.Poll(Collect, &got);
    }
    // This is a floor only: half the frames are undamaged, but noise can cut into any frame.
    EXPECT_GT(got.size(), frames / 4) << seed;
    for (const Received& r : got) {
      // Every packet that passes reports node 1, as in the clean tests, and stays within the data
      // limit.
      EXPECT_EQ(r.node, 1);
      EXPECT_LE(r.data.size(), size_t(kSerialMaxData));
    }
    EXPECT_LE(link.Channel()->receive.position, kSerialMaxPosition);
  }
}

// ---- the opening exchange ----

TEST_F(SerialLinkTest, TwoEndsConnectAndEachBroadcastsItsStatusOnce) {
  Side a, b;
  ConnectPair(a, b);
  // After 300 more ticks each side has shown LN51 and sent its status exactly once, and has never
  // shown LN67.
  Run({&a, &b}, 300);
  for (Side* s : {&a, &b}) {
    EXPECT_EQ(s->Count("LN51"), 1);
    EXPECT_EQ(s->statusSent, 1);
    EXPECT_EQ(s->Count("LN67"), 0);
    EXPECT_TRUE(s->Connected());
  }
}

TEST_F(SerialLinkTest, BareAckCountsButBarePingDoesNot) {
  Side a;
  ASSERT_EQ(a.link.Connect(0, 4, 115200), 0u);
  RawEnd far;
  far_ = &far;
  // 'P' and 'A' without ESC: the ack is counted, the ping is not, and so the link does not
  // connect.
  far.Write(Bytes{'P', 'A'});
  Run({&a}, 2);
  EXPECT_TRUE(a.link.Channel()->ackSeen);
  EXPECT_FALSE(a.link.Channel()->pingSeen);
  EXPECT_EQ(a.Count("LN64"), 1);
  EXPECT_FALSE(a.Connected());
  far.ReadAll();
  // A single escaped ping completes the exchange. The link answers it with exactly one ESC 'A' and
  // reports its status once.
  far.Write(Bytes{kSerialEsc, 'p'});
  Run({&a}, 2);
  EXPECT_EQ(a.Count("LN63"), 1);
  EXPECT_EQ(CountPair(far.ReadAll(), 'A'), 1);
  EXPECT_EQ(a.Count("LN51"), 1);
  EXPECT_EQ(a.statusSent, 1);
  EXPECT_TRUE(a.Connected());
}

// The exchange reads one byte a poll; its answer still goes out while a backlog waits.
TEST_F(SerialLinkTest, ExchangeAnswersAPingBehindWhichABacklogWaits) {
  Side a;
  ASSERT_EQ(a.link.Connect(0, 4, 115200), 0u);
  RawEnd far;
  far_ = &far;
  Bytes backlog = {kSerialEsc, 'p'};
  backlog.insert(backlog.end(), 600, 'n');
  far.Write(backlog);
  // The ping is the first byte, so it is read on the first poll, while the 600 noise bytes are
  // left for later polls.
  Run({&a}, 2);  // 8 polls: the ping is read, the noise is not yet
  ASSERT_EQ(a.Count("LN63"), 1);
  EXPECT_GE(CountPair(far.ReadAll(), 'A'), 1);
}

TEST_F(SerialLinkTest, UnansweredExchangePingsEvery50TicksAndGivesUpAfter400) {
  Side a;
  ASSERT_EQ(a.link.Connect(0, 4, 115200), 0u);
  // Ping and wait times are measured from this tick.
  uint32_t start = a.link.Channel()->checkTick;
  RawEnd far;
  far_ = &far;
  // One poll before the loop, so the ping at elapsed tick 0 goes out before the first Run.
  a.Poll();
  Bytes wire;
  for (int t = 0; t < 420 && a.link.Channel(); ++t) {
    Run({&a}, 1);
    Bytes got = far.ReadAll();
    wire.insert(wire.end(), got.begin(), got.end());
  }
  EXPECT_EQ(a.link.Channel(), nullptr);
  std::vector<uint32_t> pings, waits;
  for (auto& [tick, id] : a.shown) {
    if (id == MakeStringId("LN65")) pings.push_back(tick - start);
    if (id == MakeStringId("LN66")) waits.push_back(tick - start);
  }
  // Nine pings at elapsed ticks 0, 50, through 400. A wait follows 8 ticks after each ping except
  // the last, where the link gives up.
  ASSERT_EQ(pings.size(), 9u);  // 0, 50, ..., 400
  for (size_t i = 0; i < pings.size(); ++i) EXPECT_EQ(pings[i], 50 * i);
  ASSERT_EQ(waits.size(), 8u);
  for (size_t i = 0; i < waits.size(); ++i) EXPECT_EQ(waits[i], 50 * i + 8);
  EXPECT_EQ(CountPair(wire, 'p'), 9);
  EXPECT_EQ(a.Count("LN67"), 1);
  // The link controls are switched on once and never switched off.
  EXPECT_EQ(a.controls, std::vector<int>{1});
  // Each wait also says how long the other machine has left: about 22 seconds at first,
  // counting down with the ticks (18.2 a second), never below one second before the end.
  ASSERT_EQ(a.secondsLeft.size(), 8u);
  for (size_t i = 0; i < a.secondsLeft.size(); ++i) {
    const auto [tick, seconds] = a.secondsLeft[i];
    EXPECT_EQ(tick - start, waits[i]);
    // The countdown is the remaining ticks divided by 18.2, rounded up. At tick 8 this gives 392 /
    // 18.2 = 21.5, so 22; at tick 358 it gives 42 / 18.2 = 2.3, so 3.
    const double left = (400.0 - (tick - start)) / 18.2;
    EXPECT_GE(seconds, left) << i;
    EXPECT_LT(seconds, left + 1) << i;
  }
  EXPECT_EQ(a.secondsLeft.front().second, 22);
  EXPECT_EQ(a.secondsLeft.back().second, 3);
}

TEST_F(SerialLinkTest, ModemLinkWithoutCarrierEndsTheExchange) {
  Side a;
  ASSERT_EQ(a.link.Connect(0, 4, 115200), 0u);  // nobody on the other end
  // Marks the channel as a modem link with a carrier, although nothing is answering on the cable.
  a.link.Channel()->modemLink = 1;
  a.link.Channel()->modemConnected = 1;
  Run({&a}, 1);
  EXPECT_EQ(a.link.Channel(), nullptr);
  EXPECT_EQ(a.Count("LN68"), 1);
  EXPECT_EQ(a.controls, std::vector<int>{1});
}

// ---- keep-alive and the liveness check ----

TEST_F(SerialLinkTest, IdleLinkPingsAfterEachAckAndAnswersPings) {
  Side a;
  RawEnd far;
  ConnectToRawEnd(a, far);
  far.ReadAll();
  std::vector<uint32_t> pingTicks;
  for (int t = 0; t < 1000; ++t) {
    Run({&a}, 1);
    Bytes got = far.ReadAll();
    if (CountPair(got, 'p') > 0) {
      // Each ping is answered at once with an escaped ack, so the gaps measure the keep-alive
      // interval itself.
      pingTicks.push_back(BiosTicks());
      far.Write(Bytes{kSerialEsc, 'A'});
    }
  }
  ASSERT_GE(pingTicks.size(), 8u);
  for (size_t i = 1; i < pingTicks.size(); ++i) {
    // Consecutive pings are 100 to 103 ticks apart.
    EXPECT_GE(pingTicks[i] - pingTicks[i - 1], 100u);
    EXPECT_LE(pingTicks[i] - pingTicks[i - 1], 103u);
  }
  // A ping is still answered while the link is idle and connected.
  far.Write(Bytes{kSerialEsc, 'p'});
  Run({&a}, 2);
  EXPECT_EQ(CountPair(far.ReadAll(), 'A'), 1);
  EXPECT_TRUE(a.Connected());
}

TEST_F(SerialLinkTest, SilentPeerMakesTheLinkLostAndTheExchangeHealsIt) {
  Side a;
  RawEnd far;
  ConnectToRawEnd(a, far);
  // No answers at all: the first check clears the ack seen at connection, the second finds none.
  int lostAt = -1;
  // Stops at the first tick on which the link reports itself unconnected, within 4200 ticks.
  for (int t = 0; t < 4200 && lostAt < 0; ++t) {
    Run({&a}, 1);
    far.ReadAll();
    if (!a.Connected()) lostAt = t;
  }
  ASSERT_GT(lostAt, 2000);
  // The channel is kept with its lost flag set, and is not closed.
  EXPECT_TRUE(a.link.Channel()->lost);
  // A lost link keeps trying well past the exchange's 400 ticks, so it counts nothing down.
  Run({&a}, 800);
  ASSERT_NE(a.link.Channel(), nullptr);
  EXPECT_EQ(a.Count("LN67"), 0);
  EXPECT_GT(a.Count("LN66"), 0);
  EXPECT_TRUE(a.secondsLeft.empty());
  // Sixteen pings in 800 ticks means the link keeps pinging roughly every 50 ticks.
  EXPECT_GE(CountPair(far.ReadAll(), 'p'), 16);
  // The bare 'A' is enough for the ack, as in the bare-ack test, and the escaped ping completes
  // the exchange.
  far.Write(Bytes{kSerialEsc, 'p', 'A'});
  Run({&a}, 2);
  EXPECT_TRUE(a.Connected());
  // A second LN51: a healed link reports again.
  EXPECT_EQ(a.Count("LN51"), 2);
}

TEST_F(SerialLinkTest, PeerGoneAndBackReconnects) {
  Side a;
  auto b = std::make_unique<Side>();
  ConnectPair(a, *b);
  // Destroying the other side leaves one end of the cable with nobody on it.
  b.reset();
  Run({&a}, 4200);
  ASSERT_NE(a.link.Channel(), nullptr);
  EXPECT_TRUE(a.link.Channel()->lost);
  Side c;
  // A new link on port 1 takes the place of the one that left.
  ASSERT_EQ(c.link.Connect(1, 3, 115200), 0u);
  Run({&a, &c}, 60);
  EXPECT_TRUE(a.Connected());
  EXPECT_TRUE(c.Connected());
  Bytes msg = {4, 5};
  c.link.Send(1, 6, 1, msg.data(), 2);
  Run({&a, &c}, 2);
  ASSERT_EQ(a.got.size(), 1u);
  EXPECT_EQ(a.got[0].data, msg);
}

// ---- error rate and byte time ----

TEST_F(SerialLinkTest, ErrorRateOverWindowsOfNewPackets) {
  SerialLink link;
  SerialStats& s = link.Stats();
  EXPECT_EQ(link.ErrorRate(), 0);
  s.good += 54;
  s.errors[kSerialErrCrc] += 6;
  // 54 good packets plus 6 errors make 60 packets, and 6 × 100 / 60 = 10.
  EXPECT_EQ(link.ErrorRate(), 10);
  s.good += 60;
  EXPECT_EQ(link.ErrorRate(), 10);
  s.good += 20;  // not yet a window
  s.errors[kSerialErrCrc] += 20;
  // The rate stays at 10 while the new packets do not yet fill a window.
  EXPECT_EQ(link.ErrorRate(), 10);
  s.errors[kSerialErrOverflow] += 40;  // 60 errors in 80 new packets
  // Here 20 good packets and 60 errors make 80 new packets, so the rate is (6000 + 50) / 80 = 75,
  // rounded to the nearest whole number.
  EXPECT_EQ(link.ErrorRate(), (60 * 100 + 50) / 80);
  ASSERT_EQ(link.Connect(0, 4, 9600), 0u);  // a new channel clears the error counters
  EXPECT_EQ(link.ErrorRate(), 0);
}

TEST_F(SerialLinkTest, ByteTimeFollowsTheBaudRate) {
  SerialLink link;
  // With no channel open the byte time reads 100.
  EXPECT_EQ(link.ByteTime(), 100);
  struct {
    int32_t baud, ticks;
  } table[] = {{115200, 1}, {57600, 3}, {19200, 10}, {14400, 13}, {9600, 20}, {4800, 41}, {2400, 83}};
  for (auto& row : table) {
    ASSERT_EQ(link.Connect(0, 4, row.baud), 0u);
    EXPECT_EQ(link.ByteTime(), row.ticks) << row.baud;
  }
  link.Close();
  EXPECT_EQ(link.ByteTime(), 100);
}

TEST_F(SerialLinkTest, ConnectFailuresLeaveNoLink) {
  SerialLink link;
  // A port index of -1 is refused with LN39. A second argument of -1 or 255 is refused with PS13.
  EXPECT_EQ(link.Connect(-1, 4, 9600), MakeStringId("LN39"));
  EXPECT_EQ(link.Connect(0, -1, 9600), MakeStringId("PS13"));
  EXPECT_EQ(link.Connect(0, 255, 9600), MakeStringId("PS13"));
  // A unix path of more than 200 characters makes the port open fail with LN3b.
  setenv("U5COM1", ("unix:" + std::string(200, 'x')).c_str(), 1);
  EXPECT_EQ(link.Connect(0, 4, 9600), MakeStringId("LN3b"));
  // None of the failed calls leaves a channel behind.
  EXPECT_EQ(link.Channel(), nullptr);
}

}  // namespace
