// One walk over the block. Sizes and lengths are checked against the bytes left before they
// are used, so a damaged or hostile block can never make the walk read outside it.
#include "model/command_block.h"

#include <cstdarg>
#include <cstdio>

#include "model/command_record.h"
#include "model/command_table.h"

namespace {
constexpr int32_t kSeats = 7;

int32_t Refuse(int32_t code, char* why, size_t whyCap, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));

int32_t Refuse(int32_t code, char* why, size_t whyCap, const char* fmt, ...) {
  if (why && whyCap > 0) {
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(why, whyCap, fmt, args);
    va_end(args);
  }
  return code;
}

// Kinds that have handlers but that no seat queues (a unit's direct move is applied at once
// and never queued); a block carrying one is not a seat's.
bool IsNeverIssuedKind(int32_t kind) {
  return kind == kCmdDeleteThing || kind == kCmdMoveUnit || kind == kCmdStepUnit ||
         kind == kCmdSpare9 || kind == kCmdBattleResult || kind == kCmdRenameShip ||
         kind == kCmdSpare37;
}
}  // namespace

int32_t ValidateCommandBlock(const uint8_t* block, int32_t length, int32_t seat, char* why,
                             size_t whyCap) {
  if (seat < 0 || seat >= kSeats || length < 0)
    return Refuse(kBlockBadSeat, why, whyCap,
                  "command block of seat %d, %d bytes: not a seat's block", seat, length);
  int32_t offset = 0;
  while (offset < length) {
    const int32_t left = length - offset;
    const uint8_t* record = block + offset;
    if (left < kCommandHeaderSize)
      return Refuse(kBlockTruncated, why, whyCap, "command at byte %d: only %d bytes left", offset,
                    left);
    const CommandKindEntry* entry = GetCommandKindEntry(CommandKindOf(record));
    if (!entry)
      return Refuse(kBlockUnknownKind, why, whyCap, "command at byte %d: unknown kind %d", offset,
                    CommandKindOf(record));
    if (CommandPlayerOf(record) != seat)
      return Refuse(kBlockForeignPlayer, why, whyCap,
                    "command at byte %d: player %d in the block of seat %d", offset,
                    CommandPlayerOf(record), seat);
    if (IsNeverIssuedKind(entry->kind))
      return Refuse(kBlockNeverIssued, why, whyCap, "command at byte %d: kind %d is never issued",
                    offset, entry->kind);
    int32_t size = entry->size;
    if (entry->kind == kAiStateKind) {
      if (left < kAiStateHeaderSize)
        return Refuse(kBlockTruncated, why, whyCap, "command at byte %d: only %d bytes left",
                      offset, left);
      const int32_t dataLength = GetLeS32(record + kAiStateLengthOffset);
      if (dataLength < 0 || dataLength > kAiStateMaxLength)
        return Refuse(kBlockBadAiLength, why, whyCap,
                      "command at byte %d: computer-player state of %d bytes", offset, dataLength);
      size = dataLength + kAiStateHeaderSize;
    }
    if (size > left)
      return Refuse(kBlockTruncated, why, whyCap,
                    "command at byte %d: kind %d needs %d bytes, %d left", offset, entry->kind,
                    size, left);
    offset += size;
  }
  return kBlockValid;
}
