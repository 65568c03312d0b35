// Group table, slot table and pending list. A group's range is a run of slots handed out in
// load order from the next free slot; a slot holds its sprite's record in the arena or null.
// Requests for sprites not in memory wait in the pending list (newest at the back) until
// LoadSpr reads them, seeking to each sprite's own offset unless the previous read in this call
// was the same group's previous sprite and consumed its record, so the stream already stands
// there. Use and request counts saturate rather than wrap. Compaction slides the records in use
// down over the dropped ones; groups left with no record then give back their slot ranges and
// the later ranges move down.
#include "engine/sprite_groups.h"

#include <cstring>
#include <vector>

#include "engine/byte_order.h"
#include "engine/frame_step.h"
#include "engine/sprite_file.h"
#include "engine/startup.h"
#include "engine/stream.h"

namespace {
constexpr char kGroupFileName[] = "GROUP.IFO";
constexpr char kLoadError[] = "SPRLOAD Error";
constexpr char kDataError[] = "Sprite Error";
constexpr int kLoadErrorCode = 1;
constexpr int kDataErrorCode = 5;
// kHasRange: the group owns slots first+1..first+count. kCounted: its own LoadGr(kLoadAll) added
// one request to every sprite, which ReleaseSpriteGroup takes back once.
constexpr uint8_t kHasRange = 0x01;
constexpr uint8_t kCounted = 0x04;
// Group g's sprite offsets run from the u32 at 4 x g up to the one at 4 x (g + 1), so the file
// needs at least 186 entries, 744 bytes.
constexpr int kGroupTableEntries = kSpriteGroupCount + 2;  // offsets 1..185 at 4 x g
constexpr uint8_t kMaxRequests = 0xFF;
constexpr uint16_t kMaxUses = 0xFFFF;
constexpr int16_t kNone = -1;

// listOffset is where the group's u32 sprite offsets start in "GROUP.IFO"; first is the slot just
// before index 1; loadOrder ranks ranges in the order they were handed out, which
// ReleaseEmptyGroups relies on.
struct Group {
  uint32_t listOffset;
  int16_t first;
  int16_t count;
  int16_t loadOrder;
  uint8_t flags;
};

struct Pending {
  SpriteId id;
  // Requests made while the sprite was not in memory; this becomes its use count once it is
  // loaded.
  uint8_t requests;
};

Group gGroups[kSpriteGroupCount + 1];
uint8_t* gSlots[kSpriteSlotCount];
int gNextFree = 0;
int gGroupCounter = 0;
bool gCompactionDue = false;
// LoadSpr pops from the back, so the newest request is read first; LoadGr pushes indices count..1,
// which leaves index 1 at the back.
std::vector<Pending> gPending;      // the head of the list is the back
std::vector<uint8_t> gGroupFile;    // "GROUP.IFO", held whole

[[noreturn]] void LoadError() { FatalError(kLoadErrorCode, kLoadError); }
[[noreturn]] void DataError() { FatalError(kDataErrorCode, kDataError); }

uint32_t FileU32(uint32_t at) {
  return GetLe32(gGroupFile.data() + at);
}

// The group of an id after the checks every request makes.
Group& CheckedGroup(SpriteId id) {
  int group = SpriteGroupOf(id), index = SpriteIndexOf(id);
  if (group < 1 || group > kSpriteGroupCount) LoadError();
  Group& g = gGroups[group];
  if (index < 1 || index > g.count) LoadError();
  return g;
}

uint8_t*& SlotOf(const Group& g, SpriteId id) { return gSlots[g.first + SpriteIndexOf(id)]; }

Pending* FindPending(SpriteId id) {
  for (Pending& p : gPending)
    if (p.id == id) return &p;
  return nullptr;
}

bool GroupEmpty(const Group& g) {
  for (int i = 1; i <= g.count; ++i)
    if (gSlots[g.first + i]) return false;
  return true;
}

// Keeps listOffset and count, which come from "GROUP.IFO", so the group can take a new range
// later.
void ResetGroupEntry(Group& g) {
  g.first = kNone;
  g.loadOrder = kNone;
  g.flags = 0;
}
}  // namespace

void ResetSpriteGroups() {
  // Counts go to 0 as well, so every index fails CheckedGroup until SpriteGroupsInit reads the
  // file again.
  for (Group& g : gGroups) g = Group{0, kNone, 0, kNone, 0};
  std::memset(gSlots, 0, sizeof gSlots);
  gNextFree = 0;
  gGroupCounter = 0;
  gCompactionDue = false;
  gPending.clear();
  gGroupFile.clear();
}

