// The game's binding of the movie player: plays a movie file with the game's memory, file and
// keyboard routines and gives the game its own screen back afterwards.
#pragma once
#include <cstdint>

// The player's result code, or -1 when the file is missing (the screen is then untouched).
// Only Esc ends a movie early (1), and the quit flag does the same.
int PlayMovieFile(const char* name);

// The routines the game hands to the player.
void* MovieAlloc(uint32_t size);
void MovieFree(void* p);
int MovieRead(int32_t file, void* buffer, uint32_t count);
// Presents the screen and pumps the window's events; 1 for Esc or the quit flag, else 0
// (other keys are taken and ignored).
int MoviePollKeys();
