// Backend selection from the environment, and the quit signals.
#include "platform/backend.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {
// Set once the backend is decided, so U5BACKEND is read at most once and a PlatformSetBackend call
// sticks.
bool gChosen = false;
Backend gBackend = Backend::Sdl;
// Null until PlatformInstallQuitSignals runs; until then the signal handler and
// PlatformRequestQuit do nothing.
std::atomic<int32_t>* gQuitFlag = nullptr;

// Runs in signal context, so it only stores into the atomic flag.
extern "C" void OnQuitSignal(int) {
  if (gQuitFlag) gQuitFlag->store(1);
}
}  // namespace

Backend PlatformBackend() {
  if (!gChosen) {
    const char* v = std::getenv("U5BACKEND");
    // The match ignores case; any other value, or no variable, picks SDL.
    gBackend = (v && strcasecmp(v, "headless") == 0) ? Backend::Headless : Backend::Sdl;
    gChosen = true;
  }
  return gBackend;
}

void PlatformSetBackend(Backend b) {
  gBackend = b;
  gChosen = true;
}

void PlatformInstallQuitSignals(std::atomic<int32_t>* flag) {
  gQuitFlag = flag;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnQuitSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

void PlatformRequestQuit() {
  if (gQuitFlag) gQuitFlag->store(1);
}
