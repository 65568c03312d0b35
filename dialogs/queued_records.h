// Finding a dialog's own records in the command queue. The queue moves its records whenever one
// is removed or put at its front, so a dialog never keeps a pointer into it across the player's
// actions: it keeps what identifies the record and finds it again right before each edit.
#pragma once
#include <cstdint>

#include "model/command_queue.h"
#include "model/command_record.h"

// The n-th (from 1) queued record for which match(record) holds, or null. The pointer is valid
// until the queue next changes.
template <class Match>
uint8_t* FindQueuedNth(int32_t n, Match match) {
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  if (!buffer || !used || *used <= 0 || n < 1) return nullptr;
  for (uint8_t* r = buffer; r; r = NextCommand(r))
    if (match(r) && --n == 0) return r;
  return nullptr;
}
template <class Match>
uint8_t* FindQueuedIf(Match match) {
  return FindQueuedNth(1, match);
}
// How many queued records match.
template <class Match>
int32_t CountQueuedIf(Match match) {
  int32_t count = 0;
  FindQueuedNth(1, [&](const uint8_t* r) {
    count += match(r) ? 1 : 0;
    return false;
  });
  return count;
}
