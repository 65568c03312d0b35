// Modem control for a modem link: the step machine that initialises the modem, dials or waits
// for a call and answers it, until CONNECT hands the line to the serial link's opening
// exchange; and the response matchers that read the modem's answers one byte at a time.
#pragma once
#include <cstdint>

struct SerialChannel;

// Modem commands (the pending command the next step takes).
enum ModemCommand : int32_t {
  kModemFinish = 0,
  kModemInitialise = 1,
  kModemHangUp = 2,
  kModemDial = 3,
  kModemWaitCall = 4,
  kModemTestCarrier = 5,
  kModemContinue = 8,
};

// Results of ModemStep.
enum ModemResult : int32_t {
  kModemIdle = 0,
  kModemFinished = 1,
  kModemInitialising = 2,
  kModemNotInitialised = 3,
  kModemNoInitOk = 5,
  kModemHangingUp = 7,
  kModemNoHangUpOk = 8,
  kModemOk = 9,
  kModemWaiting = 10,
  kModemBusy = 14,
  kModemAnswering = 15,
  kModemConnect = 18,
  kModemNoCarrier = 19,
  kModemCarrier = 20,
  kModemNoCarrierTest = 21,
};

constexpr int32_t kModemFirstSetting = 46;
constexpr int32_t kModemSecondSetting = 800;
constexpr uint32_t kModemInitOkTicks = 50;
constexpr uint32_t kModemHangUpOkTicks = 30;
constexpr uint32_t kModemAnswerTicks = 500;

// A new modem object for the channel, initialised with its link and the modem profile (the
// channel's init text in place of the usual init string when it has one, without a leading
// "AT" in any case): 1 when the modem took it.
int ModemInit(SerialChannel* channel);
int32_t ModemStep(SerialChannel* channel, int32_t command);
// Feeds one byte from the line to the five matchers (OK, RING, BUSY, CONNECT, NO?CARRIER).
void ModemMatchByte(SerialChannel* channel, uint8_t byte);
