// The "Sound" row: configuration, driver file, the kit's start-up steps and their refusals,
// the time base's switch to the tick, and the shutdown's fade and wait.
#include <gtest/gtest.h>

#include "engine/datalib.h"
#include "engine/startup.h"
#include "engine/timebase.h"
#include "media/movie_audio.h"
#include "tests/media/sound_fixture.h"

using SoundInit = SoundTest;

TEST_F(SoundInit, NoCardStillStartsTheTickWithoutAJump) {
  // The clock is advanced to 2000 ms before init, so the check below shows that the switch to the
  // 100-per-second tick keeps Now() unchanged.
  SetTime(0);
  AdvanceClockMs(2000);
  uint32_t before = Now();
  // Without a configuration file the device is 0, and SndInit returns 1.
  EXPECT_EQ(SndInit(), 1);  // no "tarvelon.cfg": device 0
  EXPECT_FALSE(SndIsOn());
  EXPECT_EQ(SndDriverHandle, -1);
  EXPECT_EQ(MovieSoundDriver(), -1);
  EXPECT_EQ(TicksPerSecond(), 100u);
  EXPECT_EQ(Now(), before);
  // At 100 ticks per second, 250 ms adds exactly 25 ticks.
  AdvanceClockMs(250);
  EXPECT_EQ(Now(), before + 25);
}

TEST_F(SoundInit, MissingDriverFile) {
  // The scratch directory holds no driver file, so the load fails and prints its console message.
  DataPath = dir_ + "/";
  std::string console;
  SetConsoleSink(&console);
  WriteText("tarvelon.cfg", "DigiDeviceID=0xE018\r\n");
  EXPECT_EQ(SndInit(), 1);
  EXPECT_EQ(SndLoadDriver(), 1);
  SetConsoleSink(nullptr);
  EXPECT_NE(console.find("No Sound Drivers Found ... "), std::string::npos);
  // With no driver, the time base stays at 18 per second and no tick event is registered.
  EXPECT_EQ(TicksPerSecond(), 18u);
  EXPECT_EQ(SndTickEvent, -1);
}

TEST_F(SoundInit, DriverFileInTheCurrentDirectoryInAnyCase) {
  // The data path names a directory that does not exist, and the driver file written to the
  // current directory is found instead.
  DataPath = dir_ + "/nowhere/";
  WriteText("hmidrv.386", "marker\n");
  WriteText("tarvelon.cfg", "DigiDeviceID=0xE018\r\n");
  EXPECT_EQ(SndInit(), 0);
  EXPECT_TRUE(SndIsOn());
  EXPECT_EQ(MovieSoundDriver(), SndDriverHandle);
}

TEST_F(SoundInit, DeviceIds) {
  struct Case {
    const char* line;
    bool on;
  };
  // 57368 is 0xE018 written in decimal and is accepted. A port line alone leaves the device at 0.
  const Case cases[] = {{"DigiDeviceID=-1", false},     {"DigiDeviceID=0x1234", false},
                        {"DigiDeviceID=0", false},      {"DigiPort=0x220", false},
                        {"DigiDeviceID=0xE200", true},  {"DigiDeviceID=57368", true},
                        {"DigiDeviceID=0xE00C", true},  {"DigiDeviceID=0xE007", true}};
  for (const Case& k : cases) {
    WriteText("tarvelon.cfg", std::string(k.line) + "\r\n");
    EXPECT_EQ(SndInit(), k.on ? 0 : 1) << k.line;
    EXPECT_EQ(SndIsOn(), k.on) << k.line;
    // The tick rate is 100 whether or not a card is on. Shutdown returns it to 0 and detaches the
    // movie's driver.
    EXPECT_EQ(SndTickRate, 100) << k.line;
    EXPECT_EQ(MovieSoundDriver(), k.on ? SndDriverHandle : -1) << k.line;
    EXPECT_EQ(SndShutdown(), 0) << k.line;
    EXPECT_EQ(SndTickRate, 0);
    EXPECT_EQ(MovieSoundDriver(), -1) << "a movie after the shutdown plays silent";
  }
}

