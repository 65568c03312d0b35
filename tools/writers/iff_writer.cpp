/*
 * Builds big-endian IFF picture files from separate pieces: chunk and FORM framing, the fixed 640
 * x 480 header, ByteRun1 row packing and the split of a row into bit-planes. BuildPicture packs
 * each row either as is (PBM) or after RowToPlanes (ILBM), and then wraps the header, palette and
 * body in a FORM.
 */
#include "tools/writers/iff_writer.h"

#include <cstddef>

namespace {
constexpr int kPlanes = 8;
constexpr int kPlaneBytes = kIffWidth / kPlanes;
constexpr int kMaxRun = 128;
constexpr int kMinRepeat = 3;

void PutBig16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}
void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
  PutBig16(out, uint16_t(v >> 16));
  PutBig16(out, uint16_t(v));
}
}  // namespace

std::vector<uint8_t> IffChunk(const std::string& tag, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out(tag.begin(), tag.begin() + 4);
  PutBig32(out, uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  // The pad byte is not counted in the stated length.
  if (data.size() & 1) out.push_back(0);
  return out;
}

std::vector<uint8_t> IffForm(const std::string& type, const std::vector<std::vector<uint8_t>>& chunks) {
  std::vector<uint8_t> body(type.begin(), type.begin() + 4);
  for (const auto& c : chunks) body.insert(body.end(), c.begin(), c.end());
  // The FORM length covers the four-byte type tag as well as the chunks.
  return IffChunk("FORM", body);
}

std::vector<uint8_t> IffBitmapHeader() {
  std::vector<uint8_t> h;
  PutBig16(h, kIffWidth);
  PutBig16(h, kIffHeight);
  PutBig16(h, 0);
  PutBig16(h, 0);
  h.insert(h.end(), {kPlanes, 0, 1, 0});  // planes, masking, ByteRun1, pad
  PutBig16(h, 255);                       // transparent colour
  h.insert(h.end(), {5, 6});              // aspect
  PutBig16(h, kIffWidth);
  PutBig16(h, kIffHeight);
  return h;
}

std::vector<uint8_t> ByteRun1(const uint8_t* row, int n) {
  std::vector<uint8_t> out;
  int i = 0;
  while (i < n) {
    int repeat = 1;
    while (i + repeat < n && repeat < kMaxRun && row[i + repeat] == row[i]) ++repeat;
    if (repeat >= kMinRepeat) {
      // The header byte is 1 minus the count, so a run of 5 equal bytes gives 0xFC followed by the
      // byte; runs of 3 to 128 give -2 to -127.
      out.push_back(uint8_t(1 - repeat));
      out.push_back(row[i]);
      i += repeat;
      continue;
    }
    int start = i, literal = 0;
    // A literal stops where three equal bytes begin, so they can become a repeat run: 1 2 7 7 7
    // gives literal header 1 and the two bytes, then a repeat.
    while (i < n && literal < kMaxRun) {
      int same = 1;
      while (i + same < n && same < kMinRepeat && row[i + same] == row[i]) ++same;
      if (same >= kMinRepeat) break;
      ++i;
      ++literal;
    }
    // Header 0 to 127 means 1 to 128 literal bytes follow.
    out.push_back(uint8_t(literal - 1));
    out.insert(out.end(), row + start, row + start + literal);
  }
  return out;
}

std::vector<uint8_t> RowToPlanes(const uint8_t* row) {
  std::vector<uint8_t> planes(kIffWidth, 0);
  for (int x = 0; x < kIffWidth; ++x)
    for (int j = 0; j < kPlanes; ++j)
      if (row[x] & (1 << j)) planes[size_t(j * kPlaneBytes + x / 8)] |= uint8_t(0x80 >> (x % 8));
  return planes;
}

std::vector<uint8_t> BuildPicture(const uint8_t* pixels, const uint8_t* palette, bool planar) {
  std::vector<uint8_t> body;
  for (int y = 0; y < kIffHeight; ++y) {
    const uint8_t* row = pixels + size_t(y) * kIffWidth;
    std::vector<uint8_t> packed =
        planar ? ByteRun1(RowToPlanes(row).data(), kIffWidth) : ByteRun1(row, kIffWidth);
    body.insert(body.end(), packed.begin(), packed.end());
  }
  return IffForm(planar ? "ILBM" : "PBM ",
                 {IffChunk("BMHD", IffBitmapHeader()),
                  IffChunk("CMAP", std::vector<uint8_t>(palette, palette + 768)),
                  IffChunk("BODY", body)});
}
