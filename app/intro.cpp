// The logos, the introduction movie, the exit screen and the credits.
#include "app/intro.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "app/frame.h"
#include "engine/cursor.h"
#include "engine/draw_prims.h"
#include "engine/objects.h"
#include "engine/options.h"
#include "engine/picture.h"
#include "engine/pool.h"
#include "engine/redraw.h"
#include "engine/screen.h"
#include "engine/startup.h"
#include "engine/strings.h"
#include "engine/stream.h"
#include "engine/surface.h"
#include "media/movie_file.h"
#include "platform/keyboard.h"

namespace {
// The palette index that the blank screens and the exit screen's background are cleared to.
constexpr int kBlack = 239;
constexpr int kFadeMs = 750;
constexpr int kExitFadeMs = 1000;
// A credits line starts at y 500, lines follow 25 apart, and a line posts itself its destroy
// message once it has risen above y -20.
constexpr int32_t kCreditsTop = 500;
constexpr int32_t kCreditsLineGap = 25;
constexpr int32_t kCreditsDepth = 5;
constexpr int32_t kCreditsX = 320;
constexpr int32_t kCreditsGone = -20;
constexpr int32_t kCreditsTextX = -200;
constexpr int32_t kCreditsWidth = 400;
constexpr int32_t kHeadingStyle = 4, kHeadingColour = 224;
constexpr int32_t kLineStyle = 38, kLineColour = 96;
constexpr int32_t kCreditsStyleBit = 8;
// Pixels a credits line rises each frame, the second while either Shift key is held: a line
// starting at y 500 passes -20 after 261 frames, or after 24 with Shift.
constexpr int kRise = 2, kFastRise = 22;
constexpr uint8_t kEitherShift = kShiftRight | kShiftLeft;

// Starts at -1 so that the first IntroFrame raises it to 0, a multiple of 64, and step 0 runs at
// once.
int32_t gFrameCount = -1;
int32_t gStep = 0;
bool gSkip = false;
int32_t gExitCountdown = kExitFrames;  // runs once per program run

// Blackens the working palette and fades the screen to it.
void FadeToBlack(int ms) {
  SetPaletteEntries(nullptr, 0, kPaletteEntries);
  Fade(ms);
}

void ShowBlank() {
  ClearSurface(kBackSurface, kBlack);
  BlitToScreen(kBackSurface, nullptr);
}

void ShowPicture(const char* name) {
  LoadImage(kBackSurface, name, 0);
  BlitToScreen(kBackSurface, nullptr);
  Fade(kFadeMs);
}

const char* IntroMovieName() {
  switch (GetOption(kOptLanguage)) {
    case 1: return "introfre.mve";
    case 2: return "introger.mve";
    default: return "introeng.mve";
  }
}

// Every step after the first fades to black over 750 ms before it shows anything. A step that
// played a movie sets the count to -1, so the next step runs on the very next frame instead of 63
// frames later. Step 3, and any later one, hands over to the start-up screen.
void RunIntroStep(int32_t step) {
  FadeToBlack(step == 0 ? 0 : kFadeMs);
  switch (step) {
    case 0:
      ShowBlank();
      // -1 means the movie did not play, and the still logo is shown instead.
      if (PlayMovieFile("jxlogo.mve") == -1) {
        ShowPicture("JXLOGO.LBM");
      } else {
        FadeToBlack(0);
        gFrameCount = -1;
      }
      break;
    case 1:
      ShowPicture("VXOLOGO.LBM");
      break;
    case 2:
      if (PlayMovieFile(IntroMovieName()) != -1) FadeToBlack(0);
      gFrameCount = -1;
      break;
    default:
      ShowBlank();
      SetGameMode(2, 0);
      break;
  }
}

bool ShiftHeld() { return (KbdShiftFlags() & kEitherShift) != 0; }

void CreditLineProcess(DisplayObject* o) {
  // Messages are taken before anything else, so a destroy posted on the previous run ends the line
  // now.
  if (TakeObjectMessageMask(o) & MessageBit(kMsgDestroy)) {
    DestroyObject(o);
    return;
  }
  if (o->destroyed) return;
  // x is set anew each frame, which holds every line on the column at 320.
  o->y = int16_t(o->y - (ShiftHeld() ? kFastRise : kRise));
  o->x = kCreditsX;
  if (o->y < kCreditsGone) PostObjectMessage(o, kMsgDestroy, 0);
}
}  // namespace

