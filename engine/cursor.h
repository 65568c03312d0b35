// The software mouse cursor: a sprite the game draws into the screen itself, keeping what lies
// under it in surface 3 and composing the sprite in surface 4, with a nested hide count; and
// the busy pointer, an animation that replaces it when the input has not been polled for half
// a second or a caller has declared itself busy.
#pragma once
#include <cstdint>

#include "engine/sprite.h"

constexpr SpriteId kBusyFirstSprite = 0x10008;
constexpr SpriteId kBusyLastSprite = 0x10013;

int PlaceCursor(SpriteId sprite, int x, int y);
int ShowCursor();
int HideCursor();
void SetCursorSprite(SpriteId sprite);
SpriteId GetCursorSprite();
int SetBusy(int on);
void UpdateBusyCursor(const char* label);
// Puts the cursor back as at the program's start: no sprite, never shown, not busy. Loading the
// sprites runs it.
void ResetCursor();

// Set while the cursor itself writes to the screen, so those writes do not hide it.
bool CursorDrawing();
// The hide count (-1: never shown, 0: visible, n: hidden n times) and the busy frame shown.
int32_t CursorHideCount();
SpriteId CursorBusySprite();
SpriteId CursorShownSprite();
