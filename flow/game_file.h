// The game file chunk stream. A chunk is an 8-byte header (four tag characters, a 32-bit
// little-endian length) and exactly that many body bytes. Game-state (".GU5"), scenario
// (".SU5") and turn (".TU5") files are sequences of chunks; WriteU5 writes the whole game
// state in a fixed order and ReadU5 reads it back chunk by chunk into the live model.
//
// Bodies written by other subsystems follow one contract: a writer called with the handle -1
// writes nothing and returns the bytes it would write (the chunk's length); a reader consumes
// its body and returns the bytes it read, or a negative value to refuse the file. A reader that
// read too little has the rest of its chunk read and dropped (scrambled files cannot seek); one
// that read too much refuses the file.
#pragma once
#include <cstdint>

constexpr int32_t kSaveVersion = 110;
constexpr int32_t kChunkHeaderSize = 8;
constexpr int32_t kChunkScratchSize = 5000;
constexpr int32_t kGameFileNameSize = 16;

// Indices of the tag table.
enum ChunkTag : int32_t {
  kTagFiller = 0, kExtGame, kExtTurn, kExtReceived, kExtTemp, kTagGameInfo, kTagCommands,
  kTagDone, kTagU5, kTagGam, kTagIdCounters, kTagSettings, kTagPlayer, kTagTurnNumber,
  kTagSerial, kTagThings, kTagTurn, kTagBattles, kTagTrade, kTagOldDiplomacy, kTagMap,
  kTagVersion, kTagScore, kTagSites, kTagPaths, kTagPhase, kTagRandom, kTagAi, kTagTurnTimes,
  kTagTutorial, kTagGameVars, kTagUnused, kTagAgreements, kTagMessages, kTagMother,
  kTagDiplomacy, kExtScenario, kTagScenario, kChunkTagCount
};

// The tag (four characters, no terminator) of a table index 0..37; null for another.
const char* ChunkTagName(int32_t index);

// Reads a header: the tag into tagOut (4 characters and a terminator, emptied first) and
// returns the length; 0 when either read fell short.
int32_t ReadChunkHeader(int32_t handle, char* tagOut);
// Writes a header and, when data is not null, length bytes of it. 0, or 1 on a short write.
int32_t WriteChunk(int32_t handle, const char* tag, int32_t length, const void* data);
int32_t WriteChunkById(int32_t handle, int32_t index, int32_t length, const void* data);
// The bytes moved; with the handle -1 nothing is touched and n comes back.
int32_t WriteBytes(int32_t handle, const void* data, int32_t n);
int32_t ReadBytes(int32_t handle, void* data, int32_t n);

// The id as eight upper-case hex digits and the extension; id 0 names the current game.
void MakeGameFileName(char* buffer, const char* extension, uint32_t id);
void MakeTurnFileName(char* buffer, uint32_t id);
int32_t GetSaveVersion();

// Writes the game state: 0, or 1 for the handle -1 or when any write fell short.
int32_t WriteU5(int32_t handle);
// Reads a game state into the live model (which the caller resets first): 0 read, 1 refused.
// Refused: the handle -1; a first chunk other than "U5  " or "GAM "; a file that ends before
// "DONE"; a "TGAM" not of 519 bytes; a small or unknown chunk over 5,000 bytes; a negative
// length; a version other than 110; a "PLYR" under 61 bytes or of no seat 0..6; a body its
// reader refuses or overreads.
int32_t ReadU5(int32_t handle);
