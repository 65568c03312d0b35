// Writes ".mve" movie files: the header, chunks of records, and the 4-byte chunk header that
// follows the last chunk (the player reads each chunk together with the next one's header).
// A chunk holds at most 65535 bytes; a record that does not fit its chunk is refused.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class MovieWriter {
 public:
  MovieWriter();

  // Starts a new chunk of the given type (the open one is closed first).
  void BeginChunk(uint16_t type = 0);
  // Closes the open chunk (adding no end-of-chunk record).
  void EndChunk();
  // Appends a record to the open chunk. False when it does not fit (nothing is added).
  bool Record(uint8_t opcode, uint8_t version, const std::vector<uint8_t>& data);

  // Records of every opcode with their fields.
  bool End();                                           // 0
  bool EndOfChunk();                                    // 1
  bool Timer(uint32_t microseconds, uint16_t ticks);    // 2
  bool AudioBuffers(bool stereo, bool sixteen, bool compressed, uint16_t rate,
                    uint32_t minLength);                // 3 (version 1)
  bool AudioStep();                                     // 4
  bool VideoBuffers(uint16_t columns, uint16_t rows, uint16_t fields = 1,
                    uint16_t sixteen = 0, uint8_t version = 2);  // 5
  bool OffsetFrame(uint16_t left, uint16_t top, uint16_t width, uint16_t height, bool swap,
                   const std::vector<uint8_t>& data);   // 6
  bool ShowFrame(uint16_t first, uint16_t count, uint16_t flags = 0, uint8_t version = 1);  // 7
  bool AudioData(uint16_t sequence, uint16_t trackMask, uint16_t length,
                 const std::vector<uint8_t>& data);     // 8
  bool AudioSilence(uint16_t sequence, uint16_t trackMask, uint16_t length);  // 9
  bool ScreenMode(int16_t code);                        // 10
  bool Gradient(const uint8_t b[6]);                    // 11
  bool Palette(uint16_t first, const std::vector<uint8_t>& rgb);  // 12
  bool PackedPalette(const std::vector<uint8_t>& data); // 13
  bool ChangeMap(const std::vector<uint8_t>& map);      // 14
  bool OpcodeMap(const std::vector<uint8_t>& map);      // 15
  bool ChangedOffsetFrame(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                          bool swap, const std::vector<uint8_t>& data);  // 16
  bool BlockFrame(uint16_t left, uint16_t top, uint16_t width, uint16_t height, bool swap,
                  const std::vector<uint8_t>& data, uint8_t version = 3);  // 17
  // A block frame that keeps every block (an opcode map of opcode 1, then the frame).
  bool KeepBlockFrame(uint16_t left, uint16_t top, uint16_t width, uint16_t height, bool swap,
                      uint8_t version = 3);

  // The whole file so far, closed with the header after the last chunk.
  std::vector<uint8_t> Bytes() const;
  bool Save(const std::string& path) const;

 private:
  std::vector<uint8_t> out_;
  size_t chunkStart_ = 0;  // offset of the open chunk's header
  bool open_ = false;
};

// Audio pieces for opcode 8: raw bytes as played, and compressed 16-bit samples (the raw
// first sample, or first pair for stereo, then delta codes). The length to record is the
// played length: 2 bytes a sample.
std::vector<uint8_t> MovieAudioRaw(const std::vector<int16_t>& samples);
std::vector<uint8_t> MovieAudioCompressed(const std::vector<int16_t>& samples, bool stereo);
// The samples a compressed piece decodes to (for tools and tests).
std::vector<int16_t> MovieAudioDecode(const std::vector<uint8_t>& piece, uint32_t length,
                                      bool stereo);
