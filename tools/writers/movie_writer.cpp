// The movie container writer.
#include "tools/writers/movie_writer.h"

#include <cstring>
#include <fstream>

#include "media/delta_table.h"
#include "tools/writers/delta_encoder.h"

namespace {
constexpr char kSignature[] = "Ostravine MVE File\x1A";
// Cap on a chunk's body, header excluded, because the chunk's length is one 16-bit word.
constexpr uint32_t kMaxChunk = 65535;

// Writes the low 16 bits of x, low byte first: 0x1234 gives 34 12, and 0x12345 also gives 45 23,
// because the top bits are dropped.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
// Little-endian as two halves, low half first: 0x11223344 gives 44 33 22 11.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
// Fourteen bytes: two zero words, the rectangle, then the swap flag as 1 or 0. Opcodes 6, 16 and
// 17 all start their payload with it, so their pixel data always follows at byte 14.
std::vector<uint8_t> FrameHeader(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                                 bool swap) {
  std::vector<uint8_t> d;
  Put16(d, 0);
  Put16(d, 0);
  Put16(d, left);
  Put16(d, top);
  Put16(d, width);
  Put16(d, height);
  Put16(d, swap ? 1 : 0);
  return d;
}
}  // namespace

// The signature with its terminating NUL and three fixed words make a 26-byte file header; chunks
// follow straight after.
MovieWriter::MovieWriter() {
  out_.assign(kSignature, kSignature + sizeof kSignature);  // 20 bytes with the final 0
  Put16(out_, 26);
  Put16(out_, 0x0100);
  Put16(out_, 0x1133);
}

// Remembers where the chunk header starts so Record can patch its length word. The length starts
// at 0, so a chunk with no records keeps 0. The previous chunk's bytes stay as written; EndChunk
// only clears the flag.
void MovieWriter::BeginChunk(uint16_t type) {
  EndChunk();
  chunkStart_ = out_.size();
  Put16(out_, 0);
  Put16(out_, type);
  open_ = true;
}

// The next Record after this opens a fresh chunk of type 0, BeginChunk's default.
void MovieWriter::EndChunk() { open_ = false; }

// Each record is a 4-byte header (u16 data length, opcode, version) and then its data. After
// appending it, the chunk's length word is rewritten to the body size so far. For example, a Timer
// record as the first record of a chunk adds 4 + 6 bytes, so the length word becomes 10.
bool MovieWriter::Record(uint8_t opcode, uint8_t version, const std::vector<uint8_t>& data) {
  if (!open_) BeginChunk();
  // Body bytes already in the chunk, not counting its own 4-byte header.
  size_t chunkLen = out_.size() - chunkStart_ - 4;
  // The check runs before anything is written, so a refused record leaves out_ untouched. For
  // example, a body of 65530 plus a record of 4 + 2 bytes gives 65536, which is refused.
  if (data.size() > 0xFFFF || chunkLen + 4 + data.size() > kMaxChunk) return false;
  Put16(out_, uint32_t(data.size()));
  out_.push_back(opcode);
  out_.push_back(version);
  out_.insert(out_.end(), data.begin(), data.end());
  // Only the low two bytes are patched; the type word written by BeginChunk stays as it is.
  uint32_t len = uint32_t(out_.size() - chunkStart_ - 4);
  out_[chunkStart_] = uint8_t(len);
  out_[chunkStart_ + 1] = uint8_t(len >> 8);
  return true;
}

bool MovieWriter::End() { return Record(0, 0, {}); }
bool MovieWriter::EndOfChunk() { return Record(1, 0, {}); }

bool MovieWriter::Timer(uint32_t microseconds, uint16_t ticks) {
  std::vector<uint8_t> d;
  Put32(d, microseconds);
  Put16(d, ticks);
  return Record(2, 0, d);
}

bool MovieWriter::AudioBuffers(bool stereo, bool sixteen, bool compressed, uint16_t rate,
                               uint32_t minLength) {
  std::vector<uint8_t> d;
  Put16(d, 0);
  // Flag bits are stereo 1, sixteen 2 and compressed 4, so stereo 16-bit compressed gives 7.
  Put16(d, (stereo ? 1 : 0) | (sixteen ? 2 : 0) | (compressed ? 4 : 0));
  Put16(d, rate);
  Put32(d, minLength);
  return Record(3, 1, d);
}

bool MovieWriter::AudioStep() { return Record(4, 0, {}); }

// The payload grows with the version: 4 bytes at version 0, 6 at version 1, and 8 at version 2 or
// above.
bool MovieWriter::VideoBuffers(uint16_t columns, uint16_t rows, uint16_t fields,
                               uint16_t sixteen, uint8_t version) {
  std::vector<uint8_t> d;
  Put16(d, columns);
  Put16(d, rows);
  if (version >= 1) Put16(d, fields);
  if (version >= 2) Put16(d, sixteen);
  return Record(5, version, d);
}

bool MovieWriter::OffsetFrame(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                              bool swap, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> d = FrameHeader(left, top, width, height, swap);
  d.insert(d.end(), data.begin(), data.end());
  return Record(6, 0, d);
}

bool MovieWriter::ShowFrame(uint16_t first, uint16_t count, uint16_t flags, uint8_t version) {
  std::vector<uint8_t> d;
  Put16(d, first);
  Put16(d, count);
  if (version >= 1) Put16(d, flags);
  return Record(7, version, d);
}

