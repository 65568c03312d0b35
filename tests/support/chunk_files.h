// A chunk body written through a file and read back from one, for the tests of the model's
// chunk writers and readers. Both run in the current (scratch) directory.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "engine/handle_file.h"
#include "model/save_stream.h"

// The bytes the writer puts into a file; checks them against its counting pass.
inline std::vector<uint8_t> SavedChunk(const std::function<int32_t(int32_t)>& writer) {
  const int fd = FileOpen("out.bin", kFileWrite);
  const int32_t n = writer(fd);
  EXPECT_EQ(FileClose(fd), 0);
  EXPECT_EQ(writer(kCountOnly), n);
  std::ifstream in("out.bin", std::ios::binary);
  std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(int32_t(bytes.size()), n);
  return bytes;
}

// What the reader answers for a file holding the bytes.
inline int32_t LoadedChunk(const std::vector<uint8_t>& bytes,
                           const std::function<int32_t(int32_t)>& reader) {
  std::ofstream("in.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const int fd = FileOpen("in.bin", kFileRead);
  const int32_t n = reader(fd);
  FileClose(fd);
  return n;
}
