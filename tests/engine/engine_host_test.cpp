// The engine's calls upwards go through its host: a recording host shows which calls the frame
// step, the checkpoint and the options make, in which order; the default host lets the engine
// run without any layer above it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame_step.h"
#include "engine/host.h"
#include "engine/options.h"
#include "engine/redraw.h"
#include "engine/startup.h"
#include "tests/support/harness.h"

namespace {
class RecordingHost : public EngineHost {
 public:
  std::vector<std::string> calls;
  int32_t animSpritesLoaded = 0;

  void LeaveGameMode(int32_t mode) override { calls.push_back("leave " + std::to_string(mode)); }
  void EnterGameMode(int32_t mode, int32_t argument) override {
    // The slots are empty by the time the new mode is entered.
    calls.push_back("enter " + std::to_string(mode) + " " + std::to_string(argument) +
                    (gGameMode.frame ? " with a frame" : ""));
  }
  void PollNetwork() override { calls.push_back("network"); }
  void UpdateSound() override { calls.push_back("sound"); }
  int32_t MapAnimSpritesLoaded() override { return animSpritesLoaded; }
  void SoundOptionChanged() override { calls.push_back("sound option"); }
};

void SomeFrame() {}

// Installs a host for one test and puts back the one installed before (the program's hooks),
// so the tests that run after it in the same process still see the game's calls upwards.
class EngineHostSwap {
 public:
  explicit EngineHostSwap(EngineHost* host) : earlier_(&EngineHooks()) { SetEngineHost(host); }
  ~EngineHostSwap() { SetEngineHost(earlier_); }
  EngineHostSwap(const EngineHostSwap&) = delete;
  EngineHostSwap& operator=(const EngineHostSwap&) = delete;

 private:
  EngineHost* earlier_;
};

// In a directory of its own, so the options read no file left in the test's directory; the
// options, when started, are shut down there.
class EngineHostTest : public ::testing::Test {
 protected:
  void TearDown() override {
    OptionsShutdown();
    gGameMode = GameModeCallbacks{};
  }
  ScratchDir dir_;
  RecordingHost host_;
  EngineHostSwap swap_{&host_};
};

TEST_F(EngineHostTest, AModeSwitchLeavesTheOldModeThenEntersTheNewWithItsArgument) {
  gGameMode = GameModeCallbacks{2, SomeFrame, nullptr, nullptr, nullptr};
  SetGameMode(4, 7);
  EXPECT_EQ(GetGameMode(), 4);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"leave 2", "enter 4 7"}));
}

TEST_F(EngineHostTest, AForcedCheckpointPollsTheNetworkThenTheSound) {
  UseTestClock();
  ForceCheckpoint();
  Checkpoint("test");
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"network", "sound"}));
}

TEST_F(EngineHostTest, AnimationsAreRefusedOnTheMapScreenUntilItsSpritesAreLoaded) {
  struct Case {
    int32_t mode, loaded, stored;
  };
  const Case cases[] = {{kMapScreenMode, 0, 0}, {kMapScreenMode, 1, 1}, {2, 0, 1}};
  OptionsInit();
  for (const Case& c : cases) {
    gGameMode.mode = c.mode;
    host_.animSpritesLoaded = c.loaded;
    EXPECT_EQ(SetOption(kOptAnimations, 1), c.stored) << c.mode << " " << c.loaded;
    EXPECT_EQ(GetOption(kOptAnimations), c.stored) << c.mode << " " << c.loaded;
  }
  EXPECT_TRUE(host_.calls.empty());
}

TEST_F(EngineHostTest, SettingTheSoundOptionTellsTheSoundLayer) {
  OptionsInit();
  SetOption(kOptSound, 2);
  SetOption(kOptBlood, 1);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"sound option"}));
}

TEST(EngineAlone, WithoutAProgramTheStartUpRunsNoRows) {
  EngineHostSwap alone(nullptr);
  SetSubsystemTable(nullptr, 0);
  std::string console;
  SetConsoleSink(&console);
  char program[] = "tarvelon";
  char* argv[] = {program, nullptr};
  EXPECT_EQ(Init(1, argv), 0);
  EXPECT_EQ(Shutdown(), 0);
  SetConsoleSink(nullptr);
  EXPECT_EQ(console, std::string(gBanner));
}
}  // namespace
