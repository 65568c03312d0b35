// Play by e-mail: a game's turn file travels as a ".pbm" text file. The file holds the header
// line "MVDPBEM  CRC:%08lX  GAME:%08lX  TURN:%d  |  ", an empty line, the stored turn file in
// lines of 45 bytes (a length character 32 + n, then four characters of 6 bits + 32 for
// every three bytes, a value of 0 written as '`'), an empty line and "end of MVD PBEM file",
// every line ended by CR LF. The reader finds the header behind mail headers, skips what a
// mail program inserts, checks game, turn and CRC-32, and merges the turn or lists the game.
// Set-up screens 25 to 27 lead through it; a file that cannot be taken up is named to the
// player with the reason and changes nothing.
#pragma once
#include <cstdint>
#include <string>

class Button;
class Window;

constexpr int32_t kPbemLineBytes = 45;
constexpr int32_t kPbemWindowSize = 8000;
constexpr int32_t kPbemWindowMargin = 80;
constexpr int32_t kPbemDecodeCap = 16 * 1024 * 1024;
constexpr int32_t kPbemNameMax = 8;
constexpr char kPbemTempName[] = "MVDPBEM-.$M$";
constexpr char kPbemEndLine[] = "end of MVD PBEM file";

// Writes "<name>.pbm" for the game open in the set-up screens: 0 written, 1 for a name that
// is not 1 to 8 letters, digits or '_', no open game, or a file that cannot be opened or
// written in full (nothing is left behind then).
int32_t WritePbemFile(const char* name);
// What taking up a file came to. Every outcome but kPbemTaken leaves every file as it was. A file
// of the turn in play that the other machine saved differently is refused by the merge, which
// notes the disagreement: the game list's conflict box then tells the player and copies the game's
// files into "CRC" (and removes this machine's copy when that is the one set aside).
enum PbemOutcome : int32_t {
  kPbemTaken = 0,
  kPbemDamaged,     // no header, cut short, contents that fail the header's CRC, a record not of
                    // the header's game and turn, or a turn file that does not read whole to the
                    // "DONE" that ends it
  kPbemStale,       // a turn this machine has already received or played
  kPbemOtherGame,   // not of the open game, or of a game this machine cannot take up here
  kPbemNothingNew,  // this machine already holds the file's turn: loaded before, or written here
  kPbemTurnHere,    // the same, and that turn waits here to be played (it may have come over the
                    // network)
  kPbemRefused,     // the merge refused it (a box has told the player) or it could not be stored
};
// Checks the file and, unless checkOnly, decodes and applies it: 1 passed, 0 failed.
int32_t ReadPbemFile(const char* path, int32_t checkOnly);
int32_t CheckPbemFile(const char* path);
// Decodes and applies the file: what it came to.
PbemOutcome ReceivePbemFile(const char* path);
// The message that tells the player what the outcome means and what to do, for the file's name
// (and the turn it holds), in the game's language; empty for kPbemTaken and kPbemRefused.
std::string PbemOutcomeText(PbemOutcome outcome, const char* path);
// The next ".pbm" of the current directory with a header, after the one found last: first those
// that CheckPbemFile passes and that loading would take up, then the others that it passes (this
// machine's own file, one already taken, one of a game already joined: nothing new), then those of
// another game or turn (loading them says why they cannot be taken), each by name; null after the
// last (the next call starts again from the first). Remembered for screen 27.
const char* FindPbemFile();
// The file found last, or null.
const char* RememberedPbemFile();
void ForgetPbemFile();

Window* BuildPbemMenu();
Window* BuildPbemSendScreen();
Window* BuildPbemReceiveScreen();
// Finds the file for screen 27 and shows it: with kPbemSearchFromFirst (the e-mail menu's button)
// the search starts again from the first file, so the other player's new file comes first on every
// visit; with 0 (the receive screen's "search again") it goes on after the file offered.
constexpr int32_t kPbemSearchFromFirst = 1;
int32_t OnPbemReceive(Button* button, int32_t from);
int32_t OnPbemWrite(Button* button, int32_t user);
int32_t OnPbemLoad(Button* button, int32_t user);
int32_t OnPbemBack(Button* button, int32_t user);
void LeavePbemScreens();