TEST_F(SoundInit, KitRefusalsGiveTheirResults) {
  struct Case {
    SosCall call;
    int skip;
    int result;
    bool driver;  // a driver runs afterwards
    bool on;
    int32_t tickRate;
  };
  // `skip` lets that many matching calls pass before the failure, so a skip of 1 on
  // TIMERRegisterEvent fails the second registration, the tick. A failed tick gives result 5 and
  // leaves sound on with a tick rate of 0.
  const Case cases[] = {
      {SosCall::DIGIInitSystem, 0, 1, false, false, 0},
      {SosCall::TIMERInitSystem, 0, 2, false, false, 0},
      {SosCall::DIGIInitDriver, 0, 0, false, false, 100},
      {SosCall::TIMERRegisterEvent, 0, 0, true, false, 100},  // the fill event
      {SosCall::TIMERRegisterEvent, 1, 5, true, true, 0},     // the tick
  };
  WriteText("tarvelon.cfg", "DigiDeviceID=0xE018\r\n");
  for (const Case& k : cases) {
    SosTestFailCall(k.call, kSosUnknownError, k.skip, 1);
    // The handles are cleared so each case starts with no driver, since SndReadConfig alone does
    // not reset them.
    SndDriverHandle = -1;
    SndFillEvent = -1;
    ASSERT_EQ(SndReadConfig("tarvelon.cfg"), 0);
    EXPECT_EQ(SndLoadDriver(), k.result) << int(k.call);
    EXPECT_EQ(SndDriverHandle != -1, k.driver) << int(k.call);
    EXPECT_EQ(SndIsOn(), k.on) << int(k.call);
    EXPECT_EQ(SndTickRate, k.tickRate) << int(k.call);
    EXPECT_EQ(SndUnloadDriver(), 0) << int(k.call);
    // Clears the scripted failure so the next case fails only its own call.
    SosTestReset();
  }
}

TEST_F(SoundInit, UnloadStopsAtTheFirstFailure) {
  struct Case {
    SosCall call;
    int result;
  };
  const Case cases[] = {{SosCall::TIMERRemoveEvent, 1},
                        {SosCall::TIMERUnInitSystem, 2},
                        {SosCall::DIGIUnInitDriver, 3},
                        {SosCall::DIGIUnInitSystem, 4}};
  WriteText("tarvelon.cfg", "DigiDeviceID=0xE018\r\n");
  for (const Case& k : cases) {
    ASSERT_EQ(SndInit(), 0);
    SosTestFailCall(k.call, kSosUnknownError, 0, 1);
    EXPECT_EQ(SndUnloadDriver(), k.result);
    // What came before the failure is done; what follows is not.
    EXPECT_EQ(SndFillEvent == -1, k.result > 1) << k.result;
    EXPECT_EQ(SndTickRate == 0, k.result > 1) << k.result;
    EXPECT_EQ(SndDriverHandle == -1, k.result > 3) << k.result;
    // A second unload finishes the remaining steps and returns 0.
    EXPECT_EQ(SndUnloadDriver(), 0);
  }
}

TEST_F(SoundInit, ShutdownWaitsForTheFade) {
  StartWithCard();
  // 5000 bytes looped without end, so only the shutdown's fade can end the channel.
  WriteBytes("hum.MCP", std::vector<uint8_t>(5000, 1));
  SoundChannel* c = Play("hum", kSndModeMono, -1);
  ASSERT_NE(c, nullptr);
  uint32_t ticks = SndTicks;
  EXPECT_EQ(SndShutdown(), 0);
  EXPECT_EQ(SndChannelList, nullptr);
  uint32_t spent = SndTicks - ticks;
  // The shutdown's fade and wait take 202 to 204 ticks of the 100-per-second clock.
  EXPECT_GE(spent, 202u);
  EXPECT_LE(spent, 204u);
  EXPECT_FALSE(SndIsOn());
}

TEST_F(SoundInit, ShutdownWithoutTheTickEndsAtTheDeadline) {
  WriteText("tarvelon.cfg", "DigiDeviceID=0xE018\r\n");
  // A skip of 1 fails only the second registration, the tick, so sound is on with a tick rate of
  // 0.
  SosTestFailCall(SosCall::TIMERRegisterEvent, kSosNoFreeEvent, 1, 1);  // the tick
  EXPECT_EQ(SndInit(), 0);
  ASSERT_TRUE(SndIsOn());
  ASSERT_EQ(SndTickRate, 0);
  WriteBytes("hum.MCP", std::vector<uint8_t>(5000, 1));
  SoundChannel* c = Play("hum", kSndModeMono, -1);
  ASSERT_NE(c, nullptr);
  SndFadeAll();
  // The fade has set the volume to 0 while the channel still plays, so the shutdown must wait.
  EXPECT_EQ(SndGetVolume(c), 0);
  EXPECT_TRUE(SndIsPlaying(c));
  uint32_t bios = BiosTicks();
  EXPECT_EQ(SndShutdown(), 0);
  // Without the tick, the wait is measured in BIOS ticks and ends at the deadline, 54 or 55 of
  // them.
  EXPECT_GE(BiosTicks() - bios, 54u);
  EXPECT_LE(BiosTicks() - bios, 55u);
  // What could not fade out in time goes with the driver: the next start finds no channel.
  EXPECT_EQ(SndChannelList, nullptr);
}
