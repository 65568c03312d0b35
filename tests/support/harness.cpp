#include "tests/support/harness.h"

#include <unistd.h>

#include <filesystem>

#include "engine/datalib.h"
#include "platform/backend.h"
#include "platform/clock.h"

void ScratchDirTest::SetUp() {
  char tmpl[] = "/tmp/tarvelon-test-XXXXXX";
  char* d = mkdtemp(tmpl);
  ASSERT_NE(d, nullptr);
  dir_ = d;
  oldDir_ = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_);
}

void ScratchDirTest::TearDown() {
  std::filesystem::current_path(oldDir_);
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

ScratchDir::ScratchDir() {
  char tmpl[] = "/tmp/tarvelon-test-XXXXXX";
  const char* d = mkdtemp(tmpl);
  if (!d) ADD_FAILURE() << "no scratch directory";
  dir_ = d ? d : "";
  oldDir_ = std::filesystem::current_path().string();
  if (d) std::filesystem::current_path(dir_);
}

ScratchDir::~ScratchDir() {
  std::filesystem::current_path(oldDir_);
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

void UseTestClock(uint64_t startNs) {
  PlatformSetBackend(Backend::Headless);
  ClockUseVirtual(startNs);
}

void UseRealClock() { ClockUseReal(); }

void AdvanceClockMs(uint64_t ms) { ClockAdvanceMs(ms); }

std::string GameDir() {
#ifdef TARVELON_GAME_DIR
  return TARVELON_GAME_DIR;
#else
  return ".";
#endif
}

void UseGameDataPath() { DataPath = GameDir() + "/"; }

std::string GameDirWithoutMovies() {
  namespace fs = std::filesystem;
  fs::path dir = fs::absolute("no-movies");
  std::error_code ec;
  fs::create_directories(dir, ec);
  for (const fs::directory_entry& e : fs::directory_iterator(fs::absolute(GameDir()))) {
    fs::path name = e.path().filename();
    if (name.extension() == ".mve" || fs::exists(dir / name, ec)) continue;
    fs::create_symlink(e.path(), dir / name, ec);
  }
  return dir.string();
}

std::string SourceDir() {
#ifdef TARVELON_SOURCE_DIR
  return TARVELON_SOURCE_DIR;
#else
  return ".";
#endif
}
