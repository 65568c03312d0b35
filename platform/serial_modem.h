// The modem object of the serial library, and the Hayes-command modem emulator that
// stands at the far end of a port when no real device is there.
//
// The modem object writes command text to its link ("AT" + init string, "ATDT<number>",
// "ATA", each ended by CR; a hang-up drops the line at once and then sends "ATH0") and
// returns at once: the answers come back as bytes on the link, which the caller reads.
//
// The emulator keeps the usual command set (case-insensitive after "AT", blanks skipped): Z,
// E0/E1, V0/V1, Q0/Q1, X0..X4, L/M, &F and &C/&D/&K, Sn=v, Sn?, H/H0/H1, D/DT/DP, A, O.
// Its phone line is a rendezvous directory of sockets (U5MODEM, default "modem" in the IPX
// rendezvous directory): each emulator takes a number (U5MODEMNUMBER, else the lowest free
// one from 1), held by a lock on "<n>.lock", and listens on "<n>.sock". A dial connects to the
// socket named by the digits of the dial text only. The call's first bytes on that socket:
// the caller sends 'D'; the called emulator answers 'B' when it already has a call, or rings
// (RING and the ring indicator about every two seconds) until ATA and then sends 'C'; from
// then on the socket carries the data. All timers (guard time, rings, S7) run on the platform
// clock.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SerialPortObject;
class SerialLinkObject;
class HayesEmulator;

// What the modem is told at initialisation.
struct ModemProfile {
  std::string name = "Modem Initialization";
  std::string prefix = "AT";
  std::string terminator = "\r";
  std::string init = "X4V1E1 S0=0 S7=66";
  std::string toneDial = "DT";
  std::string pulseDial = "DP";
  std::string escape = "~~~+++~~~";  // '~' a half-second pause
  std::string hangUp = "ATH0";
  std::string registerSet = "S%d=%d";
  std::string registerQuery = "S%d?";
  std::string autoAnswerOn = "S0=1";
  std::string autoAnswerOff = "S0=0";
  std::string answer = "A";
  std::string echoOn = "E1";
  std::string echoOff = "E0";
  std::string online = "O";
  std::string onHook = "H0";
  std::string offHook = "H1";
  std::string verbose = "V1";
  std::string speakerOn = "M1";
  std::string speakerOff = "M0";
  std::string resultSet = "X4";
  bool pulse = false;
};

class SerialModemObject {
 public:
  // Unless the port's far end is a real device, the emulator takes the cable's place.
  explicit SerialModemObject(SerialPortObject* port);
  ~SerialModemObject();
  SerialModemObject(const SerialModemObject&) = delete;
  SerialModemObject& operator=(const SerialModemObject&) = delete;

  // The library's two numeric settings (kept, not used by the emulator).
  void SetNumericSettings(int32_t first, int32_t second) {
    first_ = first;
    second_ = second;
  }
  int32_t FirstSetting() const { return first_; }
  int32_t SecondSetting() const { return second_; }

  // Each returns 0 when the command went out, 1 when there is no link or no room for it.
  int Initialise(SerialLinkObject* link, const ModemProfile& profile);
  int HangUp();
  int Dial(const char* text);
  int Answer();
  // Drops the line at once, with no command.
  int Disconnect();

  // The emulator at the far end, or null on a real device.
  HayesEmulator* Emulator() const { return emulator_; }

 private:
  int Command(const std::string& body);
  SerialPortObject* port_;
  SerialLinkObject* link_ = nullptr;
  ModemProfile profile_;
  HayesEmulator* emulator_ = nullptr;  // owned by the port
  int32_t first_ = 0;
  int32_t second_ = 0;
};

// Misbehaviours of the emulator for in-process tests, set per port (0..3) before the modem
// object is created.
struct HayesKnobs {
  bool silent = false;            // no result codes and no echo
  bool errorToAll = false;        // ERROR to every command line
  bool lowerCase = false;         // result words in lower case
  bool hyphenNoCarrier = false;   // "NO-CARRIER"
  bool neverAnswer = false;       // ATA is taken but no connection follows
  int32_t answerDelayTicks = -1;  // ticks from ATA to the connection (-1 the usual half second)
  bool ringWhileAnswering = false;  // the ring indicator keeps pulsing until connected
  int64_t carrierLostAfter = -1;  // the call drops after this many data bytes (-1 never)
  bool noiseAfterConnect = false;  // stray bytes follow "CONNECT"
  bool onePerPoll = false;        // at most one byte reaches the receive buffer per poll
};
void SetHayesKnobs(int port, const HayesKnobs& knobs);
void ResetHayesKnobs();

// The emulator's own view, for tests.
int32_t HayesNumber(const HayesEmulator* emulator);               // its phone number, 0 none
const std::vector<std::string>& HayesCommandLines(const HayesEmulator* emulator);  // as received
int32_t HayesRegister(const HayesEmulator* emulator, int32_t index);
