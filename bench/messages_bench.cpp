// The message lists' share of a game save and load (seven seats of 2,000 messages each,
// written and read back as the "MESS" body), and filling the message window with 500.
#include <benchmark/benchmark.h>

#include "bench/bench_screen.h"
#include "dialogs/message_lists.h"
#include "dialogs/message_window.h"
#include "engine/handle_file.h"
#include "engine/window.h"
#include "model/players.h"

namespace {
constexpr int kPerSeat = 2000;
constexpr int kShown = 500;

void Seats() {
  ResetPlayers();
  for (int32_t seat = 0; seat < kPlayerSeats; ++seat) {
    PlayerRecord r{};
    r.id = uint8_t(seat);
    r.type = kPlayerHuman;
    RegisterPlayer(&r);
  }
}

// Message types cycle through 5000..5199, with 0..4 integers and 0..2 texts varying per message,
// so records differ in size.
void Fill(int32_t seat, int n) {
  const int32_t ints[] = {1, 2, 3, 4};
  const char* texts[] = {"a colony name", "a ship"};
  for (int i = 0; i < n; ++i)
    PostMessageArgs(GetPlayerMessageList(seat), 5000 + i % 200, ints, i % 5, texts, i % 3);
}

void BM_WriteAndReadMessageLists(benchmark::State& state) {
  StartHeadlessScreen();
  Seats();
  // The lists are emptied first so each seat holds exactly 2,000 messages however often the setup
  // runs.
  ClearAllMessages();
  for (int32_t seat = 0; seat < kPlayerSeats; ++seat) Fill(seat, kPerSeat);
  for (auto _ : state) {
    int fd = FileOpen("bench_mess.bin", kFileWrite);
    // The returned value is passed to the read as its bound.
    const int32_t n = WriteMessageLists(fd);
    FileClose(fd);
    fd = FileOpen("bench_mess.bin", kFileRead);
    benchmark::DoNotOptimize(ReadMessageListsWithin(fd, n));
    FileClose(fd);
  }
}
BENCHMARK(BM_WriteAndReadMessageLists)->Unit(benchmark::kMillisecond);

void BM_FillMessageWindow(benchmark::State& state) {
  StartHeadlessScreen();
  WinResetAll();
  Seats();
  ClearAllMessages();
  Fill(0, kShown);
  // The window is opened once outside the loop, so only the refill is timed.
  OpenMessageWindow(GetPlayerMessageList(0));
  for (auto _ : state) MessageWindowFill(GetMessageWindow(), GetPlayerMessageList(0));
  WinResetAll();
}
BENCHMARK(BM_FillMessageWindow)->Unit(benchmark::kMillisecond);
}  // namespace
