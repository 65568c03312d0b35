// The writer frames every body itself: fixed blocks are written with their header in one go,
// sections run their writer twice (counting, then writing) so that no body is buffered. The
// reader dispatches by tag, case-insensitively, and never reads a body past its own block.
#include "flow/game_file.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "engine/byte_order.h"
#include "engine/frame_step.h"
#include "engine/handle_file.h"
#include "engine/random.h"
#include "flow/game_info.h"
#include "flow/host.h"
#include "flow/scenario_chunk.h"
#include "media/sound.h"
#include "model/game_settings.h"
#include "model/map_cells.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/save_chunks.h"
#include "model/save_stream.h"
#include "model/thing_store.h"
#include "rules/agreements.h"
#include "rules/diplomacy.h"
#include "rules/table_chunks.h"

namespace {
// Indexed by ChunkTag and compared on four characters only, so the extension entries such as
// ".TU5" serve both as chunk tags and, whole, as file-name suffixes.
constexpr const char* kTags[kChunkTagCount] = {
    "zelk", ".GU5", ".TU5", ".MU5", ".TMP", "TGAM", "CMD ", "DONE", "U5  ", "GAM ",
    "IDCN", "GSET", "PLYR", "PTRN", "SNUM", "TOMS", "TURN", "BATL", "TRAD", "DIPL",
    "WMAP", "VERS", "SCOR", "DISC", "PATH", "GSTA", "RAND", "AIAI", "PLTM", "TUST",
    "GVAR", "MCTR", "FTRD", "MESS", "MOTH", "DIPn", ".SU5", "SCEN"};

// The game type whose saves carry a "TGAM" description record; saves of other types leave it out.
constexpr int32_t kGameTypeEditor = 5;
// The scenario whose saves carry the tutorial section; under any other scenario that section is
// not written.
constexpr int32_t kTutorialTemplate = 1;

using SectionIo = int32_t (*)(int32_t);

// The sections of the layers above, through the flow host.
int32_t WriteMessagesSection(int32_t handle) { return FlowHooks().WriteMessageLists(handle); }
int32_t ReadMessagesSection(int32_t handle) { return FlowHooks().ReadMessageLists(handle); }
int32_t WriteAiSection(int32_t handle) { return FlowHooks().WriteAiState(handle); }
int32_t ReadAiSection(int32_t handle) { return FlowHooks().ReadAiState(handle); }

// One subsystem's body: a tag index, a writer keeping the count-then-write contract and a reader;
// a null writer marks a section that is only read, as the old diplomacy chunk is.
struct Section {
  int32_t tag;
  SectionIo write;
  SectionIo read;
};

// The sections in file order, with their readers.
constexpr Section kSections[] = {
    {kTagThings, WriteThingsChunk, ReadThingsChunk},
    {kTagBattles, WriteBattlesChunk, ReadBattlesChunk},
    {kTagTrade, WriteTradeChunk, ReadTradeChunk},
    {kTagAgreements, WriteAgreementsChunk, ReadAgreementsChunk},
    {kTagDiplomacy, DipWriteRelationsChunk, DipReadRelationsChunk},
    {kTagMessages, WriteMessagesSection, ReadMessagesSection},
    {kTagMother, DipWriteMotherChunk, DipReadMotherChunk},
    {kTagScore, WriteScoreChunk, ReadScoreChunk},
    {kTagSites, WriteSitesChunk, ReadSitesChunk},
    {kTagPaths, WritePathChunk, ReadPathChunk},
    {kTagAi, WriteAiSection, ReadAiSection},
    {kTagTurnTimes, WritePlayerTimeChunk, ReadPlayerTimeChunk},
    {kTagScenario, WriteScenarioChunk, ReadScenarioChunk},
    {kTagTutorial, WriteTutorialChunk, ReadTutorialChunk},
    {kTagOldDiplomacy, nullptr, DipReadOldChunk},
};

// Shared by skipping, small chunk bodies and the local filler; its 5,000 bytes bound every small
// chunk the reader accepts.
uint8_t gScratch[kChunkScratchSize];

bool Is(const char* tag, int32_t index) { return strncasecmp(tag, kTags[index], 4) == 0; }

// Writes a small chunk whose body is a little-endian 32-bit value.
bool WriteValue(int32_t handle, int32_t index, uint32_t value) {
  uint8_t body[4];
  PutLe32(body, value);
  return WriteChunkById(handle, index, 4, body) == 0;
}

// With null data WriteChunk writes only the header; the section counts as written only when the
// real pass returns exactly the counted length, so a writer whose output differs between its calls
// fails the save.
bool WriteSection(int32_t handle, const Section& s) {
  const int32_t length = s.write(kCountOnly);
  if (WriteChunkById(handle, s.tag, length, nullptr) != 0) return false;
  return s.write(handle) == length;
}

const Section* FindSection(const char* tag) {
  for (const Section& s : kSections)
    if (Is(tag, s.tag)) return &s;
  return nullptr;
}

// Reads and drops n bytes; false when the file ends first.
bool Skip(int32_t handle, int32_t n) {
  // Works in pieces of at most 5,000 bytes through gScratch: 12,000 bytes are read as 5,000, 5,000
  // and 2,000. Zero or a negative n returns true at once.
  while (n > 0) {
    const int32_t piece = n < kChunkScratchSize ? n : kChunkScratchSize;
    if (FileRead(handle, gScratch, piece) != piece) return false;
    n -= piece;
  }
  return true;
}

// Reads min(length, size) bytes into a block and drops the rest.
bool ReadBlock(int32_t handle, int32_t length, void* block, int32_t size) {
  // With a 519-byte block, a 600-byte body fills it and drops 81 bytes; a 100-byte body fills the
  // first 100 and leaves the rest as it was.
  if (length < 0) return false;
  const int32_t n = length < size ? length : size;
  if (FileRead(handle, block, n) != n) return false;
  return Skip(handle, length - n);
}

// The length is published only while the reader runs. A reader returning 150 from a 200-byte body
// has 50 bytes skipped; one returning 201 or a negative value refuses the file.
bool ReadSection(int32_t handle, const Section& s, int32_t length) {
  if (length < 0) return false;
  SetReadingSectionLength(length);
  const int32_t got = s.read(handle);
  SetReadingSectionLength(-1);
  if (got < 0 || got > length) return false;
  return Skip(handle, length - got);
}

enum class Step { kGoOn, kDone, kRefuse };

Step ReadSmallChunk(int32_t handle, const char* tag, int32_t length) {
  if (uint32_t(length) > uint32_t(kChunkScratchSize)) return Step::kRefuse;
  // Only four bytes are cleared, so a body shorter than four reads as a small value: a two-byte
  // body 05 00 gives 5.
  std::memset(gScratch, 0, 4);
  if (FileRead(handle, gScratch, length) != length) return Step::kRefuse;
  const int32_t value = GetLeS32(gScratch);
  if (Is(tag, kTagTurn)) {
    SetTurnCounter(value);
  } else if (Is(tag, kTagTurnNumber)) {
    SetTurnNumber(value);
  } else if (Is(tag, kTagPhase)) {
    SetGamePhase(GetLeS16(gScratch));
  } else if (Is(tag, kTagSerial)) {
    SetSaveSerial(uint32_t(value));
  } else if (Is(tag, kTagPlayer)) {
    PlayerRecord record{};
    // The player chunk is decoded from its whole body, not the 32-bit value; a failed decode or
    // registration refuses the file.
    if (DecodePlayerRecord(gScratch, length, &record) != 0) return Step::kRefuse;
    if (RegisterPlayer(&record) < 0) return Step::kRefuse;
  } else if (Is(tag, kTagRandom)) {
    SeedRandom(&gMainRandom, uint32_t(value));
  } else if (Is(tag, kTagFiller)) {
  } else if (Is(tag, kTagVersion)) {
    // The version is stored before it is checked, so a refused file still leaves its version in
    // the model.
    SetVersion(value);
    if (value != kSaveVersion) return Step::kRefuse;
  } else if (length == 0) {
    // An unknown empty chunk ends the file like "DONE".
    return Step::kDone;
  }
  // Any other chunk of 1 to 5,000 bytes ends here with its body already read, and is ignored.
  return Step::kGoOn;
}

// Tests run in a fixed order: "DONE", the fixed blocks (map, id counters, settings, game
// variables, description record), the sections, and last the small chunks.
Step ReadOneChunk(int32_t handle) {
  char tag[5];
  uint8_t header[kChunkHeaderSize];
  // A file that ends before "DONE" is incomplete.
  if (FileRead(handle, header, kChunkHeaderSize) != kChunkHeaderSize) return Step::kRefuse;
  std::memcpy(tag, header, 4);
  tag[4] = 0;
  const int32_t length = GetLeS32(header + 4);
  if (Is(tag, kTagDone)) return Step::kDone;
  uint8_t* map = nullptr;
  int32_t size = 0;
  if (Is(tag, kTagMap)) {
    GetMapBuffer(&map, &size);
    // A map body larger than the model's buffer has its excess dropped; a missing buffer refuses
    // the file.
    return map && ReadBlock(handle, length, map, size) ? Step::kGoOn : Step::kRefuse;
  }
  if (Is(tag, kTagIdCounters)) {
    GetIdCounters(&map, &size);
    return map && ReadBlock(handle, length, map, size) ? Step::kGoOn : Step::kRefuse;
  }
  if (Is(tag, kTagSettings)) {
    // Zeroed, so a short body leaves the missing settings at zero; the settings are checked before
    // SetGameSettings, so refused settings never reach the model.
    uint8_t block[kGameSettingsSize] = {};
    if (!ReadBlock(handle, length, block, kGameSettingsSize)) return Step::kRefuse;
    GameSettings settings;
    UnpackGameSettings(block, &settings);
    if (!CheckGameSettings(settings)) return Step::kRefuse;
    SetGameSettings(block);
    return Step::kGoOn;
  }
  if (Is(tag, kTagGameVars)) {
    uint8_t block[kGameVarsSize];
    // Filled from the current variables first, so a short body changes only the fields it covers
    // and the rest keep their live values.
    PackGameVars(block);
    if (!ReadBlock(handle, length, block, kGameVarsSize)) return Step::kRefuse;
    UnpackGameVars(block);
    return Step::kGoOn;
  }
  if (Is(tag, kTagGameInfo)) {
    // The description record must be exactly 519 bytes and is skipped, not applied.
    if (length != kGameInfoSize) return Step::kRefuse;
    return Skip(handle, length) ? Step::kGoOn : Step::kRefuse;
  }
  if (const Section* s = FindSection(tag))
    return ReadSection(handle, *s, length) ? Step::kGoOn : Step::kRefuse;
  return ReadSmallChunk(handle, tag, length);
}
}  // namespace

