// Both files go through the handle-file layer without scrambling. The map dump is read whole
// into a buffer and checked for its exact size before any cell changes, so a broken dump never
// leaves a half-written map.
#include "model/tutorial_file.h"

#include <cstdio>
#include <vector>

#include "engine/handle_file.h"
#include "model/map_cells.h"
#include "model/players.h"

namespace {
constexpr const char* kTutorialTempName = "U5TUT.TMP";
// Cell byte stored at each position of a dumped cell.
constexpr int32_t kDumpByteOrder[kCellBytes] = {kCellSeen, kCellFlags, kCellHeight, kCellTerrain};
}  // namespace

int32_t LoadTutorialState() {
  const int fd = FileOpen(kTutorialFileName, kFileRead);
  if (fd < 0) return 0;
  const int32_t got = FileRead(fd, GetAdviceFlagBlock(), kAdviceBlockSize);
  FileClose(fd);
  return got == kAdviceBlockSize ? 1 : 0;
}

int32_t SaveTutorialState() {
  const int fd = FileOpen(kTutorialTempName, kFileWrite);
  if (fd < 0) return 0;
  const int32_t put = FileWrite(fd, GetAdviceFlagBlock(), kAdviceBlockSize);
  if (FileClose(fd) != 0 || put != kAdviceBlockSize ||
      std::rename(kTutorialTempName, kTutorialFileName) != 0) {
    std::remove(kTutorialTempName);
    return 0;
  }
  return 1;
}

int32_t LoadMapDump() {
  const int fd = FileOpen(kMapDumpFileName, kFileRead);
  if (fd < 0) return -1;
  if (FileSize(fd) != kMapDumpSize || !gMapCells) {
    FileClose(fd);
    return -1;
  }
  std::vector<uint8_t> dump(kMapDumpSize);
  const int32_t got = FileRead(fd, dump.data(), kMapDumpSize);
  const int32_t closed = FileClose(fd);
  if (got != kMapDumpSize) return -1;
  const uint8_t* p = dump.data();
  for (int32_t x = kMapDumpFirstCell; x < kMapDumpFirstCell + kMapDumpSide; ++x) {
    for (int32_t y = kMapDumpFirstCell; y < kMapDumpFirstCell + kMapDumpSide; ++y) {
      uint8_t* cell = GetCellRef(x, y);
      for (int32_t b = 0; b < kCellBytes; ++b) cell[kDumpByteOrder[b]] = *p++;
    }
  }
  return closed;
}