int SpriteGroupsInit() {
  ResetSpriteGroups();
  Stream* s = StreamOpen(kGroupFileName, "rb", StreamBufferSize, RequiredFile);
  int32_t size = s->size;
  if (size < 4 * kGroupTableEntries || size > kGroupFileMaxBytes) DataError();
  gGroupFile.assign(size_t(size), 0);
  int32_t got = StreamRead(s, gGroupFile.data(), size, NoDebugName);
  StreamClose(s);
  if (got != size) DataError();
  for (int g = 1; g <= kSpriteGroupCount; ++g) {
    // Each group's list must be in order, inside the file, made of whole u32 entries and within
    // int16: entries 800 and 900 give count 25.
    uint32_t from = FileU32(4 * uint32_t(g)), to = FileU32(4 * uint32_t(g + 1));
    if (from > to || to > uint32_t(size) || (to - from) % 4 != 0) DataError();
    if ((to - from) / 4 > uint32_t(INT16_MAX)) DataError();
    gGroups[g].listOffset = from;
    gGroups[g].count = int16_t((to - from) / 4);
  }
  return 0;
}

void SpriteGroupsClose() { gGroupFile.clear(); }

int LoadGr(int group, int mode) {
  if (group < 1 || group > kSpriteGroupCount) LoadError();
  Group& g = gGroups[group];
  // A group's first load takes the next free slots; in kLoadAll mode compaction runs first, so
  // ranges freed by empty groups come back before the new one is placed.
  if (!(g.flags & kHasRange)) {
    if (mode == kLoadAll) CompactSpritesIfNeeded();
    g.loadOrder = int16_t(gGroupCounter++);
    g.first = int16_t(gNextFree);
    gNextFree += g.count;
    if (gNextFree >= kSpriteSlotLimit) LoadError();
    g.flags |= kHasRange;
    for (int i = 1; i <= g.count; ++i) gSlots[g.first + i] = nullptr;
    if (mode == kLoadRange) return 0;
  } else if (mode == kLoadRange) {
    return 0;
  }
  if (mode != kLoadAll || (g.flags & kCounted)) return 0;
  for (int i = g.count; i >= 1; --i) RequestSprite(MakeSpriteId(uint32_t(group), uint32_t(i)));
  g.flags |= kCounted;
  LoadSpr(kLoadAll);
  Checkpoint("LoadGr");
  return 0;
}

int ReleaseSpriteGroup(int group) {
  if (group < 1 || group > kSpriteGroupCount) LoadError();
  Group& g = gGroups[group];
  // Needs both a range and the counted request; clearing kCounted first makes a second release
  // return 1. Sprites not in memory are passed over by ReleaseSprite.
  if ((g.flags & (kHasRange | kCounted)) != (kHasRange | kCounted)) return 1;
  g.flags &= uint8_t(~kCounted);
  for (int i = 1; i <= g.count; ++i) ReleaseSprite(MakeSpriteId(uint32_t(group), uint32_t(i)));
  return 0;
}

int SetSpriteGroup(int group, int load, int mode) {
  if (!load) return ReleaseSpriteGroup(group);
  LoadGr(group, mode);
  return 0;
}

int RequestSprite(SpriteId id) {
  Group& g = CheckedGroup(id);
  if (g.flags & kHasRange) {
    if (uint8_t* record = SlotOf(g, id)) {
      uint16_t uses = SpriteUseCountAt(record);
      if (uses < kMaxUses) SetSpriteUseCountAt(record, uint16_t(uses + 1));
      return 0;
    }
  }
  if (Pending* p = FindPending(id)) {
    if (p->requests < kMaxRequests) ++p->requests;
  } else {
    gPending.push_back(Pending{id, 1});
  }
  return 0;
}

int LoadSpr(int mode) {
  if (gPending.empty()) return 0;
  Stream* s = StreamOpen(kSpriteFileName, "rb", StreamBufferSize, 1);
  if (!s) return 0;
  SpriteId previous = 0;
  bool previousConsumed = false;
  while (!gPending.empty()) {
    Pending entry = gPending.back();
    gPending.pop_back();
    int group = SpriteGroupOf(entry.id), index = SpriteIndexOf(entry.id);
    Group& g = CheckedGroup(entry.id);
    // A sprite requested alone gets its group's range here without the rest of the group being
    // loaded; a sprite already in its slot is not read again.
    if (!(g.flags & kHasRange)) LoadGr(group, kLoadRange);
    if (SlotOf(g, entry.id)) continue;
    // After LoadGr pushed group 3's indices 4..1, index 1 seeks, and 2, 3 and 4 follow without a
    // seek while each earlier read was added; a skipped or unfitted record leaves the stream
    // mid-record, so the next one seeks.
    bool streamThere = mode == kLoadAll && previousConsumed && previous + 1 == entry.id;
    if (!streamThere) {
      // A group without (enough of) a list in "GROUP.IFO" has no offset to read.
      const uint32_t entryAt = g.listOffset + 4 * uint32_t(index - 1);
      if (uint64_t(entryAt) + 4 > gGroupFile.size()) DataError();
      uint32_t offset = FileU32(entryAt);
      if (int64_t(offset) + kSpriteFileRecordHead > s->size) DataError();
      StreamSeek(s, int32_t(offset), 0);
    }
    SpriteAddResult r = AddSprite(s, entry.id);
    previous = entry.id;
    previousConsumed = r == SpriteAddResult::kAdded;
    // AddSprite stored use count 1, and the request count replaces it. An entry that found no room
    // has already left the list, and its slot stays empty.
    if (uint8_t* record = SlotOf(g, entry.id)) SetSpriteUseCountAt(record, entry.requests);
    Checkpoint("LoadSpr");
  }
  StreamClose(s);
  return 0;
}