bool MovieWriter::AudioData(uint16_t sequence, uint16_t trackMask, uint16_t length,
                            const std::vector<uint8_t>& data) {
  std::vector<uint8_t> d;
  Put16(d, sequence);
  Put16(d, trackMask);
  Put16(d, length);
  d.insert(d.end(), data.begin(), data.end());
  return Record(8, 0, d);
}

bool MovieWriter::AudioSilence(uint16_t sequence, uint16_t trackMask, uint16_t length) {
  std::vector<uint8_t> d;
  Put16(d, sequence);
  Put16(d, trackMask);
  Put16(d, length);
  return Record(9, 0, d);
}

bool MovieWriter::ScreenMode(int16_t code) {
  std::vector<uint8_t> d;
  Put16(d, 0);
  Put16(d, 0);
  Put16(d, uint16_t(code));
  return Record(10, 0, d);
}

// Copies exactly six bytes from b.
bool MovieWriter::Gradient(const uint8_t b[6]) { return Record(11, 0, {b, b + 6}); }

bool MovieWriter::Palette(uint16_t first, const std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> d;
  Put16(d, first);
  // The number of whole triples, rounded down: 768 bytes of rgb gives 256.
  Put16(d, uint32_t(rgb.size() / 3));
  d.insert(d.end(), rgb.begin(), rgb.end());
  return Record(12, 0, d);
}

bool MovieWriter::PackedPalette(const std::vector<uint8_t>& data) { return Record(13, 0, data); }
bool MovieWriter::ChangeMap(const std::vector<uint8_t>& map) { return Record(14, 0, map); }
bool MovieWriter::OpcodeMap(const std::vector<uint8_t>& map) { return Record(15, 0, map); }

bool MovieWriter::ChangedOffsetFrame(uint16_t left, uint16_t top, uint16_t width,
                                     uint16_t height, bool swap,
                                     const std::vector<uint8_t>& data) {
  std::vector<uint8_t> d = FrameHeader(left, top, width, height, swap);
  d.insert(d.end(), data.begin(), data.end());
  return Record(16, 0, d);
}

bool MovieWriter::BlockFrame(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                             bool swap, const std::vector<uint8_t>& data, uint8_t version) {
  std::vector<uint8_t> d = FrameHeader(left, top, width, height, swap);
  d.insert(d.end(), data.begin(), data.end());
  return Record(17, version, d);
}

// Writes a map of width / 2 × height bytes of 0x11 (width 40 and height 25 give 500 bytes) and
// then an empty block frame. If the map cannot be recorded, the frame is not attempted.
bool MovieWriter::KeepBlockFrame(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                                 bool swap, uint8_t version) {
  std::vector<uint8_t> map(size_t(width / 2) * height, 0x11);
  return OpcodeMap(map) && BlockFrame(left, top, width, height, swap, {}, version);
}

// Works on a copy, so out_ stays open for more records and Bytes can be called again.
std::vector<uint8_t> MovieWriter::Bytes() const {
  std::vector<uint8_t> v = out_;
  Put16(v, 0);  // the header after the last chunk
  Put16(v, 0);
  return v;
}

bool MovieWriter::Save(const std::string& path) const {
  std::vector<uint8_t> v = Bytes();
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(v.data()), std::streamsize(v.size()));
  return bool(f);
}

std::vector<uint8_t> MovieAudioRaw(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> d;
  // Two bytes a sample, low byte first.
  for (int16_t s : samples) Put16(d, uint16_t(s));
  return d;
}

// For each channel, its first sample is stored raw; each later sample becomes one code byte.
// Samples are interleaved, so i % channels picks the channel. The running value advances by
// SndDeltaStep with the chosen code, not to the true sample, so it follows exactly what a decoder
// rebuilds. For example, six stereo samples give 4 raw bytes and 4 codes.
std::vector<uint8_t> MovieAudioCompressed(const std::vector<int16_t>& samples, bool stereo) {
  size_t channels = stereo ? 2 : 1;
  std::vector<uint8_t> d;
  if (samples.size() < channels) return d;
  std::vector<int16_t> running(samples.begin(), samples.begin() + long(channels));
  for (size_t c = 0; c < channels; ++c) Put16(d, uint16_t(samples[c]));
  for (size_t i = channels; i < samples.size(); ++i) {
    int16_t& r = running[i % channels];
    uint8_t code = DeltaNearestCode(r, samples[i]);
    r = SndDeltaStep(r, code);
    d.push_back(code);
  }
  return d;
}

std::vector<int16_t> MovieAudioDecode(const std::vector<uint8_t>& piece, uint32_t length,
                                      bool stereo) {
  size_t channels = stereo ? 2 : 1;
  std::vector<int16_t> out;
  size_t n = length / 2;
  // There are n = length / 2 samples, needing 2 × channels raw bytes plus one code for each
  // remaining sample. For example, stereo with length 12 gives n = 6 and needs 8 bytes. Anything
  // shorter yields no samples.
  if (n < channels || piece.size() < 2 * channels + (n - channels)) return out;
  int16_t run[2] = {0, 0};
  for (size_t c = 0; c < channels; ++c) {
    // Rebuilds the little-endian raw first sample of each channel.
    run[c] = int16_t(piece[2 * c] | piece[2 * c + 1] << 8);
    out.push_back(run[c]);
  }
  for (size_t i = channels; i < n; ++i) {
    int16_t& r = run[i % channels];
    r = SndDeltaStep(r, piece[2 * channels + (i - channels)]);
    out.push_back(r);
  }
  return out;
}
