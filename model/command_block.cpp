// One walk over the block. Sizes and lengths are checked against the bytes left before they
// are used, so a damaged or hostile block can never make the walk read outside it; a record's
// fields are read only once the record is known to lie wholly inside the block.
#include "model/command_block.h"

#include <cstdarg>
#include <cstdio>

#include "model/command_record.h"
#include "model/colony_commands.h"
#include "model/colony_founding.h"
#include "model/command_table.h"
#include "model/commodity_lot.h"
#include "model/unit_commands.h"
#include "model/unit_production.h"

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

// The field values a seat may send, for the kinds whose handlers check fields of the record
// alone; the handlers run the same checks, so a record refused here is refused there too.
// The player byte is already the block's seat when these run.
using FieldCheck = bool (*)(const uint8_t* record);
struct KindFields {
  uint8_t kind;
  FieldCheck fits;
};
constexpr KindFields kFieldChecks[] = {
    {kCmdFoundColony, FoundColonyFieldsFit},   {kCmdPlaceBuilding, PlaceBuildingFieldsFit},
    {kCmdBuildUnit, BuildUnitFieldsFit},       {kCmdUnitState, UnitStateFieldsFit},
    {kCmdSetIdCounter, SetIdCounterFieldsFit}, {kCmdUpdateLot, UpdateLotFieldsFit},
    {kCmdCreateLot, CreateLotFieldsFit},       {kCmdSetTurnTime, SetTurnTimeFieldsFit},
    {kCmdBuildShip, BuildShipFieldsFit},       {kCmdSetMapView, SetMapViewFieldsFit},
    {kCmdTrainingSettings, TrainingSettingsFieldsFit},
};

bool FieldsFit(int32_t kind, const uint8_t* record) {
  for (const KindFields& k : kFieldChecks)
    if (k.kind == kind) return k.fits(record);
  return true;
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
    if (!FieldsFit(entry->kind, record))
      return Refuse(kBlockBadField, why, whyCap,
                    "command at byte %d: kind %d carries a value no seat sends", offset,
                    entry->kind);
    offset += size;
  }
  return kBlockValid;
}
