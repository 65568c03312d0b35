/*
 * Sets up and tears down what tests share: a per-test scratch working directory, the U5
 * environment variables put back after each test, the virtual clock on the headless backend, and
 * the paths of the generated game data and the source tree. ScratchDirTest and ScratchDir each
 * create a mkdtemp directory and make it current, and on teardown they return to the previous
 * directory before removing it.
 */
#include "tests/support/harness.h"

#include <unistd.h>

#include <filesystem>

#include "engine/datalib.h"
#include "platform/backend.h"
#include "platform/clock.h"

namespace {
// The program's settings now in the environment: each U5 variable and its value.
std::map<std::string, std::string> ProgramSettings() {
  // Only entries whose name starts with "U5" and that contain '=' are kept; the value is
  // everything after the first '=', so "U5DATA=a=b" maps U5DATA to "a=b".
  std::map<std::string, std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const size_t eq = entry.find('=');
    if (entry.rfind("U5", 0) == 0 && eq != std::string::npos) out[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  return out;
}
}  // namespace

void ScratchDirTest::SetUp() {
  oldSettings_ = ProgramSettings();
  char tmpl[] = "/tmp/tarvelon-test-XXXXXX";
  char* d = mkdtemp(tmpl);
  ASSERT_NE(d, nullptr);
  dir_ = d;
  oldDir_ = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_);
}

void ScratchDirTest::TearDown() {
  // The old directory is made current again before the removal, so the process is not left inside
  // a deleted directory.
  std::filesystem::current_path(oldDir_);
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
  // Variables that appeared during the test are unset; the loop below then writes every earlier
  // variable back with its old value, which also undoes any changes the test made.
  for (const auto& [name, value] : ProgramSettings())
    if (!oldSettings_.count(name)) ::unsetenv(name.c_str());
  for (const auto& [name, value] : oldSettings_) ::setenv(name.c_str(), value.c_str(), 1);
}

ScratchDir::ScratchDir() {
  char tmpl[] = "/tmp/tarvelon-test-XXXXXX";
  const char* d = mkdtemp(tmpl);
  if (!d) ADD_FAILURE() << "no scratch directory";
  // When mkdtemp fails, dir_ stays empty, so the destructor removes nothing.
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
