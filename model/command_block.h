// The check of a block of command records that came from outside (a turn file, a peer, an
// e-mail file) before anything of it is queued. Every record must have a kind of the table,
// lie wholly inside the block with the table's size (kind 33: its own length, 0..7500, plus 8)
// and carry the block's seat as its player; kinds that no seat issues are refused, and so are
// field values no seat sends (the same checks the handlers run on the record alone). One bad
// record refuses the whole block.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int32_t kBlockValid = 0;
constexpr int32_t kBlockBadSeat = 1;        // the block's seat is not 0..6, or its length < 0
constexpr int32_t kBlockUnknownKind = 2;    // a kind above 49
constexpr int32_t kBlockTruncated = 3;      // a record runs past the end of the block
constexpr int32_t kBlockBadAiLength = 4;    // a kind-33 length below 0 or above 7500
constexpr int32_t kBlockForeignPlayer = 5;  // a record's player is not the block's seat
constexpr int32_t kBlockNeverIssued = 6;    // a kind no seat queues (4, 5, 6, 9, 16, 21, 37)
// A field value no seat sends: a new id outside the seat's counter range (1, 2, 3, 12, 38), a
// point off the map (1, 2, 3, 7, 11, 12, 38), a colony's store id of -1 or equal to its colony
// id (1), a unit state naming the unit as its own container or a waypoint past the route (7),
// an id counter outside 1 .. 2^24 - 1 (10), a lot's owner byte other than the seat (11), a
// negative turn time (34).
constexpr int32_t kBlockBadField = 7;

// Checks the block; kBlockValid or the first fault found. With `why` (capacity whyCap) the
// fault is described there for the player or the log.
int32_t ValidateCommandBlock(const uint8_t* block, int32_t length, int32_t seat, char* why,
                             size_t whyCap);