const char* ChunkTagName(int32_t index) {
  return index >= 0 && index < kChunkTagCount ? kTags[index] : nullptr;
}

int32_t ReadChunkHeader(int32_t handle, char* tagOut) {
  std::memset(tagOut, 0, 5);
  if (ReadBytes(handle, tagOut, 4) != 4) return 0;
  uint8_t length[4];
  if (ReadBytes(handle, length, 4) != 4) return 0;
  return GetLeS32(length);
}

// The body write sits before "&& ok", so it is attempted even when the header fell short; null
// data or a length of 0 writes the header alone.
int32_t WriteChunk(int32_t handle, const char* tag, int32_t length, const void* data) {
  uint8_t header[kChunkHeaderSize];
  std::memcpy(header, tag, 4);
  PutLe32(header + 4, uint32_t(length));
  bool ok = WriteBytes(handle, header, kChunkHeaderSize) == kChunkHeaderSize;
  if (data && length > 0) ok = WriteBytes(handle, data, length) == length && ok;
  return ok ? 0 : 1;
}

int32_t WriteChunkById(int32_t handle, int32_t index, int32_t length, const void* data) {
  return WriteChunk(handle, kTags[index], length, data);
}

// The counting handle -1 returns n as though all were written, which is how a writer run with -1
// adds up its chunk length.
int32_t WriteBytes(int32_t handle, const void* data, int32_t n) {
  return handle == kCountOnly ? n : FileWrite(handle, data, n);
}

