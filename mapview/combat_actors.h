// The combat screen's actors and its input. Every moving thing on the combat screen is a
// display object with its own process: one actor per battle piece (it walks, turns, attacks,
// is hit and dies, and carries a strength label), a panel per side showing the side's state,
// the highlight of a position, the two banners and two decorations. The actors never change
// the battle; they follow the model frame by frame. Everything they draw at random comes from
// the second generator, so the screen never moves the main one.
//
// The mouse callback of screen mode 5 selects, moves and attacks; the command buttons end the
// turn, undo and give up.
#pragma once
#include <cstdint>

#include "engine/surface.h"

struct DisplayObject;
class Button;

// Object kinds of the combat screen.
constexpr uint8_t kPieceActorKind = 9;
constexpr uint8_t kPanelKind = 10;  // side panels and decorations; a click on them gives advice
constexpr uint8_t kBannerKind = 1;

// Animation states (code = state x 8 + facing).
enum ActorState : int32_t { kActorStand = 0, kActorWalk = 1, kActorAttack = 2, kActorHit = 3, kActorDeath = 4 };

// Noises the spectator reacts to.
enum BattleNoiseValue : int32_t { kNoiseQuiet = 0, kNoiseMarching = 1, kNoiseLeaving = 2, kNoiseAttack = 3 };

struct FixedPoint {
  int32_t x, y;  // 16.16 screen pixels
};

// The display pool hands out blocks at any byte boundary, so the user data is packed.
#pragma pack(push, 1)
struct PieceActor {
  int32_t piece;
  uint8_t reserved[2];
  uint8_t code;        // animation code
  uint8_t walkDir;     // facing of the last step + 1, 0 standing
  int16_t targetX, targetY;
  FixedPoint point;
  uint8_t renew;       // the animation ended: stand again
  uint8_t started;     // an animation has been put up
};
#pragma pack(pop)

DisplayObject* CreatePieceActor(int32_t piece);
DisplayObject* CreateSidePanel(int32_t side);
DisplayObject* CreateHighlightActor();
DisplayObject* CreateBannerActor(int32_t colour, int32_t far);
DisplayObject* CreateSpectator();
DisplayObject* CreateWalker();
// At program start: no side panels or texts (their display objects went with any earlier
// program's), no animation hold, quiet.
void ResetCombatActors();
void UpdateSidePanels();
void ComClickSprite(int32_t event, int32_t point, int32_t buttons);
int32_t ComCommandButton(Button* button, int32_t user);

// Frames that attack and hit animations wait after a walk or turn; counts down to -1.
int32_t& AnimationHold();
int32_t& BattleNoise();

// Facing + 1 of the step taken, or 0 when the point has arrived.
int32_t StepTowards(FixedPoint* point, Point target, int32_t speed, int32_t facings);
// The sprite sequence of an animation code, or 0 for a code that is not drawn.
int32_t ActorSequence(int32_t side, int32_t cls, int32_t code, int32_t baseFacing, int32_t ally);
// Codes of 40 or more asked for (they are not drawn).
int32_t UndrawnActorCodes();
// Three blood splashes into the background within the box (when "Blood" is on).
void DrawBloodSplashes(const Rect& box);
// The strength label of a piece ("2**" for 2 of 4) and its colour.
void PieceLabel(int32_t piece, char* text, int32_t* colour);

// Inspection for tests.
const PieceActor* PieceActorOf(const DisplayObject* object);
DisplayObject* FindPieceActor(int32_t piece);
int32_t PanelShownState(int32_t side);
