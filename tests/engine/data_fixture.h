// Fixtures of the file and data tests: a scratch directory with a data directory "data/"
// beside it that U5DATA names, small file helpers and library builders.
#pragma once
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/datalib.h"
#include "tests/support/harness.h"
#include "tools/writers/wad_writer.h"

inline void WriteText(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool PathExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// Open descriptors of this process, to catch files left open.
inline int OpenDescriptorCount() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d)) ++n;
    ::closedir(d);
  }
  return n;
}

inline void WriteWad(const std::string& path, const WadWriter& wad) {
  auto bytes = wad.Build();
  WriteText(path, std::string(bytes.begin(), bytes.end()));
}

// Runs in a scratch directory whose "data/" subdirectory is the data directory. The data
// library row is shut down after each test.
class DataDirTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    ::mkdir("data", 0755);
    dataDir_ = dir_ + "/data/";
    ::setenv("U5DATA", dataDir_.c_str(), 1);
  }
  void TearDown() override {
    DataLibraryShutdown();
    ::unsetenv("U5DATA");
    ScratchDirTest::TearDown();
  }
  // Reads a whole file or entry through a data handle; "<none>" when it does not open.
  static std::string ReadThroughHandle(const char* name, const char* mode = "rb") {
    int h = VXFOpen(name, mode, 1);
    if (!h) return "<none>";
    std::string s(size_t(DataSize(h)), '\0');
    int32_t got = DataRead(s.data(), int32_t(s.size()), h, nullptr);
    s.resize(size_t(got));
    DataClose(h);
    return s;
  }
  std::string dataDir_;
};
