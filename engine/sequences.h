// Animation sequences: numbered lists of frames, each frame a few sprites placed around the
// origin (320, 240). They are read once from "SEQ.IFO" and played by the animated-sprite draw
// primitive and the map view.
//
// "SEQ.IFO" (little-endian):
//   u32 offset of the index | index: 649 u32 offsets, one per sequence 0..648 (0 unused)
//   sequence: 12-byte header (byte 10: u8 frame count) | the frames one after the other
//   frame: u8 entry count k | k entries of {u32 SpriteId, s16 x, s16 y}
// The sequences together may take at most 250,000 bytes as the table counts them (the index,
// then per sequence 2 + 4 x frames + the frames' bytes); one that does not fit, or whose bytes
// run past the file, is left out and has no frames.
#pragma once
#include <cstdint>

#include "engine/sprite.h"

using SequenceId = int32_t;

constexpr int kSequenceCount = 649;  // numbers 0..648, 0 unused
constexpr int32_t kSequenceTableBytes = 250000;
constexpr int16_t kSequenceOriginX = 320;
constexpr int16_t kSequenceOriginY = 240;
constexpr char kSequenceFileName[] = "SEQ.IFO";

struct SequenceEntry {
  SpriteId sprite;
  int16_t x, y;
};

// Creates the table and reads "SEQ.IFO"; 0.
int SequencesInit();
void SequencesShutdown();
// Fills the table from the file; 1 when there is no table or the file does not open.
int ReadSequenceFile(const char* name);
// The frame count; 0 outside 1..648, for a sequence left out or without a table.
int SequenceFrameCount(SequenceId sequence);
// For a frame of a loaded sequence: its entry count, its first entry and the origin, result 0;
// otherwise every output 0 (entries null) and result 1. Outputs may be null.
int GetSequenceFrame(SequenceId sequence, int frame, int* count, const SequenceEntry** entries,
                     int* originX, int* originY);
int ReturnZero(SequenceId sequence, int flag);