int32_t ReadBytes(int32_t handle, void* data, int32_t n) {
  return handle == kCountOnly ? n : FileRead(handle, data, n);
}

// The buffer needs 16 bytes: id 0x1A2B with ".TU5" gives "00001A2B.TU5", twelve characters and the
// terminator.
void MakeGameFileName(char* buffer, const char* extension, uint32_t id) {
  if (id == 0) id = CurrentGameId();
  std::snprintf(buffer, kGameFileNameSize, "%08X%s", unsigned(id), extension);
}

void MakeTurnFileName(char* buffer, uint32_t id) { MakeGameFileName(buffer, kTags[kExtTurn], id); }

int32_t GetSaveVersion() { return kSaveVersion; }

int32_t WriteU5(int32_t handle) {
  if (handle == kCountOnly) return 1;
  const GameSettings& settings = LiveSettings();
  bool ok = true;
  Checkpoint("WriteU5 - 1");
  // Each write sits before "&& ok", so every chunk is still attempted after an earlier one fell
  // short.
  ok = WriteChunkById(handle, kTagU5, 0, nullptr) == 0 && ok;
  if (settings.gameType == kGameTypeLocal) {
    // A filler of meaningless length on machines of one human, so no two saves line up.
    const int32_t length = int32_t(NextRandom(&gSecondRandom) & 0xff);
    std::memset(gScratch, 0, size_t(length));
    ok = WriteChunkById(handle, kTagFiller, length, gScratch) == 0 && ok;
  }
  ok = WriteValue(handle, kTagSerial, GetSaveSerial()) && ok;
  ok = WriteValue(handle, kTagVersion, uint32_t(GetVersion())) && ok;
  if (settings.gameType == kGameTypeEditor) {
    uint8_t info[kGameInfoSize];
    BuildGameInfo(info);
    ok = WriteChunkById(handle, kTagGameInfo, kGameInfoSize, info) == 0 && ok;
  }
  ok = WriteValue(handle, kTagTurn, uint32_t(GetTurnCounter())) && ok;
  uint8_t block[kGameSettingsSize];
  GetGameSettingsBlock(block);
  ok = WriteChunkById(handle, kTagSettings, kGameSettingsSize, block) == 0 && ok;
  PackGameVars(block);
  ok = WriteChunkById(handle, kTagGameVars, kGameVarsSize, block) == 0 && ok;
  Checkpoint("WriteU5 - 2");
  uint8_t* raw = nullptr;
  int32_t size = 0;
  GetMapBuffer(&raw, &size);
  if (raw) ok = WriteChunkById(handle, kTagMap, size, raw) == 0 && ok;
  Checkpoint("WriteU5 - 3");
  raw = nullptr;
  GetIdCounters(&raw, &size);
  if (raw) ok = WriteChunkById(handle, kTagIdCounters, size, raw) == 0 && ok;
  const char* labels[] = {"WriteU5 - 4", "WriteU5 - 5", "WriteU5 - 6"};
  int32_t index = 0;
  for (const Section& s : kSections) {
    if (!s.write) continue;
    // The old diplomacy section is left out by its null writer, the tutorial one under any
    // scenario but the tutorial template.
    if (s.tag == kTagTutorial && settings.scenario != kTutorialTemplate) continue;
    if (index < 3) Checkpoint(labels[index++]);
    ok = WriteSection(handle, s) && ok;
  }
  // Saving draws the next value from the main generator and writes it; reading seeds the generator
  // with it, so a loaded game continues from that value.
  ok = WriteValue(handle, kTagRandom, NextRandom(&gMainRandom)) && ok;
  ok = WriteChunkById(handle, kTagDone, 0, nullptr) == 0 && ok;
  Checkpoint("WriteU5 - 7");
  return ok ? 0 : 1;
}

int32_t ReadU5(int32_t handle) {
  Checkpoint("ReadU5 - 1");
  SndUpdate();
  if (handle == kCountOnly) return 1;
  char tag[5];
  // The first header's length is unused and its body not skipped, so that chunk must be empty, as
  // WriteU5 writes it.
  ReadChunkHeader(handle, tag);
  if (Is(tag, kTagGam)) {
    ResetPlayers();
  } else if (!Is(tag, kTagU5)) {
    return 1;
  }
  // A refusal returns 1 with whatever chunks were already read left in the model.
  for (;;) {
    Checkpoint("ReadU5 - 2");
    const Step step = ReadOneChunk(handle);
    if (step == Step::kRefuse) return 1;
    if (step == Step::kDone) break;
  }
  Checkpoint("ReadU5 - 3");
  return 0;
}
