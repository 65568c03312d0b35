// Backend choice and process-level services: the environment variable U5BACKEND picks the
// SDL2 window ("sdl", the default) or the headless backend ("headless"); SIGINT and SIGTERM
// are turned into a request to quit that the main loop sees.
#pragma once
#include <atomic>
#include <cstdint>

enum class Backend { Sdl, Headless };

// The backend in use: read from U5BACKEND the first time, or set by PlatformSetBackend.
Backend PlatformBackend();
void PlatformSetBackend(Backend b);

// Installs SIGINT and SIGTERM handlers that store 1 into *flag.
void PlatformInstallQuitSignals(std::atomic<int32_t>* flag);

// Stores 1 into the flag given to PlatformInstallQuitSignals (the window was closed).
void PlatformRequestQuit();
