// A headless screen over the generated game data with what windows draw with: the strings,
// the fonts, the texture and shading tables, sprite group 1, the display objects and the
// mouse layer. No screen mode is set (gGameMode is empty) and the windows are all deleted
// afterwards.
#pragma once
#include <gtest/gtest.h>

#include "app/frame.h"
#include "engine/font.h"
#include "engine/objects.h"
#include "engine/pool.h"
#include "engine/sprite_file.h"
#include "engine/strings.h"
#include "engine/texture_file.h"
#include "tests/engine/game_data_fixture.h"
#include "tests/support/window_driver.h"

class WindowFixture : public GameDataScreenFixture {
 protected:
  void SetUp() override {
    GameDataScreenFixture::SetUp();
    // The window layer as a fresh process has it: no window, no capture, and no pointer
    // position from a program run before, which would let a window take the first click.
    WinResetAll();
    ASSERT_EQ(StringsInit(), 0);
    ASSERT_EQ(MapTextureTables(), 0);
    ASSERT_EQ(FontInit(), 0);
    ASSERT_EQ(SpritesInit(0), 0);
    PoolInit();
    ASSERT_EQ(ObjectsInit(), 0);
    ASSERT_EQ(MouseInit(), 0);
    gGameMode = GameModeCallbacks{};
    KbdFlush();
    KbdSetShiftFlags(0);
    ClearDirtyList();
  }
  void TearDown() override {
    WinResetAll();
    ClearDirtyList();
    MouseShutdown();
    ObjectsShutdown();
    PoolShutdown();
    SpritesShutdown();
    FontShutdown();
    FreeMapTextureTables();
    StringsShutdown();
    GameDataScreenFixture::TearDown();
  }
};
