// Modem control: ModemStep's twelve states, the response matchers and the modem's part of the
// link service. Each step returns at once; the modem's answers arrive one byte per poll
// through the matchers, and the step's timers read the BIOS tick count.
#include "flow/modem.h"

#include <cctype>
#include <cstring>
#include <new>

#include "engine/timebase.h"
#include "flow/serial.h"
#include "platform/serial_modem.h"
#include "platform/serial_port.h"

namespace {
// These are internal states behind the public commands: a command only picks a starting state, and
// that state then decides what the step does and which result it reports.
enum ModemState : int32_t {
  kStateIdle = 0,
  kStateInitialise = 1,
  kStateInitOk = 2,
  kStateHangUp = 3,
  kStateHangUpOk = 4,
  kStateDial = 5,
  kStateDialResult = 6,
  kStatePrepareWait = 7,
  kStateWaitRing = 8,
  kStateAnswer = 9,
  kStateTestCarrier = 10,
  kStateFinished = 11,
};

// The words the matchers look for; '?' stands for any one byte.
struct ResponseWord {
  const char* letters;
  uint8_t SerialChannel::*flag;
};
const ResponseWord kWords[5] = {
    {"OK", &SerialChannel::okSeen},
    {"RING", &SerialChannel::ringSeen},
    {"BUSY", &SerialChannel::busySeen},
    {"CONNECT", &SerialChannel::connectSeen},
    {"NO?CARRIER", &SerialChannel::noCarrierSeen},
};

// Unsigned subtraction keeps the elapsed count right across a wrap of the tick counter: since
// 0xFFFFFFF0 and now 0x10 give 32 ticks, which is over a limit of 30.
bool Over(uint32_t now, uint32_t since, uint32_t limit) { return now - since > limit; }
}  // namespace

// Every byte advances all five matchers at once, case-insensitively, and matchProgress holds how
// many letters of each word have matched. For "OOK", OK's matcher goes to 1 on the first O. On the
// second O it fails K but restarts at 1 because O begins the word. K then makes 2, which reaches
// the terminator, sets okSeen and resets the matcher to 0.
void ModemMatchByte(SerialChannel* c, uint8_t byte) {
  const char up = char(std::toupper(byte));
  for (size_t w = 0; w < sizeof kWords / sizeof kWords[0]; ++w) {
    const char* letters = kWords[w].letters;
    uint8_t& at = c->matchProgress[w];
    if (letters[at] == '?' || letters[at] == up)
      ++at;
    else
      at = up == letters[0] ? 1 : 0;  // the first letter always starts the word again
    if (letters[at] == 0) {
      c->*kWords[w].flag = 1;
      at = 0;
    }
  }
}

// Any previous modem object is released before the new one is made; a failed allocation leaves the
// channel without a modem and reports 0.
int ModemInit(SerialChannel* c) {
  c->modem.reset();
  c->modem.reset(new (std::nothrow) SerialModemObject(c->portObject.get()));
  if (!c->modem) return 0;
  c->modem->SetNumericSettings(kModemFirstSetting, kModemSecondSetting);
  ModemProfile profile;
  const char* init = c->initText;
  if (init[0] != 0) {
    // A leading "AT" in either case is skipped, so the profile's init text starts after it; an
    // empty init text leaves profile.init as the profile was constructed.
    if (std::toupper(uint8_t(init[0])) == 'A' && std::toupper(uint8_t(init[1])) == 'T') init += 2;
    profile.init = init;
  }
  return c->modem->Initialise(c->link.get(), profile) == 0 ? 1 : 0;
}