uint32_t TakeObjectMessageMask(DisplayObject* o) {
  uint32_t mask = 0;
  // The next link is read before the message goes back to the pool.
  for (ObjMessage* m = TakeObjectMessages(o); m;) {
    ObjMessage* next = NextObjectMessage(m);
    mask |= MessageBit(m->type);
    PoolFree(m);
    m = next;
  }
  return mask;
}

int32_t IntroStep() { return gStep; }
int32_t IntroFrameCount() { return gFrameCount; }

void IntroEnter() {
  gGameMode.frame = IntroFrame;
  gGameMode.key = IntroSkipKey;
  gSkip = false;
  HideCursor();
  gFrameCount = -1;
  gStep = 0;
}

void IntroLeave() {
  ShowCursor();
  gGameMode.frame = nullptr;
}

void IntroFrame() {
  ++gFrameCount;
  // A key sets gSkip, which runs the next step on the next frame whatever the count. Otherwise a
  // picture step stays up until the count reaches 64 again, 63 frames after the step ran.
  if (gFrameCount % kIntroStepFrames != 0 && !gSkip) return;
  gSkip = false;
  gFrameCount = 1;
  RunIntroStep(gStep++);
}

void IntroSkipKey(int32_t, int32_t, int32_t) { gSkip = true; }

void ExitEnter() {
  gSkip = false;
  gGameMode.key = IntroSkipKey;
  HideCursor();
  ClearSurface(kBackgroundSurface, kBlack);
  RequestFullRedraw();
  gGameMode.frame = ExitFrame;
}

void ExitLeave() {}

void ResetExitCountdown() { gExitCountdown = kExitFrames; }

// The countdown is not refilled here, so a second exit screen in the same run finds it already
// below zero and quits on its first frame. Starting from 40, the quit flag is set on the 41st
// frame, and each frame after that fades again.
void ExitFrame() {
  --gExitCountdown;
  if (gExitCountdown < 0 || gSkip || ShiftHeld()) gQuitFlag = 1;
  if (gQuitFlag) FadeToBlack(kExitFadeMs);
  RunObjectProcesses();
  RedrawObjects();
}

DisplayObject* AddCreditLine(const char* text, int32_t y, int32_t style, int32_t colour) {
  DisplayObject* o = CreateObject(CreditLineProcess);
  if (!o) return nullptr;
  o->kind = 1;
  o->depth = kCreditsDepth;
  o->screenFixed = 1;
  o->drawMode = kDrawEveryFrame;
  o->x = kCreditsX;
  o->y = int16_t(y);
  AddObjectPrim(o, NewText(text, kCreditsTextX, 0, kCreditsWidth, colour, style | kCreditsStyleBit));
  return o;
}

int LoadCredits() {
  // The English file for a game shown in English, the French and German one otherwise.
  const char* name = TextLanguage == kLanguageEnglish ? "credEng.txt" : "credFor.txt";
  // Zero-filled with one spare byte, so even a full 5999-byte read still ends in a terminator. A
  // missing file leaves the buffer empty and adds no lines.
  char text[kCreditsMaxBytes + 1] = {};
  if (Stream* s = StreamOpen(name, "rb", 0, 1)) {
    StreamRead(s, text, s->size < kCreditsMaxBytes ? s->size : kCreditsMaxBytes, nullptr);
    StreamClose(s);
  }
  int32_t y = kCreditsTop;
  const char* p = text;
  while (*p) {
    const char* end = p;
    while (*end && *end != '\r' && *end != '\n') ++end;
    std::string line(p, end);
    // The files are ISO 8859-1, as the string tables are; the fonts draw Mac OS Roman.
    for (char& c : line) c = char(IsoToFontChar(uint8_t(c)));
    // Display objects keep 16-bit positions: no line goes beyond them.
    if (y > INT16_MAX) break;
    if (!line.empty()) {
      // A line that begins with '*' is a heading and is shown without the star.
      if (line[0] == '*')
        AddCreditLine(line.c_str() + 1, y, kHeadingStyle, kHeadingColour);
      else
        AddCreditLine(line.c_str(), y, kLineStyle, kLineColour);
    }
    // A blank line adds no object but still takes its 25 pixels.
    y += kCreditsLineGap;
    if (!*end) break;
    // CR LF and LF CR each end one line.
    p = end + 1;
    // For "A\r\nB", end stops at '\r' and p moves to '\n', which is skipped, so B is read as the
    // next line.
    if ((*end == '\r' && *p == '\n') || (*end == '\n' && *p == '\r')) ++p;
  }
  return 0;
}
