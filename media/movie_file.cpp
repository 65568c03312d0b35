// Playing a movie file from the game.
#include "media/movie_file.h"

#include <string>

#include "engine/datalib.h"
#include "engine/frame_step.h"
#include "engine/handle_file.h"
#include "engine/memory.h"
#include "engine/screen.h"
#include "engine/startup.h"
#include "media/movie.h"
#include "media/movie_screen.h"
#include "platform/display.h"
#include "platform/keyboard.h"

namespace {
constexpr int kEscape = 27;
}

void* MovieAlloc(uint32_t size) {
  // Requests beyond what a movie can need are refused, so the player ends with its own code.
  if (size > kMovieMaxBuffer) return nullptr;
  return MemAlloc(int32_t(size), 0);
}

void MovieFree(void* p) { MemFree(p); }

int MovieRead(int32_t file, void* buffer, uint32_t count) {
  if (count > uint32_t(INT32_MAX)) return 0;
  return FileRead(file, buffer, int32_t(count)) == int32_t(count) ? 1 : 0;
}

int MoviePollKeys() {
  DisplayPresentNow();
  DisplayPump();
  if (gQuitFlag.load() != 0) return 1;
  while (KbdHit()) {
    if (KbdGetch() == kEscape) return 1;
  }
  return 0;
}

int PlayMovieFile(const char* name) {
  std::string path = name;
  if (!FileExists(path.c_str())) {
    path = DataPath + name;
    if (!FileExists(path.c_str())) return -1;
  }
  int fd = FileOpen(path.c_str(), kFileRead);
  if (fd < 0) return -1;
  Checkpoint("MPLAY 1");
  SetMovieMemory(MovieAlloc, MovieFree);
  SetMovieReader(MovieRead);
  SetMoviePoll(MoviePollKeys);
  while (KbdHit()) KbdGetch();
  int result = PlayMovie(fd, -1, -1, 0);
  FreeMovieBuffers();
  // Text mode would close the window only for ResetVideoMode to open it again: the movie's
  // mode memory is cleared and the game's mode set straight away.
  ForgetMovieScreenMode();
  ReleaseMovieScreenMemory();
  FileClose(fd);
  ResetVideoMode();
  Checkpoint("MPLAY 2");
  return result;
}
