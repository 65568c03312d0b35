// Play by e-mail: a game's turn file travels as a ".pbm" text file. The file holds the header
// line "MVDPBEM  CRC:%08lX  GAME:%08lX  TURN:%d  |  ", an empty line, the stored turn file in
// lines of 45 bytes (a length character 32 + n, then four characters of 6 bits + 32 for
// every three bytes, a value of 0 written as '`'), an empty line and "end of MVD PBEM file",
// every line ended by CR LF. The reader finds the header behind mail headers, skips what a
// mail program inserts, checks game, turn and CRC-32, and merges the turn or lists the game.
// Set-up screens 25 to 27 lead through it.
#pragma once
#include <cstdint>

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
// Checks the file and, unless checkOnly, decodes and applies it: 1 passed, 0 failed.
int32_t ReadPbemFile(const char* path, int32_t checkOnly);
int32_t CheckPbemFile(const char* path);
// The next valid ".pbm" of the current directory after the one found last, in sorted order;
// null after the last (the next call starts again from the first). Remembered for screen 27.
const char* FindPbemFile();
// The file found last, or null.
const char* RememberedPbemFile();
void ForgetPbemFile();

Window* BuildPbemMenu();
Window* BuildPbemSendScreen();
Window* BuildPbemReceiveScreen();
int32_t OnPbemReceive(Button* button, int32_t user);
int32_t OnPbemWrite(Button* button, int32_t user);
int32_t OnPbemLoad(Button* button, int32_t user);
int32_t OnPbemBack(Button* button, int32_t user);
void LeavePbemScreens();
