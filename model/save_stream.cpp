// Every primitive counts first and touches the file only for a real handle, so the counting
// pass and the writing pass visit the same fields with the same widths.
#include "model/save_stream.h"

#include <cstring>

#include "engine/byte_order.h"
#include "engine/handle_file.h"
#include "model/players.h"

namespace {
// Writes the low N bytes of v, most significant first: N 2 and v 0x1234 give the bytes 12 34. In
// the counting pass it returns N without touching the file.
template <int N>
int32_t SaveBig(int32_t handle, uint32_t v) {
  if (handle == kCountOnly) return N;
  uint8_t b[N];
  for (int i = 0; i < N; ++i) b[i] = uint8_t(v >> (8 * (N - 1 - i)));
  return SaveBytes(handle, b, N);
}
// Assembles N bytes most significant first; b starts zeroed, so after a short read the missing
// bytes count as zero and the return is less than N. In the counting pass *v is left unchanged.
template <int N>
int32_t LoadBig(int32_t handle, uint32_t* v) {
  if (handle == kCountOnly) return N;
  uint8_t b[N] = {};
  const int32_t got = LoadBytes(handle, b, N);
  uint32_t r = 0;
  for (int i = 0; i < N; ++i) r = r << 8 | b[i];
  *v = r;
  return got;
}
}  // namespace

// Little-endian fields of the in-memory byte images, moved big-endian.
int32_t SaveLe32(int32_t handle, const uint8_t* p) { return SaveU32(handle, GetLe32(p)); }
int32_t SaveLe16(int32_t handle, const uint8_t* p) { return SaveU16(handle, GetLe16(p)); }
// v is seeded from the image so that in the counting pass, where LoadU32 leaves v alone, the bytes
// written back are the ones already there.
int32_t LoadLe32(int32_t handle, uint8_t* p) {
  uint32_t v = GetLe32(p);
  const int32_t n = LoadU32(handle, &v);
  PutLe32(p, v);
  return n;
}
int32_t LoadLe16(int32_t handle, uint8_t* p) {
  uint16_t v = GetLe16(p);
  const int32_t n = LoadU16(handle, &v);
  PutLe16(p, v);
  return n;
}

namespace {
// Reads a text length; false (with *bad set) for one outside 0..1000.
bool LoadLength(int32_t handle, int32_t* length, int32_t* moved, bool* bad) {
  *length = 0;
  *moved = LoadS32(handle, length);
  // In the counting pass the length cannot be known, so it reports false with the 4 length bytes
  // counted and the caller reads no text.
  if (handle == kCountOnly) return false;
  // On a bad length the text bytes are not consumed; bad may be null.
  if (*length < 0 || *length > kMaxStreamText) {
    if (bad) *bad = true;
    return false;
  }
  return true;
}

// Moves a fixed byte image field by field: 2 raw bytes, a 16-bit field at 2, 32-bit fields at 4
// through 20, then for each seat the fields at 24+4*i and 52+4*i, so the file interleaves those
// two arrays, then 80, 84, 88 and one raw byte at 92.
int32_t TradeOffer(int32_t handle, uint8_t* o, bool save) {
  int32_t n = 0;
  n += save ? SaveBytes(handle, o, 2) : LoadBytes(handle, o, 2);
  n += save ? SaveLe16(handle, o + 2) : LoadLe16(handle, o + 2);
  for (int32_t off = 4; off <= 20; off += 4) n += save ? SaveLe32(handle, o + off) : LoadLe32(handle, o + off);
  for (int32_t i = 0; i < kPlayerSeats; ++i) {
    n += save ? SaveLe32(handle, o + 24 + 4 * i) : LoadLe32(handle, o + 24 + 4 * i);
    n += save ? SaveLe32(handle, o + 52 + 4 * i) : LoadLe32(handle, o + 52 + 4 * i);
  }
  for (int32_t off : {80, 84, 88}) n += save ? SaveLe32(handle, o + off) : LoadLe32(handle, o + off);
  n += save ? SaveBytes(handle, o + 92, 1) : LoadBytes(handle, o + 92, 1);
  return n;
}

// One raw byte, then eight 32-bit fields at offsets 1, 5, ..., 29.
int32_t Shipment(int32_t handle, uint8_t* s, bool save) {
  int32_t n = save ? SaveBytes(handle, s, 1) : LoadBytes(handle, s, 1);
  for (int32_t off = 1; off <= 29; off += 4) n += save ? SaveLe32(handle, s + off) : LoadLe32(handle, s + off);
  return n;
}
}  // namespace

namespace {
// -1 until SetReadingSectionLength stores a length.
int32_t gSectionLength = -1;
}  // namespace

