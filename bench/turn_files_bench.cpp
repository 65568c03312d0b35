// A turn file that holds a full queue (39 records of 7,508 bytes from seven seats, 292,812
// bytes in 7 blocks): writing it, reading its commands back, and merging it as a file from
// another machine in which every seat has handed in.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/byte_order.h"
#include "flow/game_file.h"
#include "flow/game_info.h"
#include "flow/turn_files.h"
#include "model/command_queue.h"
#include "model/map_cells.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "model/type_tables.h"

namespace {
namespace fs = std::filesystem;

// kGameId feeds both SetSaveSerial and Scratch::File, so the names built here come from the same
// id the game state carries.
constexpr uint32_t kGameId = 0x0B0E0C0D;
constexpr int32_t kTurn = 12;
// Records are assigned to seats in blocks of six: records 0 to 5 go to seat 0, and records 36 to
// 38 go to seat 6 % kPlayerSeats.
constexpr int32_t kRecords = 39;
constexpr int32_t kData = 7500;

class Scratch {
 public:
  // Moves the process's working directory into a fresh temporary directory, so files named without
  // a path land there. The destructor restores the old directory before deleting this one.
  Scratch() : dir_(fs::temp_directory_path() / ("tv-turn-files-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    ResetTypeTables();
    ThingStoreInit();
    MapCellsInit();
    CommandQueueInit();
    SetSaveSerial(kGameId);
    SetTurnCounter(kTurn);
    SetTurnNumber(kTurn);
    ResetPlayers();
    for (int32_t seat = 0; seat < kPlayerSeats; ++seat) {
      PlayerRecord p{};
      p.id = uint8_t(seat);
      p.type = kPlayerComputer;
      p.turnStatus = 2;
      RegisterPlayer(&p);
    }
    // The buffer is zeroed once; each pass rewrites only the header fields, so all 39 records
    // share the same zero data of kData bytes.
    uint8_t record[kData + kAiStateHeaderSize] = {};
    for (int32_t i = 0; i < kRecords; ++i) {
      record[0] = kAiStateKind;
      record[1] = uint8_t((i / 6) % kPlayerSeats);
      PutLe16(record + 2, uint16_t(kTurn));
      PutLe32(record + kAiStateLengthOffset, uint32_t(kData));
      uint8_t* buffer = nullptr;
      int32_t* used = nullptr;
      // Appends the record at offset *used in the command buffer, then advances *used by the full
      // record size.
      GetCommandBuffer(&buffer, &used);
      std::memcpy(buffer + *used, record, sizeof record);
      *used += int32_t(sizeof record);
    }
  }
  ~Scratch() {
    CommandQueueShutdown();
    MapCellsShutdown();
    ThingStoreShutdown();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static std::string File(const char* ext) {
    char name[kGameFileNameSize];
    MakeGameFileName(name, ext, kGameId);
    return name;
  }

 private:
  fs::path dir_;
  fs::path old_;
};

void BM_WriteTurnFile(benchmark::State& state) {
  Scratch scratch;
  for (auto _ : state) benchmark::DoNotOptimize(WriteTurnFile());
  state.SetBytesProcessed(int64_t(state.iterations()) * GetCommandQueueUsed());
}
BENCHMARK(BM_WriteTurnFile);

void BM_ReadTurnFileCommands(benchmark::State& state) {
  Scratch scratch;
  // Writes the file once before timing, so every timed ReadTurnFile reads the same file.
  WriteTurnFile();
  const int32_t used = GetCommandQueueUsed();
  for (auto _ : state) benchmark::DoNotOptimize(ReadTurnFile(kGameId, 1));
  state.SetBytesProcessed(int64_t(state.iterations()) * used);
}
BENCHMARK(BM_ReadTurnFileCommands);

void BM_MergeTurnFile(benchmark::State& state) {
  Scratch scratch;
  // The other machine's file: every seat handed in.
  for (int32_t seat = 0; seat < kPlayerSeats; ++seat) FindPlayer(seat)->turnStatus = 3;
  WriteTurnFile();
  fs::rename(Scratch::File(".TU5"), Scratch::File(".MU5"));
  for (int32_t seat = 0; seat < kPlayerSeats; ++seat) FindPlayer(seat)->turnStatus = 2;
  WriteTurnFile();
  fs::copy_file(Scratch::File(".TU5"), "LOCAL.BAK");
  const std::string received = Scratch::File(".MU5");
  for (auto _ : state) {
    state.PauseTiming();
    // Restoring the local .TU5 untimed before each merge makes every merge start from the same
    // local file.
    fs::copy_file("LOCAL.BAK", Scratch::File(".TU5"), fs::copy_options::overwrite_existing);
    state.ResumeTiming();
    benchmark::DoNotOptimize(MergeTurnFile(received.c_str()));
  }
}
BENCHMARK(BM_MergeTurnFile);
}  // namespace
