// The byte stream that a computer player's saved state is written to and read from: a buffer
// of a fixed capacity (the limit), a cursor, and a count of every byte written or read,
// including the bytes a write could not store. Numbers are little-endian.
//
// A write stores its value only when the new count stays below the limit, so a buffer of
// limit 7,500 keeps at most 7,499 bytes; the count still grows and tells the writer how much
// did not fit. A read takes every byte at or beyond the limit as 0, so a corrupt or hostile
// stream is never read past its buffer; the cursor and the count advance all the same.
#pragma once
#include <cstdint>

struct AiStream {
  uint8_t* start = nullptr;
  uint32_t cursor = 0;  // offset of the next byte from start
  uint32_t count = 0;
  uint32_t limit = 0;
  int32_t version = 0;
};

// A stream over a buffer of `limit` bytes, cursor and count at 0.
AiStream OpenAiStream(uint8_t* buffer, uint32_t limit, int32_t version);

void StreamPutByte(AiStream* s, int32_t value);
void StreamPutShort(AiStream* s, int32_t value);
void StreamPutInt(AiStream* s, int32_t value);
uint8_t StreamGetByte(AiStream* s);
// 16 bits as read; the caller decides between signed and unsigned.
uint16_t StreamGetShort(AiStream* s);
int32_t StreamGetInt(AiStream* s);
// 1 when the count exceeds the limit.
int32_t StreamOverflowed(const AiStream* s);
// 1 when count + n is below the limit.
int32_t StreamHasRoom(const AiStream* s, uint32_t n);
// Sets every byte from the offset up to the limit to 0.
void StreamZeroFrom(AiStream* s, uint32_t offset);
