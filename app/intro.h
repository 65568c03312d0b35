// Screen modes 1 and 3 and the credits. Mode 1 shows the two logos (or the logo movie) and the
// introduction movie, one step every 64 frames unless a key skips on, and always ends in mode
// 2. Mode 3, the exit screen, counts 40 frames down (Shift ends it at once), fades to black
// and sets the quit flag. The credits are display objects that rise over the map screen of a
// finished game.
#pragma once
#include <cstdint>

struct DisplayObject;

void IntroEnter();
void IntroLeave();
void IntroFrame();
// Key callback of modes 1 and 3: any key skips.
void IntroSkipKey(int32_t ascii, int32_t scan, int32_t shift);

void ExitEnter();
void ExitLeave();
void ExitFrame();
// The exit screen's countdown runs once per program run: the game's start sets it full.
void ResetExitCountdown();

// Starts the scrolling credits; always 0.
int LoadCredits();
// One rising credits line at (320, y); null when no display object is free.
DisplayObject* AddCreditLine(const char* text, int32_t y, int32_t style, int32_t colour);

// The credits file is cut at this many bytes.
constexpr int32_t kCreditsMaxBytes = 5999;
constexpr int32_t kIntroStepFrames = 64;
constexpr int32_t kExitFrames = 40;

// Takes and frees a display object's waiting messages; bit t is set when a message of type t
// (0..31) was among them.
uint32_t TakeObjectMessageMask(DisplayObject* object);
constexpr uint32_t MessageBit(int32_t type) { return type >= 0 && type < 32 ? 1u << type : 0; }

// Inspection for tests.
int32_t IntroStep();
int32_t IntroFrameCount();
