// The command queue read back as (kind, seat, body bytes), for tests of what a screen or a
// planner queued. Header-only, and free of the window toolkit.
#pragma once
#include <cstdint>
#include <vector>

#include "model/command_queue.h"
#include "model/command_record.h"

struct QueuedCommand {
  int32_t kind;
  int32_t seat;
  std::vector<uint8_t> body;  // the bytes after the 4-byte header
};
inline std::vector<QueuedCommand> QueuedCommands() {
  std::vector<QueuedCommand> out;
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  if (!used || *used == 0) return out;
  for (uint8_t* r = buffer; r; r = NextCommand(r)) {
    const int32_t size = GetCommandSize(r);
    out.push_back({CommandKindOf(r), CommandPlayerOf(r),
                   std::vector<uint8_t>(r + kCommandHeaderSize, r + size)});
  }
  return out;
}