// 1 when the sprite is not in memory or already unused. The last release only marks compaction as
// due; the record and its slot stay until then.
int ReleaseSprite(SpriteId id) {
  Group& g = CheckedGroup(id);
  if (!(g.flags & kHasRange)) return 1;
  uint8_t* record = SlotOf(g, id);
  if (!record) return 1;
  uint16_t uses = SpriteUseCountAt(record);
  if (uses == 0) return 1;
  SetSpriteUseCountAt(record, uint16_t(uses - 1));
  if (uses == 1) gCompactionDue = true;
  return 0;
}

int IsSpritePending(SpriteId id) { return FindPending(id) ? 1 : 0; }

void CompactSpritesIfNeeded() {
  if (!gCompactionDue) return;
  CompactSpriteArena();
  ReleaseEmptyGroups();
  gCompactionDue = false;
}

// Walks the records from the base, each spanning its header plus data length. hole is where the
// first unused record began; each used record after it moves down there, and its slot follows. A
// (0 uses, 100 bytes) then B (2 uses, 50 bytes) ends with B at the base and the top at base + 50.
void CompactSpriteArena() {
  uint8_t* p = SpriteArenaBase();
  uint8_t* top = SpriteArenaTop();
  uint8_t* hole = nullptr;
  while (p && p < top) {
    SpriteHeader h = ReadSpriteHeader(p);
    size_t size = size_t(kSpriteHeaderSize) + h.dataLength;
    bool owned = SpriteSlotRecord(h.id) == p;
    if (h.useCount == 0) {
      if (owned) SetSpriteSlot(h.id, nullptr);
      if (!hole) hole = p;
    } else if (hole) {
      std::memmove(hole, p, size);
      if (owned) SetSpriteSlot(h.id, hole);
      hole += size;
    }
    p += size;
  }
  if (hole) SetSpriteArenaTop(hole);
}

// Ranges lie back to back in load order. With A at first 0 and 5 slots, B at first 5 and 3 slots,
// and next free 8, emptying A copies slots 6..8 to 1..3 and clears 4..8, and B ends at first 0
// with load order 0.
void ReleaseEmptyGroups() {
  for (int group = 1; group <= kSpriteGroupCount; ++group) {
    Group& g = gGroups[group];
    if (!(g.flags & kHasRange) || !GroupEmpty(g)) continue;
    const int count = g.count, first = g.first, order = g.loadOrder;
    if (first + count >= kSpriteSlotCount) LoadError();
    for (int s = first + 1; s + count <= gNextFree; ++s) gSlots[s] = gSlots[s + count];
    for (int s = gNextFree - count + 1; s <= gNextFree; ++s)
      if (s > 0) gSlots[s] = nullptr;
    gNextFree -= count;
    for (Group& other : gGroups) {
      if (&other == &g || !(other.flags & kHasRange) || other.loadOrder <= order) continue;
      other.first = int16_t(other.first - count);
      other.loadOrder = int16_t(other.loadOrder - 1);
      if (other.first < 0 || other.loadOrder < 0) LoadError();
    }
    // The flags cleared include kCounted, so a later release of this group returns 1.
    ResetGroupEntry(g);
    --gGroupCounter;
  }
}

uint8_t* SpriteSlotRecord(SpriteId id) {
  int group = SpriteGroupOf(id), index = SpriteIndexOf(id);
  if (group < 1 || group > kSpriteGroupCount) return nullptr;
  const Group& g = gGroups[group];
  if (!(g.flags & kHasRange) || index < 1 || index > g.count) return nullptr;
  return gSlots[g.first + index];
}

bool SetSpriteSlot(SpriteId id, uint8_t* record) {
  int group = SpriteGroupOf(id), index = SpriteIndexOf(id);
  if (group < 1 || group > kSpriteGroupCount) return false;
  const Group& g = gGroups[group];
  if (!(g.flags & kHasRange) || index < 1 || index > g.count) return false;
  gSlots[g.first + index] = record;
  return true;
}

int SpriteGroupCount(int group) {
  return group >= 1 && group <= kSpriteGroupCount ? gGroups[group].count : 0;
}

int SpriteGroupFirstSlot(int group) {
  bool ranged = group >= 1 && group <= kSpriteGroupCount && (gGroups[group].flags & kHasRange);
  return ranged ? gGroups[group].first : kNone;
}
int SpriteGroupLoadOrder(int group) {
  bool ranged = group >= 1 && group <= kSpriteGroupCount && (gGroups[group].flags & kHasRange);
  return ranged ? gGroups[group].loadOrder : kNone;
}
// -1 for a sprite not in memory, which tells it apart from a loaded record at 0 uses that is
// waiting for compaction.
int SpriteUseCount(SpriteId id) {
  const uint8_t* record = SpriteSlotRecord(id);
  return record ? SpriteUseCountAt(record) : -1;
}
int SpritePendingCount(SpriteId id) {
  const Pending* p = FindPending(id);
  return p ? p->requests : 0;
}
int SpriteNextFreeSlot() { return gNextFree; }
