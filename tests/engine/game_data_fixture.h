// A headless screen over the game data the generator made: the data directory is the game
// directory and its libraries are open for the test.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/datalib.h"
#include "tests/engine/screen_fixture.h"

class GameDataScreenFixture : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    ::setenv("U5DATA", GameDir().c_str(), 1);
    DataLibraryInit();
  }
  void TearDown() override {
    DataLibraryShutdown();
    ::unsetenv("U5DATA");
    ScreenFixture::TearDown();
  }
};
