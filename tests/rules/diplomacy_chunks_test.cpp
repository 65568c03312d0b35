/*
 * Round-trip and robustness tests for the diplomacy save bodies: relations ("DIPn"), mother
 * countries ("MOTH") and the older combined "DIPL". Each test fills the shared diplomacy model,
 * writes a body with a chunk writer into a scratch file, and reads it back with the matching
 * reader, which returns the bytes it consumed or -1. Comparing the rewritten bytes, usually
 * through Both(), shows either that the state survived a read or that a refused read changed
 * nothing. Checked-in fixture files pin the byte layout, and the last test carries the same state
 * through a whole game file.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dialogs/message_lists.h"
#include "engine/byte_order.h"
#include "engine/handle_file.h"
#include "flow/game_file.h"
#include "model/save_stream.h"
#include "rules/diplomacy.h"
#include "tests/rules/diplomacy_fixture.h"
#include "tests/support/harness.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Extends the diplomacy fixture with a rich model and helpers that move bodies between memory and
// files in the scratch directory held by scratch_.
class DiplomacyChunksTest : public DiplomacyTest {
 protected:
  // A model with treaties in every state, missions in every state and twelve demands.
  void FillRichState() {
    // Four seats, each given the nation of its own index.
    for (int32_t i = 0; i < 4; ++i) AddSeat(i, i);
    const int32_t pairs[5][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {1, 3}};
    for (int32_t n = 0; n < 5; ++n) {
      const int32_t from = pairs[n][0], to = pairs[n][1];
      // Treaty n gets level 2+n, state n and answer n%3, so states 0 to 4 each appear once; the
      // term byte at index n tells the treaties apart.
      Propose(from, to, 2 + n, uint8_t(n), uint8_t(n % 3));
      DipRelation(from, to)->treaty->terms[n] = uint8_t(0x50 + n);
    }
    Propose(0, 4, kRestoreLevel, kTreatyOneSided, kAnswerNew);  // toward the mother country
    // Nine missions, each with a distinct state, spread over owners 0 to 2 and targets 1 to 3;
    // owner 0 toward target 1 gets k = 0, 3 and 6, so that record holds three missions.
    const uint8_t missionStates[] = {0, 1, 3, 4, 5, 7, 8, 2, 9};
    int32_t k = 0;
    for (uint8_t s : missionStates) {
      SpyMission m;
      m.owner = k % 3;
      m.target = uint8_t(k % 3 + 1);
      m.colony = 0x01000000 + k;
      m.reserved[2] = uint8_t(k);
      m.cost = uint8_t(10 * k);
      m.kind = uint8_t(k & 1);
      m.code = uint8_t(k * 3);
      m.state = s;
      DipRelation(m.owner, m.target)->missions.push_back(m);
      ++k;
    }
    // All 42 ordered pairs of seven seats get values that differ by field and pair, so a misplaced
    // field shows as a byte difference; for a = 2, b = 5 the level is 6 and the toll 25.
    for (int32_t a = 0; a < 7; ++a)
      for (int32_t b = 0; b < 7; ++b) {
        if (a == b) continue;
        RelationRecord* r = DipRelation(a, b);
        r->level = int8_t((a + b) % 10 - 1);
        r->prevLevel = int8_t((a * b) % 9);
        r->toll = int16_t(a * 10 + b);
        r->regard = int16_t(-a * 7 - b);
        r->turnsSinceChange = int16_t(a * 100 + b);
        r->stamp = uint8_t(a + 200);
        r->active = uint8_t(b & 1);
      }
    MotherCountryRelation* m = DipMotherRelation(2);
    // Twelve demands on seat 2's mother relation, more than ten.
    for (int16_t d = 0; d < 12; ++d) m->demands.push_back({d, int16_t(1000 + d)});
    m->anger = 77;
    m->state = kMotherCommonwealth;
    m->demandRate = 9;
    m->flagWord = 0;
    m->attitude = 33;
    // A default mission on seat 3's mother relation gives the MOTH body its one mission record.
    DipMotherRelation(3)->missions.push_back(SpyMission{});
    for (int32_t nation = 0; nation < kNationCount; ++nation)
      DipNationValues()[nation] = {nation * 17.123456789 + 0.1, -0.7 - nation / 3.0};
  }

  // Writes a body with a real handle, then calls the writer with -1 as a counting pass that must
  // report the same length without touching a file.
  static Bytes WriteBody(int32_t (*writer)(int32_t)) {
    const int fd = FileOpen("body.bin", kFileWrite);
    EXPECT_GE(fd, 0);
    const int32_t n = writer(fd);
    EXPECT_EQ(FileClose(fd), 0);
    EXPECT_EQ(n, writer(-1));  // the counting pass agrees
    return Load("body.bin");
  }
  static Bytes Load(const char* name) {
    const int fd = FileOpen(name, kFileRead);
    Bytes b(size_t(FileSize(fd)));
    FileRead(fd, b.data(), int32_t(b.size()));
    FileClose(fd);
    return b;
  }
  // Stages the body in a file and gives the reader a length, normally the whole body; a shorter
  // length simulates a chunk cut off at that point.
  static int32_t ReadBody(const Bytes& body, int32_t (*reader)(int32_t, int32_t),
                          int32_t length = -1) {
    int fd = FileOpen("in.bin", kFileWrite);
    FileWrite(fd, body.data(), int32_t(body.size()));
    FileClose(fd);
    fd = FileOpen("in.bin", kFileRead);
    const int32_t n = reader(fd, length < 0 ? int32_t(body.size()) : length);
    FileClose(fd);
    return n;
  }
  // The two current bodies back to back, used as a snapshot of the whole diplomacy state.
  static Bytes Both() {
    Bytes a = WriteBody(DipWriteRelationsChunk);
    const Bytes b = WriteBody(DipWriteMotherChunk);
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  ScratchDir scratch_;
};

TEST_F(DiplomacyChunksTest, ABusyDiplomacyIsReadAndWrittenAgainByteForByte) {
  FillRichState();
  const Bytes relations = WriteBody(DipWriteRelationsChunk);
  const Bytes mothers = WriteBody(DipWriteMotherChunk);
  // 2 + 14 per record, 16 per treaty, 14 per mission (the mother's are in "MOTH").
  EXPECT_EQ(relations.size(), 2u + 42 * 14 + 5 * 16 + 9 * 14);
  // Relations come to 2 + 588 + 80 + 126 = 796 bytes. MOTH holds 96 bytes of nation values, seven
  // mother records of 14 relation bytes plus 12 more, the sixth treaty, seat 3's single mission
  // and twelve 4-byte demands: 356 bytes.
  EXPECT_EQ(mothers.size(), 96u + 7 * (14 + 12) + 16 + 14 + 12 * 4);
  // The body opens with its format version, 12 here; version 11 is the older record layout read
  // further down.
  EXPECT_EQ(GetLe16(relations.data()), 12);

  // Resetting first makes the round trip prove that the readers rebuilt the state rather than
  // found it in place.
  DipNewGameQuiet();
  EXPECT_EQ(ReadBody(relations, DipReadRelationsBody), int32_t(relations.size()));
  EXPECT_EQ(ReadBody(mothers, DipReadMotherBody), int32_t(mothers.size()));
  EXPECT_EQ(WriteBody(DipWriteRelationsChunk), relations);
  EXPECT_EQ(WriteBody(DipWriteMotherChunk), mothers);
  EXPECT_EQ(DipMotherRelation(2)->demands.size(), 12u);
  EXPECT_EQ(DipRelation(0, 4)->treaty->level, kRestoreLevel);
  EXPECT_EQ(DipNationValues()[5].value, 5 * 17.123456789 + 0.1);
}

TEST_F(DiplomacyChunksTest, NationValuesAreLittleEndianDoubles) {
  DipNationValues()[0] = {1.0, -2.5};
  const Bytes mothers = WriteBody(DipWriteMotherChunk);
  // The first sixteen bytes of MOTH are nation 0's two numbers as IEEE doubles stored low byte
  // first, so the exponent bytes come last.
  const uint8_t one[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
  const uint8_t minus[8] = {0, 0, 0, 0, 0, 0, 0x04, 0xC0};
  EXPECT_EQ(std::memcmp(mothers.data(), one, 8), 0);
  EXPECT_EQ(std::memcmp(mothers.data() + 8, minus, 8), 0);
}

// A relation record of version 11: two more bytes after the fifth.
Bytes OldRecord(int8_t level, int16_t toll, bool treaty) {
  // Version-11 layout: five bytes, the two extra 0xEE bytes, then toll, regard 50 and turns 3 as
  // little-endian 16-bit values and the treaty flag; 16 bytes with the mission count, against 14
  // now.
  Bytes b = {1, uint8_t(level), uint8_t(level), 0, 0, 0xEE, 0xEE};
  b.push_back(uint8_t(toll));
  b.push_back(uint8_t(toll >> 8));
  b.insert(b.end(), {50, 0, 3, 0});
  b.push_back(treaty ? 1 : 0);
  if (treaty) {
    Treaty t = DipTreatyInitFrom(0);
    t.to = 1;
    t.level = 4;
    // The stored treaty is the Treaty object's own 16 bytes.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&t);
    b.insert(b.end(), p, p + 16);
  }
  b.insert(b.end(), {1, 0});  // one mission
  // A 14-byte mission: colony 0x01000010 little-endian in bytes 1 to 4, code 7 in byte 11 and
  // state 3 in byte 13, as checked on pair 0 -> 2.
  b.insert(b.end(), {1, 0x10, 0, 0, 1, 0, 0, 0, 0, 20, 1, 7, 0, 3});
  return b;
}

TEST_F(DiplomacyChunksTest, VersionElevenRecordsAndTheOldChunkAreRead) {
  Bytes body = {11, 0};
  // Records run in pair order without self-pairs, so n = 0 is 0 -> 1 (the only one with a treaty),
  // n = 1 is 0 -> 2 and n = 41 is 6 -> 5.
  for (int32_t n = 0; n < 42; ++n) {
    const Bytes r = OldRecord(int8_t(n % 9), int16_t(n), n == 0);
    body.insert(body.end(), r.begin(), r.end());
  }
  EXPECT_EQ(ReadBody(body, DipReadRelationsBody), int32_t(body.size()));
  EXPECT_EQ(DipRelation(0, 1)->level, 0);
  EXPECT_EQ(DipRelation(0, 1)->regard, 50);
  EXPECT_EQ(DipRelation(0, 1)->turnsSinceChange, 3);
  ASSERT_NE(DipRelation(0, 1)->treaty, nullptr);
  EXPECT_EQ(DipRelation(0, 1)->treaty->level, 4);
  EXPECT_EQ(DipRelation(0, 2)->toll, 1);
  ASSERT_EQ(DipRelation(0, 2)->missions.size(), 1u);
  EXPECT_EQ(DipRelation(0, 2)->missions[0].colony, 0x01000010);
  EXPECT_EQ(DipRelation(0, 2)->missions[0].code, 7);
  EXPECT_EQ(DipRelation(0, 2)->missions[0].state, 3);
  EXPECT_EQ(DipRelation(6, 5)->level, 41 % 9);

  // "DIPL": the same relations, then a "MOTH" body and the empty message lists.
  DipMotherRelation(1)->anger = 55;
  DipNationValues()[3] = {12.5, 1.25};
  const Bytes mothers = WriteBody(DipWriteMotherChunk);
  ClearAllMessages();
  const Bytes messages = WriteBody(WriteMessageLists);
  // Resetting before the combined read means the anger and nation value checked below can only
  // come from the MOTH part of the old body.
  DipNewGameQuiet();
  Bytes old = body;
  old.insert(old.end(), mothers.begin(), mothers.end());
  old.insert(old.end(), messages.begin(), messages.end());
  EXPECT_EQ(ReadBody(old, DipReadOldBody), int32_t(old.size()));
  EXPECT_EQ(DipRelation(0, 1)->treaty->level, 4);
  EXPECT_EQ(DipMotherRelation(1)->anger, 55);
  EXPECT_EQ(DipNationValues()[3].value, 12.5);
}

TEST_F(DiplomacyChunksTest, CountsPastTheChunkAreRefusedAndNothingIsLoaded) {
  FillRichState();
  const Bytes before = Both();
  // Relations: the first record's mission count made too large (no treaty on 0 -> 1).
  Bytes relations = WriteBody(DipWriteRelationsChunk);
  ASSERT_EQ(DipRelation(0, 1)->treaty != nullptr, true);
  // Two version bytes, the record's 5 + 6 bytes, the treaty flag and the 16-byte treaty reach the
  // mission count at offset 30; it holds 3.
  const size_t countAt = 2 + 5 + 6 + 1 + 16;  // first record: 0 -> 1 holds a treaty
  ASSERT_EQ(GetLe16(relations.data() + countAt), DipRelation(0, 1)->missions.size());
  // 60000 missions of 14 bytes would run far past the chunk, so the reader must refuse.
  PutLe16(relations.data() + countAt, 60000);
  EXPECT_EQ(ReadBody(relations, DipReadRelationsBody), -1);
  // Mothers: the demand count of seat 2 made too large.
  Bytes mothers = WriteBody(DipWriteMotherChunk);
  // Skip the 96 bytes of nation values, then the whole records of seats 0 and 1.
  size_t at = 96;
  for (int32_t seat = 0; seat < 2; ++seat) {
    const RelationRecord* r = DipMotherRelation(seat);
    at += 14 + (r->treaty ? 16 : 0) + 14 * r->missions.size() + 12;
  }
  at += 14 + 10;  // seat 2's relation part and its five numbers
  ASSERT_EQ(GetLe16(mothers.data() + at), 12);
  // Just one demand more than was written is still refused.
  PutLe16(mothers.data() + at, 13);
  EXPECT_EQ(ReadBody(mothers, DipReadMotherBody), -1);
  // The model still equals the snapshot, so neither refused read loaded anything.
  EXPECT_EQ(Both(), before);
}

TEST_F(DiplomacyChunksTest, BodiesCutShortOrCorruptedNeverLoadHalfway) {
  FillRichState();
  const Bytes relations = WriteBody(DipWriteRelationsChunk);
  const Bytes mothers = WriteBody(DipWriteMotherChunk);
  const Bytes before = Both();
  // Every seventh prefix length, zero included, must be refused, since none is a complete body.
  for (size_t cut = 0; cut < relations.size(); cut += 7) {
    EXPECT_EQ(ReadBody(relations, DipReadRelationsBody, int32_t(cut)), -1) << cut;
  }
  for (size_t cut = 0; cut < mothers.size(); cut += 5) {
    EXPECT_EQ(ReadBody(mothers, DipReadMotherBody, int32_t(cut)), -1) << cut;
  }
  EXPECT_EQ(Both(), before);
  // Random bytes changed: either refused, or read within the body.
  std::mt19937 rng(18);
  for (int trial = 0; trial < 150; ++trial) {
    Bytes r = relations;
    Bytes m = mothers;
    for (int k = 0; k < 4; ++k) {
      r[rng() % r.size()] = uint8_t(rng());
      m[rng() % m.size()] = uint8_t(rng());
    }
    const int32_t a = ReadBody(r, DipReadRelationsBody);
    const int32_t b = ReadBody(m, DipReadMotherBody);
    // A corrupted body may still parse, but a reader must never report consuming more than it was
    // given.
    EXPECT_LE(a, int32_t(r.size()));
    EXPECT_LE(b, int32_t(m.size()));
  }
}

// Checked-in bodies: a busy diplomacy ("DIPn" and "MOTH" of the rich state above), a version-11
// "DIPn" and an old "DIPL". They change only by the deliberate command
//   U5_WRITE_DIPLOMACY_FIXTURES=1 test_rules --gtest_filter='DiplomacyChunksTest.Checked*'
std::string FixturePath(const char* name) {
  return SourceDir() + "/tests/rules/fixtures/" + name;
}

Bytes LoadFixture(const char* name) {
  std::FILE* f = std::fopen(FixturePath(name).c_str(), "rb");
  Bytes b;
  // A missing fixture yields an empty vector, which the ASSERT_FALSE checks below turn into a
  // failure.
  if (!f) return b;
  for (int c; (c = std::fgetc(f)) != EOF;) b.push_back(uint8_t(c));
  std::fclose(f);
  return b;
}

void SaveFixture(const char* name, const Bytes& b) {
  std::FILE* f = std::fopen(FixturePath(name).c_str(), "wb");
  ASSERT_NE(f, nullptr) << name;
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

TEST_F(DiplomacyChunksTest, CheckedInBodiesAreReadAndSavedAgainByteForByte) {
  // With the variable set the fixtures are regenerated from this build and the test is skipped
  // instead of checked.
  if (std::getenv("U5_WRITE_DIPLOMACY_FIXTURES")) {
    FillRichState();
    SaveFixture("rich.dipn", WriteBody(DipWriteRelationsChunk));
    SaveFixture("rich.moth", WriteBody(DipWriteMotherChunk));
    Bytes v11 = {11, 0};
    for (int32_t n = 0; n < 42; ++n) {
      const Bytes r = OldRecord(int8_t(n % 9), int16_t(n), n == 0);
      v11.insert(v11.end(), r.begin(), r.end());
    }
    SaveFixture("v11.dipn", v11);
    Bytes old = v11;
    const Bytes mothers = WriteBody(DipWriteMotherChunk);
    old.insert(old.end(), mothers.begin(), mothers.end());
    // Seven seats before the message lists are written, matching the setup under which the fixture
    // is read.
    for (int32_t seat = 0; seat < 7; ++seat) AddSeat(seat, 0);  // as the reading below
    ClearAllMessages();
    const Bytes messages = WriteBody(WriteMessageLists);
    old.insert(old.end(), messages.begin(), messages.end());
    SaveFixture("old.dipl", old);
    GTEST_SKIP() << "rewrote the fixtures";
  }
  for (int32_t seat = 0; seat < 7; ++seat) AddSeat(seat, 0);  // every record reachable
  const Bytes relations = LoadFixture("rich.dipn");
  const Bytes mothers = LoadFixture("rich.moth");
  ASSERT_FALSE(relations.empty());
  ASSERT_FALSE(mothers.empty());
  EXPECT_EQ(ReadBody(relations, DipReadRelationsBody), int32_t(relations.size()));
  EXPECT_EQ(ReadBody(mothers, DipReadMotherBody), int32_t(mothers.size()));
  EXPECT_EQ(WriteBody(DipWriteRelationsChunk), relations);
  EXPECT_EQ(WriteBody(DipWriteMotherChunk), mothers);
  // Treaties in every state, missions in every state, more than ten demands.
  std::set<int32_t> treatyStates, missionStates;
  for (int32_t a = 0; a < 7; ++a)
    for (int32_t b = 0; b < 7; ++b) {
      if (a == b) continue;
      // States are gathered after the reload to confirm the fixture still covers every treaty and
      // mission state.
      if (const Treaty* t = DipRelation(a, b)->treaty.get()) treatyStates.insert(t->state);
      for (const SpyMission& m : DipRelation(a, b)->missions) missionStates.insert(m.state);
    }
  EXPECT_EQ(treatyStates, (std::set<int32_t>{0, 1, 2, 3, 4}));
  EXPECT_EQ(missionStates, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 7, 8, 9}));
  EXPECT_GT(DipMotherRelation(2)->demands.size(), 10u);

  const Bytes v11 = LoadFixture("v11.dipn");
  EXPECT_EQ(ReadBody(v11, DipReadRelationsBody), int32_t(v11.size()));
  EXPECT_EQ(DipRelation(0, 1)->treaty->level, 4);
  EXPECT_EQ(DipRelation(6, 5)->level, 41 % 9);
  // Saved again it takes the current form: two bytes fewer per record.
  EXPECT_EQ(WriteBody(DipWriteRelationsChunk).size(), v11.size() - 42 * 2);

  const Bytes old = LoadFixture("old.dipl");
  DipNewGameQuiet();
  // One call reads version-11 relations, a MOTH body and the message lists and returns their total
  // length.
  EXPECT_EQ(ReadBody(old, DipReadOldBody), int32_t(old.size()));
  EXPECT_EQ(DipRelation(0, 2)->missions.size(), 1u);
  EXPECT_EQ(DipMotherRelation(0)->level, 3);
  EXPECT_EQ(DipMotherRelation(2)->demands.size(), 12u);
}

TEST_F(DiplomacyChunksTest, TheGameFileCarriesTheDiplomacy) {
  FillRichState();
  const Bytes before = Both();
  // The save version is set before writing so the game file carries the current diplomacy format.
  SetVersion(kSaveVersion);
  int fd = FileOpen("game.gu5", kFileWrite);
  ASSERT_EQ(WriteU5(fd), 0);
  FileClose(fd);
  DipNewGameQuiet();
  // Players are reset too, so the read must restore everything from the file.
  ResetPlayers();
  fd = FileOpen("game.gu5", kFileRead);
  ASSERT_EQ(ReadU5(fd), 0);
  FileClose(fd);
  EXPECT_EQ(Both(), before);
  // After a complete ReadU5 the reported section length must be -1.
  EXPECT_EQ(ReadingSectionLength(), -1);
}

}  // namespace