int32_t ReadingSectionLength() { return gSectionLength; }
void SetReadingSectionLength(int32_t length) { gSectionLength = length; }

// Returns n in the counting pass, otherwise whatever FileWrite reports.
int32_t SaveBytes(int32_t handle, const void* buffer, int32_t n) {
  if (handle == kCountOnly) return n;
  return FileWrite(handle, buffer, n);
}

int32_t LoadBytes(int32_t handle, void* buffer, int32_t n) {
  if (handle == kCountOnly) return n;
  return FileRead(handle, buffer, n);
}

// Signed values are cast to the unsigned type of the same width and written as their two's
// complement bytes: SaveS16 of -2 writes FF FE.
int32_t SaveU8(int32_t handle, uint8_t v) { return SaveBig<1>(handle, v); }
int32_t SaveS8(int32_t handle, int8_t v) { return SaveBig<1>(handle, uint8_t(v)); }
int32_t SaveU16(int32_t handle, uint16_t v) { return SaveBig<2>(handle, v); }
int32_t SaveS16(int32_t handle, int16_t v) { return SaveBig<2>(handle, uint16_t(v)); }
int32_t SaveU32(int32_t handle, uint32_t v) { return SaveBig<4>(handle, v); }
int32_t SaveS32(int32_t handle, int32_t v) { return SaveBig<4>(handle, uint32_t(v)); }

// r is seeded from *v so the counting pass leaves the value as it was.
int32_t LoadU8(int32_t handle, uint8_t* v) {
  uint32_t r = *v;
  const int32_t n = LoadBig<1>(handle, &r);
  *v = uint8_t(r);
  return n;
}
int32_t LoadS8(int32_t handle, int8_t* v) {
  // The seed goes through uint8_t so a negative value is not sign-extended; a read byte FF gives
  // -1.
  uint32_t r = uint8_t(*v);
  const int32_t n = LoadBig<1>(handle, &r);
  *v = int8_t(uint8_t(r));
  return n;
}
int32_t LoadU16(int32_t handle, uint16_t* v) {
  uint32_t r = *v;
  const int32_t n = LoadBig<2>(handle, &r);
  *v = uint16_t(r);
  return n;
}
int32_t LoadS16(int32_t handle, int16_t* v) {
  uint32_t r = uint16_t(*v);
  const int32_t n = LoadBig<2>(handle, &r);
  *v = int16_t(uint16_t(r));
  return n;
}
int32_t LoadU32(int32_t handle, uint32_t* v) { return LoadBig<4>(handle, v); }
int32_t LoadS32(int32_t handle, int32_t* v) {
  uint32_t r = uint32_t(*v);
  const int32_t n = LoadBig<4>(handle, &r);
  *v = int32_t(r);
  return n;
}

int32_t SaveI32Pair(int32_t handle, const int32_t pair[2]) {
  return SaveS32(handle, pair[0]) + SaveS32(handle, pair[1]);
}
int32_t LoadI32Pair(int32_t handle, int32_t pair[2]) {
  return LoadS32(handle, &pair[0]) + LoadS32(handle, &pair[1]);
}

// The low half is written first, each half big-endian: 0x00010002 gives 00 02 00 01.
int32_t SaveI16Pair(int32_t handle, int32_t v) {
  return SaveU16(handle, uint16_t(uint32_t(v))) + SaveU16(handle, uint16_t(uint32_t(v) >> 16));
}
int32_t LoadI16Pair(int32_t handle, int32_t* v) {
  // Seeded from *v so the counting pass rebuilds the same value.
  uint16_t low = uint16_t(uint32_t(*v)), high = uint16_t(uint32_t(*v) >> 16);
  const int32_t n = LoadU16(handle, &low) + LoadU16(handle, &high);
  *v = int32_t(uint32_t(high) << 16 | low);
  return n;
}

int32_t SaveString(int32_t handle, const char* text) {
  int32_t length = text ? int32_t(std::strlen(text)) : 0;
  // A longer text is cut to kMaxStreamText - 1 bytes, a length LoadLength accepts.
  if (length > kMaxStreamText) length = kMaxStreamText - 1;
  // No terminator is written; a null or empty text writes only the length 0.
  return SaveS32(handle, length) + (length ? SaveBytes(handle, text, length) : 0);
}