int32_t ModemStep(SerialChannel* c, int32_t command) {
  // Until an initialise command arrives, every call returns kModemIdle without touching the modem;
  // the continue command falls through the switch and keeps the current state.
  if (c->modemState == kStateIdle && command != kModemInitialise) return kModemIdle;
  switch (command) {
    case kModemFinish: c->modemState = kStateFinished; break;
    case kModemInitialise: c->modemState = kStateInitialise; break;
    case kModemHangUp: c->modemState = kStateHangUp; break;
    case kModemDial: c->modemState = kStateDial; break;
    case kModemWaitCall: c->modemState = kStatePrepareWait; break;
    case kModemTestCarrier: c->modemState = kStateTestCarrier; break;
    default: break;
  }
  c->link->RefreshLineStatus();
  const uint32_t now = BiosTicks();
  switch (c->modemState) {
    case kStateInitialise:
      if (!ModemInit(c)) {
        c->modemState = kStateIdle;
        return kModemNotInitialised;
      }
      // The OK wait answers the hang-up sent right after initialising. okSeen is cleared after
      // that command because bytes are only matched after each step, so an earlier OK cannot
      // count.
      c->modem->HangUp();
      c->modemState = kStateInitOk;
      c->stateTimer = now;
      c->okSeen = 0;
      return kModemInitialising;
    case kStateInitOk:
      if (c->okSeen) {
        c->modemState = kStateFinished;
        return kModemOk;
      }
      // No OK within kModemInitOkTicks sends the machine back to idle, unlike the hang-up wait,
      // which ends in the finished state.
      if (Over(now, c->stateTimer, kModemInitOkTicks)) {
        c->modemState = kStateIdle;
        return kModemNoInitOk;
      }
      return kModemInitialising;
    case kStateHangUp:
      if (c->modem) c->modem->HangUp();
      c->modemState = kStateHangUpOk;
      c->stateTimer = now;
      c->okSeen = 0;
      return kModemHangingUp;
    case kStateHangUpOk:
      if (c->okSeen) {
        c->modemState = kStateFinished;
        return kModemOk;
      }
      if (Over(now, c->stateTimer, kModemHangUpOkTicks)) {
        c->modemState = kStateFinished;
        return kModemNoHangUpOk;
      }
      return kModemHangingUp;
    case kStateDial:
      // CONNECT, BUSY and NO CARRIER flags left from earlier responses are cleared before
      // dialling, so only this call's answer decides the result.
      c->connectSeen = c->busySeen = c->noCarrierSeen = 0;
      if (c->modem) c->modem->Dial(c->dialText);
      c->stateTimer = now;
      c->okSeen = 0;
      c->modemState = kStateDialResult;
      return kModemWaiting;
    case kStateDialResult: {
      // No time limit: the modem gives up by itself after its S7 seconds.
      int32_t result = c->connectSeen ? kModemConnect
                       : c->busySeen  ? kModemBusy
                       : c->noCarrierSeen ? kModemNoCarrier
                                          : kModemWaiting;
      if (result != kModemWaiting) c->modemState = kStateFinished;
      return result;
    }
    case kStatePrepareWait:
      c->modemState = kStateWaitRing;
      // Every flag the wait and answer states read starts cleared, and the ring wait itself has no
      // time limit.
      c->connectSeen = c->noCarrierSeen = c->ringSeen = c->okSeen = 0;
      c->stateTimer = now;
      return kModemWaiting;
    case kStateWaitRing:
      if (!c->ringSeen) return kModemWaiting;
      if (c->modem) c->modem->Answer();
      c->modemState = kStateAnswer;
      c->stateTimer = now;
      return kModemAnswering;
    case kStateAnswer:
      if (c->connectSeen || c->noCarrierSeen) {
        c->modemState = kStateFinished;
        return c->connectSeen ? kModemConnect : kModemNoCarrier;
      }
      // While the ring indicator is still raised, answering is repeated and the timer restarts, so
      // the 500-tick limit counts from the last ring seen.
      if (c->link->RingIndicator()) {
        if (c->modem) c->modem->Answer();
        c->stateTimer = now;
        return kModemAnswering;
      }
      if (Over(now, c->stateTimer, kModemAnswerTicks)) {
        c->modemState = kStateFinished;
        return kModemNoCarrier;
      }
      return kModemWaiting;
    // This is a one-shot test: the carrier line is read once and the machine finishes.
    case kStateTestCarrier:
      c->modemState = kStateFinished;
      return c->link->CarrierDetect() ? kModemCarrier : kModemNoCarrierTest;
    case kStateFinished:
      return kModemFinished;
    default:
      return kModemIdle;
  }
}

// Each service call takes one step with the pending command, then resets it to continue so the
// command is applied only once. The step's result then chooses the next command or ends the link
// with a message.
void SerialLink::ModemService() {
  SerialChannel* c = channel_.get();
  const int32_t result = ModemStep(c, pendingCommand);
  pendingCommand = kModemContinue;
  auto fail = [&](StringId text) {
    if (setLinkControls) setLinkControls(1);
    Show(text);
    Teardown();
  };
  auto connected = [&] {
    Show(MakeStringId("LN5d"));
    c->checkTick = BiosTicks();
    c->modemConnected = 1;
  };
  switch (result) {
    // The first call finds the machine idle and asks for initialisation on the next call.
    case kModemIdle:
      Show(MakeStringId("LN55"));
      pendingCommand = kModemInitialise;
      break;
    case kModemNotInitialised: return fail(MakeStringId("LN56"));
    case kModemNoInitOk: return fail(MakeStringId("LN57"));
    case kModemNoHangUpOk: return fail(MakeStringId("LN59"));
    default:
      // In dial mode an OK leads to dialling and CONNECT to finishing. When waiting for a call, OK
      // leads to the ring wait, and after CONNECT the pending command stays continue, so later
      // steps report the finished state.
      if (c->dialMode) {
        if (result == kModemOk) {
          Show(MakeStringId("LN5a"));
          pendingCommand = kModemDial;
        } else if (result == kModemBusy) {
          pendingCommand = kModemFinish;
          return fail(MakeStringId("LN5c"));
        } else if (result == kModemConnect) {
          connected();
          pendingCommand = kModemFinish;
        } else if (result == kModemNoCarrier) {
          return fail(MakeStringId("LN61"));
        }
      } else {
        if (result == kModemOk) {
          Show(MakeStringId("LN5e"));
          pendingCommand = kModemWaitCall;
        } else if (result == kModemAnswering) {
          Show(MakeStringId("LN5f"));
          c->checkTick = BiosTicks();
        } else if (result == kModemNoCarrier) {
          return fail(MakeStringId("LN61"));
        } else if (result == kModemConnect) {
          connected();
        }
      }
      break;
  }
  if (!channel_ || !c->link) return;
  // At most one byte is read per call, and only after the step, so a response completed here is
  // seen only by the next step.
  int b = c->link->ReadByte();
  if (b != kSerialNoByte) ModemMatchByte(c, uint8_t(b));
}
