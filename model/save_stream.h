// The model's save stream: big-endian numbers, length-prefixed texts and the composite records
// that several game-file chunks share, written and read through the handle files. Every
// function returns the bytes it moved; with the handle -1 nothing is touched and the functions
// return the count they would move, which the chunk writers use to learn a body's length.
//
// Loading never trusts the file: texts take the destination's capacity, and the counts that
// index tables are checked by the callers; a short transfer comes back as a short count.
#pragma once
#include <cstdint>
#include <string>

constexpr int32_t kCountOnly = -1;     // the handle of the counting pass
constexpr int32_t kMaxStreamText = 1000;  // longer texts are cut on saving, refused on loading

// The body length of the game-file section whose reader runs now; -1 outside a section reader.
// The game file's chunk reader sets it around each section's reader.
int32_t ReadingSectionLength();
void SetReadingSectionLength(int32_t length);

int32_t SaveBytes(int32_t handle, const void* buffer, int32_t n);
int32_t LoadBytes(int32_t handle, void* buffer, int32_t n);
int32_t SaveU8(int32_t handle, uint8_t v);
int32_t SaveS8(int32_t handle, int8_t v);
int32_t SaveU16(int32_t handle, uint16_t v);
int32_t SaveS16(int32_t handle, int16_t v);
int32_t SaveU32(int32_t handle, uint32_t v);
int32_t SaveS32(int32_t handle, int32_t v);
int32_t LoadU8(int32_t handle, uint8_t* v);
int32_t LoadS8(int32_t handle, int8_t* v);
int32_t LoadU16(int32_t handle, uint16_t* v);
int32_t LoadS16(int32_t handle, int16_t* v);
int32_t LoadU32(int32_t handle, uint32_t* v);
int32_t LoadS32(int32_t handle, int32_t* v);
// Two 32-bit values in memory order, each big-endian.
int32_t SaveI32Pair(int32_t handle, const int32_t pair[2]);
int32_t LoadI32Pair(int32_t handle, int32_t pair[2]);
// A 32-bit value as its low 16-bit half, then its high half, each big-endian.
int32_t SaveI16Pair(int32_t handle, int32_t v);
int32_t LoadI16Pair(int32_t handle, int32_t* v);

// A text: signed 32-bit length, then the bytes. Null is length 0; more than 1000 characters
// are saved as the first 999.
int32_t SaveString(int32_t handle, const char* text);
// Reads a text into a buffer of `capacity` bytes (at least 1), terminated; bytes that do not
// fit are read and dropped. A length outside 0..1000 leaves the buffer empty, reads nothing
// more and sets *bad (when given).
int32_t LoadStringInto(int32_t handle, char* buffer, int32_t capacity, bool* bad = nullptr);
// Reads a text into out; length 0 gives an empty text (a null one); a length outside 0..1000
// gives an empty text, reads nothing more and sets *bad (when given).
int32_t LoadStringAlloc(int32_t handle, std::string* out, bool* bad = nullptr);

int32_t AbsInt(int32_t v);
int32_t SignOf(int32_t v);

// A little-endian field of a byte image in memory, moved big-endian.
int32_t SaveLe32(int32_t handle, const uint8_t* p);
int32_t SaveLe16(int32_t handle, const uint8_t* p);
int32_t LoadLe32(int32_t handle, uint8_t* p);
int32_t LoadLe16(int32_t handle, uint8_t* p);

// Composite records. Trade offers (93 bytes) and shipments (33) are byte images laid out
// little-endian in memory; the stream writes their fields big-endian.
int32_t SaveTradeOffer(int32_t handle, const uint8_t* offer);
int32_t LoadTradeOffer(int32_t handle, uint8_t* offer);
int32_t SaveShipment(int32_t handle, const uint8_t* shipment);
int32_t LoadShipment(int32_t handle, uint8_t* shipment);
// The seven seats' economy records with the two trailer values in front.
int32_t SavePlayerEconomy(int32_t handle);
int32_t LoadPlayerEconomy(int32_t handle);
int32_t SaveWaypoint(int32_t handle, const uint8_t point[2]);
int32_t LoadWaypoint(int32_t handle, uint8_t point[2]);

// Zero-fills a name field behind its text (the field keeps at most width - 1 characters and
// its terminator), so saved names carry no stale bytes.
void PadName(char* text, int32_t width);