// capacity must be at least 1. A stored text longer than capacity - 1 is cut, and its remaining
// bytes are read and dropped so the stream ends after the field: capacity 8 and length 12 keep 7
// bytes, skip 5 and return 4+7+5=16. The counting pass counts only the length and leaves buffer
// untouched.
int32_t LoadStringInto(int32_t handle, char* buffer, int32_t capacity, bool* bad) {
  int32_t length = 0, moved = 0;
  const bool ok = LoadLength(handle, &length, &moved, bad);
  if (handle == kCountOnly) return moved;
  buffer[0] = 0;
  if (!ok) return moved;
  const int32_t kept = length < capacity - 1 ? length : capacity - 1;
  int32_t got = LoadBytes(handle, buffer, kept);
  // Terminates after the bytes actually read, so a short read leaves a shorter text.
  buffer[got > 0 ? got : 0] = 0;
  moved += got;
  // Skipping stops at the first short read and is not tried when the kept part already came up
  // short.
  for (int32_t rest = length - kept; rest > 0 && got == kept; --rest) {
    char skip;
    const int32_t one = LoadBytes(handle, &skip, 1);
    moved += one;
    if (one != 1) break;
  }
  return moved;
}

// out is cleared first, so a bad or zero length, or the counting pass, leaves it empty; a short
// read shrinks it to the bytes received.
int32_t LoadStringAlloc(int32_t handle, std::string* out, bool* bad) {
  int32_t length = 0, moved = 0;
  const bool ok = LoadLength(handle, &length, &moved, bad);
  out->clear();
  if (!ok || length == 0) return moved;
  out->resize(size_t(length));
  const int32_t got = LoadBytes(handle, out->data(), length);
  out->resize(size_t(got > 0 ? got : 0));
  return moved + got;
}

int32_t AbsInt(int32_t v) { return v < 0 ? -v : v; }
// Zero counts as positive.
int32_t SignOf(int32_t v) { return v < 0 ? -1 : 1; }

int32_t SaveTradeOffer(int32_t handle, const uint8_t* offer) {
  // TradeOffer only reads the image when save is true, so casting away const does not let it
  // change the offer.
  return TradeOffer(handle, const_cast<uint8_t*>(offer), true);
}
int32_t LoadTradeOffer(int32_t handle, uint8_t* offer) { return TradeOffer(handle, offer, false); }
int32_t SaveShipment(int32_t handle, const uint8_t* shipment) {
  return Shipment(handle, const_cast<uint8_t*>(shipment), true);
}
int32_t LoadShipment(int32_t handle, uint8_t* shipment) {
  return Shipment(handle, shipment, false);
}

namespace {
// One field list serves saving and loading, so both visit the same fields in the same order and
// widths: the two trailer values first, then each seat's economy in seat order.
template <bool kSave>
int32_t Economy(int32_t handle) {
  auto s32 = [&](int32_t* v) { return kSave ? SaveS32(handle, *v) : LoadS32(handle, v); };
  auto s8 = [&](int8_t* v) { return kSave ? SaveS8(handle, *v) : LoadS8(handle, v); };
  auto u8 = [&](uint8_t* v) { return kSave ? SaveU8(handle, *v) : LoadU8(handle, v); };
  int32_t n = 0;
  int32_t* trailer = GetEconomyTrailer();
  n += s32(&trailer[0]) + s32(&trailer[1]);
  for (int32_t seat = 0; seat < kPlayerSeats; ++seat) {
    PlayerEconomy& e = *GetPlayerEconomy(seat);
    n += s32(&e.colonyTerm) + s32(&e.exploredLand) + s32(&e.combatTerm) + s32(&e.diplomacyTerm) +
         s32(&e.turnTimeTerm);
    for (int8_t& p : e.percent) n += s8(&p);
    for (int32_t i = 0; i < kFeatureSlots; ++i)
      n += u8(&e.featureKey[i]) + u8(&e.featureByte[i]) + s32(&e.featureValue[i]);
    for (int32_t i = 0; i < kSkillCount; ++i) n += u8(&e.skillLevel[i]) + s32(&e.skillPoints[i]);
    n += s32(&e.contractState) + s32(&e.tradeValue);
  }
  return n;
}
}  // namespace

int32_t SavePlayerEconomy(int32_t handle) { return Economy<true>(handle); }
int32_t LoadPlayerEconomy(int32_t handle) { return Economy<false>(handle); }

int32_t SaveWaypoint(int32_t handle, const uint8_t point[2]) {
  return SaveU8(handle, point[0]) + SaveU8(handle, point[1]);
}
int32_t LoadWaypoint(int32_t handle, uint8_t point[2]) {
  return LoadU8(handle, &point[0]) + LoadU8(handle, &point[1]);
}

// strnlen stops at width - 1, so a text of width or more characters is cut there; every byte from
// the text's end up to width is zeroed, so no leftover bytes follow the name. width must be at
// least 1.
void PadName(char* text, int32_t width) {
  const size_t length = strnlen(text, size_t(width - 1));
  std::memset(text + length, 0, size_t(width) - length);
}
