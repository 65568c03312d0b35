/*
 * Reads and writes little-endian values over a bounded buffer, moving a cursor and a running count
 * together. A write stores nothing once the count would reach the limit, a read gives zero past
 * it, and callers learn from the count whether everything fit.
 */
#include "ai/ai_stream.h"

#include <cstring>

namespace {
void Put(AiStream* s, uint32_t value, uint32_t width) {
  // The count grows before the check, so a value that would reach the limit is dropped whole: with
  // limit 10 and count 8, a short makes the count 10 and stores nothing.
  s->count += width;
  if (s->count >= s->limit) return;
  for (uint32_t i = 0; i < width; ++i) s->start[s->cursor + i] = uint8_t(value >> (8 * i));
  s->cursor += width;
}

uint32_t Get(AiStream* s, uint32_t width) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < width; ++i) {
    const uint64_t at = uint64_t(s->cursor) + i;
    if (at < s->limit) value |= uint32_t(s->start[at]) << (8 * i);
  }
  s->cursor += width;
  s->count += width;
  return value;
}
}  // namespace

AiStream OpenAiStream(uint8_t* buffer, uint32_t limit, int32_t version) {
  AiStream s;
  s.start = buffer;
  s.limit = buffer ? limit : 0;
  s.version = version;
  return s;
}

void StreamPutByte(AiStream* s, int32_t value) { Put(s, uint32_t(value), 1); }
void StreamPutShort(AiStream* s, int32_t value) { Put(s, uint32_t(value), 2); }
void StreamPutInt(AiStream* s, int32_t value) { Put(s, uint32_t(value), 4); }
uint8_t StreamGetByte(AiStream* s) { return uint8_t(Get(s, 1)); }
uint16_t StreamGetShort(AiStream* s) { return uint16_t(Get(s, 2)); }
int32_t StreamGetInt(AiStream* s) { return int32_t(Get(s, 4)); }

int32_t StreamOverflowed(const AiStream* s) { return s->count > s->limit ? 1 : 0; }
int32_t StreamHasRoom(const AiStream* s, uint32_t n) {
  return uint64_t(s->count) + n < s->limit ? 1 : 0;
}
void StreamZeroFrom(AiStream* s, uint32_t offset) {
  if (offset < s->limit) std::memset(s->start + offset, 0, s->limit - offset);
}
