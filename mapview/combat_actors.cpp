// The combat screen's actors and input. A piece actor keeps its own point in 16.16 pixels and
// steps it towards the place the model gives its piece; the order of what it shows is walk,
// then attack (once AnimationHold has run out after the last movement), then the victims'
// hit or death. In fast mode (a Shift key held) figures jump to their places and dead ones
// vanish.
#include "mapview/combat_actors.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogs/advisor.h"
#include "engine/compose.h"
#include "engine/draw_prims.h"
#include "engine/input.h"
#include "engine/object_messages.h"
#include "engine/objects.h"
#include "engine/options.h"
#include "engine/pool.h"
#include "engine/random.h"
#include "engine/redraw.h"
#include "engine/sprite.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "mapview/battle_screen.h"
#include "model/players.h"
#include "model/seat_checks.h"
#include "platform/keyboard.h"
#include "rules/battle_model.h"
#include "rules/battle_records.h"
#include "rules/battle_rules.h"

namespace {

// The two name banners, the action label and the line that says why a click was refused.
constexpr int32_t kRefusalSlot = 3;
// The actors' shared state; it starts afresh with the program.
struct ActorsShared {
  // Walking and turning to attack set this to 2, and an attack or a hit countdown starts only once
  // it reads 0; the code here only sets and reads it, and -1 means no hold since the last reset.
  int32_t animationHold = -1;
  // Pieces set it to leaving or attack; spectators play it as their animation and put it back to
  // quiet once a non-zero animation has run.
  int32_t battleNoise = kNoiseQuiet;
  // Counts actor codes outside 0..39 that ActorSequence could not map to a sequence.
  int32_t undrawnCodes = 0;
  // Indexed by side; SidePanelProcess clears its entry when the panel is destroyed.
  DisplayObject* panels[2] = {nullptr, nullptr};
  // Slots 0 and 1 hold the side titles, 2 the action label and 3 the refusal; TextObject recreates
  // a slot whose object is missing or destroyed.
  DisplayObject* texts[4] = {nullptr, nullptr, nullptr, nullptr};
} gActors;

// Pixels moved per frame, passed to StepTowards as its speed.
constexpr int32_t kWalkSpeed = 8;
// A new figure starts this far below its place (own side) or above it (other side) and walks in.
constexpr int32_t kWalkInDistance = 150;
// Sequences per sprite set: sequence n of set s is n + 66 * s, so set 2's sequence 24 is 156.
constexpr int32_t kSetSequences = 66;
constexpr int32_t kPanelSequence = 8;
constexpr int32_t kBannerSequence = 580;
constexpr int32_t kBloodGroup = 1;
constexpr int32_t kBloodFirst = 20;
constexpr int32_t kBloodSprites = 6;
constexpr int16_t kTopMostDepth = 30000;
constexpr int32_t kLabelColour = 224;
constexpr int32_t kLabelNoUnitColour = 52;
constexpr int32_t kLabelAllyColour = 96;
// The hit counter runs from 2 up to this value, so the hit or death shows about eleven frames
// after the hold reaches 0.
constexpr int32_t kHitStartsAt = 13;
constexpr int32_t kRefusalX = 542;
constexpr int32_t kRefusalY = 268;
constexpr int32_t kRefusalWidth = 96;
constexpr int32_t kRefusalColour = 52;
constexpr int32_t kRefusalStyle = 3;
constexpr int32_t kAdviceFoot = 43;
constexpr int32_t kAdviceField = 46;
constexpr int32_t kAdviceAttack = 47;
constexpr int32_t kAdviceMove = 48;
constexpr int32_t kAdviceGaugesTop = 407;
constexpr int32_t kAdviceCommands = 408;

#pragma pack(push, 1)
// `shown` is the panel animation being played; 0 and 2 loop, the others play once and report their
// end.
struct PanelData {
  int32_t side;
  int32_t shown;
};

struct DecorationData {
  int32_t anim;
  int32_t x, y;
};

struct TextData {
  int32_t slot;
};
#pragma pack(pop)

template <class T>
T* Data(const DisplayObject* o) {
  return static_cast<T*>(o->userData);
}

// Copies the data into a pool block owned through userData, makes the object screen-fixed and
// returns null when no object could be created.
template <class T>
DisplayObject* NewActor(ObjectProcess process, const T& data, uint8_t kind) {
  DisplayObject* o = CreateObject(process);
  if (!o) return nullptr;
  auto* block = static_cast<T*>(PoolAlloc(int32_t(sizeof(T))));
  *block = data;
  o->userData = block;
  o->screenFixed = 1;
  o->kind = kind;
  return o;
}

// `seen` is the bitmask of message types drained this frame, one bit per type.
bool Has(uint32_t seen, int32_t type) { return (seen & (1u << type)) != 0; }

// Handles message 2; true when the object is gone.
bool Gone(DisplayObject* o, uint32_t seen) {
  // Returns the destroyed flag rather than the message, so an object destroyed on an earlier frame
  // also reads as gone.
  if (Has(seen, kMsgDestroy)) {
    ClearObjectPrims(o);
    DestroyObject(o);
  }
  return o->destroyed != 0;
}

int32_t Second(int32_t n) { return static_cast<int32_t>(RandomRange(&gSecondRandom, static_cast<uint32_t>(n))); }

// Only the first animation primitive counts; text primitives added after it are skipped.
DrawPrim* FirstAnimation(DisplayObject* o) {
  for (DrawPrim* p = ObjectPrims(o); p; p = NextPrim(p))
    if (p->kind == kPrimAnimation) return p;
  return nullptr;
}

// Puts up an animation as the object's only primitive; with `report` the object hears of its end.
DrawPrim* ShowAnimation(DisplayObject* o, int32_t sequence, int32_t ticks, bool report) {
  ClearObjectPrims(o);
  // Sequence 0, which ActorSequence returns for an unmapped code, leaves the object with no
  // primitive at all.
  if (sequence <= 0) return nullptr;
  DrawPrim* prim = NewSprAnim(SequenceId(sequence), 0, 0, 0, ticks);
  if (!prim) return nullptr;
  if (report) SetAnimOwner(prim, o);
  AddObjectPrim(o, prim);
  return prim;
}

// Side 0 takes record a's nation, any other side record b's; with no record, set 0.
int32_t SideSpriteSet(int32_t side) {
  const BattleRecord* record = CurrentBattleRecord();
  if (!record) return 0;
  return ArmySpriteSet(side == 0 ? record->a.nation : record->b.nation);
}

// Facing 0 is up the screen and 4 down, so figures of the viewed side face the enemy above them
// and the others face down.
int32_t BaseFacing(const BattlePiece& q) { return q.side == ViewSide() ? 0 : 4; }
// Foot walks in eight directions, the other classes in four.
int32_t WalkFacings(int32_t cls) { return cls == kFoot ? 8 : 4; }
Point ActorPoint(const PieceActor& a) { return Point{int16_t(a.point.x >> 16), int16_t(a.point.y >> 16)}; }

// Starts the animation of a new code, with its label.
void StartActorAnimation(DisplayObject* o, PieceActor* a, const BattlePiece& q) {
  // A code is state * 8 + facing; attack plays at 2 ticks, hit and death at 3 (1 in fast mode),
  // all three reporting their end, while stand and walk loop.
  const int32_t state = a->code / 8;
  const bool fast = CombatFastMode() != 0;
  int32_t ticks = 2;
  bool report = false;
  if (state == kActorAttack) {
    report = true;
  } else if (state == kActorHit || state == kActorDeath) {
    ticks = fast ? 1 : 3;
    report = true;
  }
  ShowAnimation(o, ActorSequence(q.side, q.cls, a->code, BaseFacing(q), q.ally), ticks, report);
  a->started = 1;
  // Dead pieces and pieces on the home line of the side opposite the view get no strength label.
  if (q.strength > 0 && q.position != HomeLineOf(OtherSide(ViewSide()))) {
    char text[16];
    int32_t colour;
    PieceLabel(a->piece, text, &colour);
    AddObjectPrim(o, NewText(text, -10, -15, 30, colour, 3));
  }
}

void TurnOneStep(PieceActor* a, int32_t facing) {
  // Turns one eighth the shorter way, clockwise on a tie, and sets the stand state; from facing 1
  // towards 6 the clockwise distance is 5, so the figure turns to 0.
  const int32_t current = a->code % 8;
  const int32_t clockwise = (facing - current + 8) % 8;
  const int32_t next = clockwise <= 4 ? (current + 1) % 8 : (current + 7) % 8;
  a->code = static_cast<uint8_t>(kActorStand * 8 + next);
}

Rect FigureBox(const DisplayObject* o, const PieceActor& a) {
  // Uses the drawn bounds when there are any, else a 24 by 28 box standing on the actor's point.
  if (!RectIsEmpty(o->bounds)) return o->bounds;
  const Point p = ActorPoint(a);
  return Rect{int16_t(p.x - 12), int16_t(p.y - 24), int16_t(p.x + 12), int16_t(p.y + 4)};
}

void PieceActorProcess(DisplayObject* o) {
  PieceActor* a = Data<PieceActor>(o);
  const uint32_t seen = DrainObjectMessageTypes(o);
  BattlePiece* q = GetBattlePiece(a->piece);
  // On creation the figure is put kWalkInDistance off its place and faces its base direction;
  // renew forces the first animation.
  if (Has(seen, kMsgCreated) && q) {
    const Point place = PiecePlace(q->position, q->slot);
    const int32_t dy = q->side == ViewSide() ? kWalkInDistance : -kWalkInDistance;
    a->point = FixedPoint{int32_t(place.x) << 16, (int32_t(place.y) + dy) << 16};
    a->walkDir = 0;
    a->targetX = a->targetY = 0;
    a->code = static_cast<uint8_t>(BaseFacing(*q));
    a->renew = 1;
  }
  if (Gone(o, seen)) return;
  // A piece that no longer exists takes its actor down through the destroy message.
  if (!q) return void(SendObjectMessage(o, kMsgDestroy, 0, 0, 0));
  // A wrapped one-shot animation sets renew so the code is chosen afresh this frame.
  if (Has(seen, kMsgAnimationWrapped)) a->renew = 1;
  o->drawMode |= kDrawPending;
  const bool fast = CombatFastMode() != 0;
  if ((fast && q->strength == 0) || q->removed) {
    SendObjectMessage(o, kMsgDestroy, 0, 0, 0);
    return;
  }
  // Any living mounted piece sets the hoof flag each frame it is processed.
  if (q->strength > 0 && q->cls == kMounted) SetHoofFlag();
  const int32_t base = BaseFacing(*q);
  int32_t state = a->code / 8;
  DrawPrim* anim = FirstAnimation(o);
  const int32_t frame = anim ? anim->anim.frame : 0;
  const bool firstTick = anim && anim->anim.tick == 0;
  // A dying figure splashes blood on the first tick of odd frames below 15, and on its last frame
  // is held there at shade 100 and returns early, so the corpse stays and nothing else is updated.
  if (q->strength == 0 && state == kActorDeath && !a->renew) {
    const int32_t last = anim ? SequenceFrameCount(anim->anim.sequence) - 1 : 0;
    if (frame < 15 && firstTick && (frame & 1)) DrawBloodSplashes(FigureBox(o, *a));
    if (frame >= last) {
      if (anim) {
        anim->anim.frame = static_cast<int16_t>(last < 0 ? 0 : last);
        anim->anim.tick = 0;
      }
      SetObjectShade(o, 100);
      return;
    }
  } else if (state == kActorHit && frame == 4 && firstTick && !a->renew) {
    // At frame 4 of a hit, 4 - strength splash calls of three sprites each: strength 1 gives three
    // calls, strength 4 or more none.
    for (int32_t k = 0; k < 4 - q->strength; ++k) DrawBloodSplashes(FigureBox(o, *a));
  }

  // Where the figure goes.
  Point target;
  bool leaving = false;
  // An off-field figure still on screen heads 100 right and 600 down (own side) or the reverse and
  // raises the leaving noise; once off screen its target is where it stands, so it stops.
  if (q->position == kOffField) {
    const Point now = ActorPoint(*a);
    const bool onScreen = now.x >= 0 && now.x < kScreenWidth && now.y >= 0 && now.y < kScreenHeight;
    target = now;
    if (onScreen) {
      const int32_t dx = q->side == ViewSide() ? 100 : -100, dy = q->side == ViewSide() ? 600 : -600;
      target = Point{int16_t(now.x + dx), int16_t(now.y + dy)};
      gActors.battleNoise = kNoiseLeaving;
      leaving = true;
    }
  } else {
    target = PiecePlace(q->position, q->slot);
  }
  if (fast) {
    // Fast mode jumps to the target and drops pending hits and attack marks, so no hit or attack
    // is played.
    a->point = FixedPoint{int32_t(target.x) << 16, int32_t(target.y) << 16};
    q->hit = 0;
    q->mark = 0;
  }

  int32_t wanted = -1;  // the code the figure should show; -1 keeps it
  const FixedPoint before = a->point;
  FixedPoint point = a->point;
  bool turningToAttack = false;
  // Hit stage 1 waits for the hold to reach 0, then counts from 2; reaching kHitStartsAt asks for
  // a hit, or death when strength is 0.
  if (state == kActorHit || state == kActorDeath || q->hit) {
    if (a->renew && q->hit == 0) wanted = base;
    if (q->hit == 1 && gActors.animationHold == 0) {
      q->hit = 2;
    } else if (q->hit >= 2) {
      if (++q->hit >= kHitStartsAt) wanted = (q->strength > 0 ? kActorHit : kActorDeath) * 8 + base;
    }
  } else if (const int32_t dir = StepTowards(&point, target, kWalkSpeed, WalkFacings(q->cls)); dir != 0) {
    a->point = point;
    if (target.x != a->targetX || target.y != a->targetY) {
      a->targetX = target.x;
      a->targetY = target.y;
      a->walkDir = static_cast<uint8_t>(dir);
    }
    if (!leaving) gActors.animationHold = 2;
    wanted = kActorWalk * 8 + (a->walkDir - 1);
    SetCombatIdleFrames(0);
  } else if (q->mark >= 1 && q->mark <= 4) {
    if (gActors.animationHold == -1) gActors.animationHold = 2;
    static constexpr int32_t kMarkFacing[4] = {2, 6, 4, 0};
    int32_t facing = kMarkFacing[q->mark - 1];
    if (ViewSide() == 0) facing = (facing + 4) % 8;
    // Foot must face the attack direction before attacking; the turn holds the animations for two
    // more frames.
    if (q->cls == kFoot && a->code % 8 != facing) {
      wanted = kActorStand * 8 + facing;
      gActors.animationHold = 2;
      turningToAttack = true;
    } else if (gActors.animationHold == 0) {
      wanted = kActorAttack * 8 + facing;
    }
  } else if (state == kActorStand || state == kActorWalk || a->renew) {
    wanted = kActorStand * 8 + base;
  }
  // Leaving the walk clears walkDir, so the next walk takes its facing from its first step again.
  if (a->walkDir != 0 && wanted / 8 != kActorWalk) a->walkDir = 0;

  // The code is applied when it differs, a renew is due or no animation has started yet.
  if (wanted >= 0 && (wanted != a->code || a->renew || !a->started)) {
    const int32_t newFacing = wanted % 8;
    // Foot turns in place one eighth per frame and gives back this frame's step: from facing 0 to
    // a walk at 4 takes four turning frames before it moves.
    if (q->cls != kFoot || a->code % 8 == newFacing || fast) {
      a->code = static_cast<uint8_t>(wanted);
      if (wanted / 8 == kActorAttack) {
        // Starting the attack consumes the mark; starting a hit or death consumes the hit counter.
        q->mark = 0;
        gActors.battleNoise = kNoiseAttack;
      } else if (wanted / 8 == kActorHit || wanted / 8 == kActorDeath) {
        q->hit = 0;
      }
    } else {
      TurnOneStep(a, newFacing);
      a->point = before;
    }
    a->renew = 0;
    StartActorAnimation(o, a, *q);
    anim = FirstAnimation(o);
  } else if (a->renew) {
    a->renew = 0;
    StartActorAnimation(o, a, *q);
    anim = FirstAnimation(o);
  }
  state = a->code / 8;
  if (state == kActorWalk) AddMarchingPoint(ActorPoint(*a));
  // Attacks, hits, deaths, marks and turns reset the idle count, as walking does, so the screen
  // does not count as idle while any of these run.
  if (state >= kActorAttack || (q->mark >= 1 && q->mark <= 4) || turningToAttack) SetCombatIdleFrames(0);

  const Point at = ActorPoint(*a);
  o->x = at.x;
  o->y = at.y;
  // Depth grows by 40 per pixel down the screen and by 1 per 16 pixels to the left: at (320, 200)
  // it is 20 + 8000 = 8020.
  o->depth = static_cast<int16_t>((640 - at.x) / 16 + 40 * at.y);

  // Sounds fire on the first tick of a frame: frame 5 of an attack plays cannon or volley, frame 2
  // of a hit or death plays hit, explosion or death, plus a horse for mounted pieces.
  if (anim && anim->anim.tick == 0) {
    const int32_t f = anim->anim.frame;
    if (state == kActorAttack && f == 5) PlayCombatSound(q->cls == kArtillery ? 0 : 5, at);
    if ((state == kActorHit || state == kActorDeath) && f == 2) {
      if (state == kActorHit) PlayCombatSound(6, at);
      else PlayCombatSound(q->cls == kArtillery ? 1 : 7, at);
      if (q->cls == kMounted) PlayCombatSound(3, at);
    }
  }

  // Shade 64 normally, 32 for a piece with no moves standing at its base code, 76 and 52 blinking
  // while selected, and 32 for every local piece while the other side moves, overriding the blink.
  int32_t shade = 64;
  if (q->moves == 0 && a->code == base) shade = 32;
  if (IsPieceSelected(a->piece)) shade = (CombatBlinkCounter() & 4) ? 76 : 52;
  if (q->side == LocalSide() && SideToMove() != LocalSide()) shade = 32;
  SetObjectShade(o, shade);
}

Point PanelPlace(int32_t side) { return side == ViewSide() ? Point{600, 350} : Point{500, 135}; }

// The sequence is 66 * set + 8 + shown; looping states do not report their end, one-shot states
// do.
void ShowPanelState(DisplayObject* o, PanelData* d) {
  const bool loops = d->shown == 0 || d->shown == 2;
  ShowAnimation(o, kSetSequences * SideSpriteSet(d->side) + kPanelSequence + d->shown, 2, !loops);
}

void SidePanelProcess(DisplayObject* o) {
  PanelData* d = Data<PanelData>(o);
  const uint32_t seen = DrainObjectMessageTypes(o);
  if (Gone(o, seen)) {
    if (gActors.panels[d->side] == o) gActors.panels[d->side] = nullptr;
    return;
  }
  BattleState* s = LiveBattleState();
  int32_t& state = s->sideState[d->side];
  // Fast mode drops any pending panel request at once.
  if (CombatFastMode()) state = kSideIdle;
  bool restart = Has(seen, kMsgCreated);
  if (restart) d->shown = 0;
  // When a one-shot state ends, a side state above selected falls back to idle and becomes the
  // shown state.
  if (Has(seen, kMsgAnimationWrapped) && d->shown != 0 && d->shown != 2) {
    if (state > kSideSelected) state = kSideIdle;
    d->shown = state;
    restart = true;
  }
  // Only a looping animation is replaced: from 0 with the side selected it shows 1 and keeps the
  // state; any other change shows the state and resets it to idle, so the side state acts as a
  // one-shot request.
  if (state != d->shown && (d->shown == 0 || d->shown == 2)) {
    if (d->shown == 0 && state == kSideSelected) {
      d->shown = 1;
    } else {
      d->shown = state;
      state = kSideIdle;
    }
    restart = true;
  }
  if (restart) ShowPanelState(o, d);
  const Point at = PanelPlace(d->side);
  o->x = at.x;
  o->y = at.y;
}

void HighlightProcess(DisplayObject* o) {
  const uint32_t seen = DrainObjectMessageTypes(o);
  if (Gone(o, seen)) return;
  // Rebuilt each frame from the position's four corners through FieldToScreen, in colour 74 or 64
  // as bit 1 of the blink counter changes; a negative position shows nothing.
  ClearObjectPrims(o);
  const int32_t p = HighlightPosition();
  if (p < 0) return;
  const Rect r = PositionRect(p);
  const Point corners[4] = {FieldToScreen(Point{r.x1, r.y1}), FieldToScreen(Point{r.x2, r.y1}),
                            FieldToScreen(Point{r.x2, r.y2}), FieldToScreen(Point{r.x1, r.y2})};
  AddObjectPrim(o, NewPolygon(corners, (CombatBlinkCounter() & 2) ? 74 : 64));
  o->drawMode |= kDrawPending;
}

void BannerProcess(DisplayObject* o) {
  const uint32_t seen = DrainObjectMessageTypes(o);
  if (Gone(o, seen)) return;
  const DecorationData* d = Data<DecorationData>(o);
  // The colour picks every third sequence from 580; the far banner stands at field (320, 114), the
  // near one at (320, 375).
  if (Has(seen, kMsgCreated)) ShowAnimation(o, kBannerSequence + 3 * d->anim, 2, false);
  const Point at = FieldToScreen(d->x ? Point{320, 114} : Point{320, 375});
  o->x = at.x;
  o->y = at.y;
}

void SpectatorProcess(DisplayObject* o) {
  const uint32_t seen = DrainObjectMessageTypes(o);
  if (Gone(o, seen)) return;
  DecorationData* d = Data<DecorationData>(o);
  if (Has(seen, kMsgCreated) || Has(seen, kMsgAnimationWrapped)) {
    // The draw is made every time, even when a pending noise decides the animation.
    const int32_t draw = Second(40);
    if (d->anim != 0) gActors.battleNoise = kNoiseQuiet;
    // A draw below 4 picks that idle animation, anything else 0; played as sequence anim + 1.
    d->anim = gActors.battleNoise != kNoiseQuiet ? gActors.battleNoise : draw < 4 ? draw : 0;
    ShowAnimation(o, d->anim + 1, 4, true);
  }
  o->x = static_cast<int16_t>(d->x);
  o->y = static_cast<int16_t>(d->y);
}

void WalkerProcess(DisplayObject* o) {
  const uint32_t seen = DrainObjectMessageTypes(o);
  if (Gone(o, seen)) return;
  DecorationData* d = Data<DecorationData>(o);
  if (Has(seen, kMsgCreated) || Has(seen, kMsgAnimationWrapped)) {
    // A draw of 3 out of ten walks, otherwise the walker stands.
    int32_t draw = Second(10);
    if (d->anim == 1) {
      // Each walking cycle moves 5 pixels left and 1 down when x / 5 is a multiple of 4: from 620
      // it goes 615, 610, 605, then at 600 one down; below 20 it starts again at (620, 470).
      d->x -= 5;
      if ((d->x / 5) % 4 == 0) d->y += 1;
      if (d->x < 20) {
        d->x = 620;
        d->y = 470;
      }
    }
    // Standing (sequence 5) or walking (6); the walker has no third animation.
    d->anim = draw == 3 ? 1 : 0;
    ShowAnimation(o, d->anim + 5, d->anim == 1 ? 1 : 2, true);
  }
  o->x = static_cast<int16_t>(d->x);
  o->y = static_cast<int16_t>(d->y);
}

void TextProcess(DisplayObject* o) {
  const uint32_t seen = DrainObjectMessageTypes(o);
  const int32_t slot = Data<TextData>(o)->slot;
  // Clears the slot's pointer only if it still points at this object.
  if (Gone(o, seen) && gActors.texts[slot] == o) gActors.texts[slot] = nullptr;
}

DisplayObject* TextObject(int32_t slot) {
  // A missing or destroyed slot gets a new text object drawn above all others.
  if (!gActors.texts[slot] || gActors.texts[slot]->destroyed) {
    gActors.texts[slot] = NewActor(TextProcess, TextData{slot}, 0);
    if (gActors.texts[slot]) gActors.texts[slot]->depth = kTopMostDepth;
  }
  return gActors.texts[slot];
}

// A null primitive leaves the slot empty, which is how a text is cleared.
void SetText(int32_t slot, DrawPrim* prim) {
  DisplayObject* o = TextObject(slot);
  if (!o) return;
  ClearObjectPrims(o);
  if (prim) AddObjectPrim(o, prim);
  o->drawMode |= kDrawPending;
}

// Classes 0..2 map to advice 43..45; any other class takes the foot topic.
int32_t AdviceForPiece(int32_t cls) { return kAdviceFoot + (cls >= 0 && cls < 3 ? cls : 0); }

// Why no selected piece may attack a position: "cB18" with none selected, "cB17" when a
// selected piece is out of reach (attacks keep to rows and columns), else "cB19".
StringId AttackRefusal(int32_t position) {
  if (CountSelected() == 0) return MakeStringId("cB18");
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    if (!IsPieceSelected(i)) continue;
    const int32_t code = CanAttackPosition(i, position, SideToMove());
    // Codes 3 and 9 from CanAttackPosition choose "cB17"; the first selected piece giving one
    // decides.
    if (code == 3 || code == 9) return MakeStringId("cB17");
  }
  return MakeStringId("cB19");
}

// The refusal stands under the action label until the next change of the battle redraws it.
void ShowRefusal(StringId id) {
  SetText(kRefusalSlot, NewText(GetString(id), kRefusalX, kRefusalY, kRefusalWidth, kRefusalColour, kRefusalStyle));
}

}  // namespace

// Returned by reference so other code can read and change the shared values.
int32_t& AnimationHold() { return gActors.animationHold; }
int32_t& BattleNoise() { return gActors.battleNoise; }
int32_t UndrawnActorCodes() { return gActors.undrawnCodes; }

// The distance uses only whole pixels: with dx 30 and dy 40 (dist 50) at speed 8 the point moves
// 4.8 and 6.4 pixels; with eight facings 4 * 6.4 is not below 4.8 but is below 7 * 4.8, so facing
// 3 and the return is 4.
int32_t StepTowards(FixedPoint* point, Point target, int32_t speed, int32_t facings) {
  const int32_t dx = target.x - (point->x >> 16), dy = target.y - (point->y >> 16);
  const int32_t dist = ISqrt(dx * dx + dy * dy, __FILE__, __LINE__);
  if (dist == 0) {
    // Already there: the whole part is set to the target and the fraction kept.
    point->x = (int32_t(target.x) << 16) | (point->x & 0xFFFF);
    point->y = (int32_t(target.y) << 16) | (point->y & 0xFFFF);
    return 0;
  }
  const int32_t sx = static_cast<int32_t>(int64_t(dx) * speed * 65536 / dist);
  const int32_t sy = static_cast<int32_t>(int64_t(dy) * speed * 65536 / dist);
  point->x += sx;
  point->y += sy;
  // The last short step overshoots, then the whole part snaps to the target.
  if (dist < speed) {
    point->x = (int32_t(target.x) << 16) | (point->x & 0xFFFF);
    point->y = (int32_t(target.y) << 16) | (point->y & 0xFFFF);
  }
  const int32_t ax = std::abs(sx), ay = std::abs(sy);
  int32_t facing;
  if (facings == 2) {
    facing = sy > 0 ? 4 : 0;
  } else if (facings == 4) {
    facing = 3 * int64_t(ay) < 2 * int64_t(ax) ? (sx > 0 ? 2 : 6) : (sy > 0 ? 4 : 0);
  } else if (4 * int64_t(ay) < ax) {
    facing = sx > 0 ? 2 : 6;
  } else if (4 * int64_t(ay) < 7 * int64_t(ax)) {
    facing = sx > 0 ? (sy > 0 ? 3 : 1) : (sy > 0 ? 5 : 7);
  } else {
    facing = sy > 0 ? 4 : 0;
  }
  return facing + 1;
}

int32_t ActorSequence(int32_t side, int32_t cls, int32_t code, int32_t baseFacing, int32_t ally) {
  // A fresh variant is drawn on each call, so each start of an attack, hit or death may pick
  // either of the two animations.
  const bool variantB = Second(2) == 1;
  if (code < 0 || code >= 40) {
    ++gActors.undrawnCodes;
    return 0;
  }
  const int32_t state = code / 8, f = code % 8, h = f / 2, q = f / 4;
  int32_t index = 0;
  switch (cls) {
    case kMounted: {
      static constexpr int32_t kBase[5][2] = {{40, 40}, {42, 42}, {46, 50}, {54, 56}, {58, 60}};
      if (state == kActorStand) index = 40 + q;
      else if (state == kActorWalk) index = 42 + h;
      else if (state == kActorAttack) index = (baseFacing == 0 ? 46 : 50) + h;
      else index = kBase[state][variantB ? 1 : 0] + q;
      break;
    }
    case kArtillery: {
      static constexpr int32_t kBase[5] = {62, 64, 68, 70, 72};
      index = kBase[state] + (state == kActorWalk ? h : q);
      break;
    }
    default:
      // Foot facings other than 0 and 4 stand with the walk sequence of that facing; for example
      // attack facing 2, variant A, set 2: 24 + 1 + 132 = 157.
      if (state == kActorStand) index = f == 0 ? 14 : f == 4 ? 15 : 16 + f;
      else if (state == kActorWalk) index = 16 + f;
      else if (state == kActorAttack) index = (variantB ? 28 : 24) + h;
      else if (state == kActorHit) index = (variantB ? 34 : 32) + q;
      else index = (variantB ? 38 : 36) + q;
      break;
  }
  // Allies use set 5; artillery in set 5 uses the unshifted sequence.
  const int32_t set = ally ? 5 : SideSpriteSet(side);
  if (cls == kArtillery && set == 5) return index;
  return index + kSetSequences * set;
}

void DrawBloodSplashes(const Rect& box) {
  if (!GetOption(kOptBlood)) return;
  // The width is at least 1 and the height at least 2 so every draw range is at least 1.
  const int32_t w = std::max(1, box.x2 - box.x1), h = std::max(2, box.y2 - box.y1);
  for (int32_t k = 0; k < 3; ++k) {
    // Three of the six blood sprites, drawn into the background surface in the lower half of the
    // box, each marking its own dirty rectangle.
    const SpriteId id = MakeSpriteId(kBloodGroup, uint32_t(kBloodFirst + Second(kBloodSprites)));
    const int32_t x = box.x1 + Second(w);
    const int32_t y = box.y1 + h / 2 + Second(h / 2);
    DrawSprite(kBackgroundSurface, id, x, y, nullptr);
    int16_t sw = 0, sh = 0, hx = 0, hy = 0;
    GetSpriteInfo(id, &sw, &sh, &hx, &hy);
    const Rect dirty{int16_t(x - hx), int16_t(y - hy), int16_t(x - hx + sw), int16_t(y - hy + sh)};
    AddDirtyRect(&dirty);
  }
}

void PieceLabel(int32_t piece, char* text, int32_t* colour) {
  const BattlePiece* q = GetBattlePiece(piece);
  *colour = kLabelColour;
  text[0] = 0;
  if (!q) return;
  // Strength, then one star per strength lost: strength 2 of 4 gives "2**"; the text stops at 15
  // characters, so the buffer needs 16.
  int32_t n = std::snprintf(text, 8, "%d", q->strength);
  for (int32_t k = q->strength; k < q->initial && n < 15; ++k) text[n++] = '*';
  text[n] = 0;
  const BattleRecord* record = CurrentBattleRecord();
  if (record && (q->side == 0 || q->side == 1) && q->entry < kBattleArmyEntries) {
    const BattleSide& side = q->side == 0 ? record->a : record->b;
    // An army entry with no unit id gets colour 52; an ally's colour 96 overrides both.
    if (side.army[q->entry].unitId == -1) *colour = kLabelNoUnitColour;
  }
  if (q->ally) *colour = kLabelAllyColour;
}

DisplayObject* CreatePieceActor(int32_t piece) {
  PieceActor a{};
  a.piece = piece;
  return NewActor(PieceActorProcess, a, kPieceActorKind);
}

DisplayObject* CreateSidePanel(int32_t side) {
  if (side < 0 || side > 1) return nullptr;
  DisplayObject* o = NewActor(SidePanelProcess, PanelData{side, 0}, kPanelKind);
  if (o) gActors.panels[side] = o;
  return o;
}

DisplayObject* CreateHighlightActor() {
  DisplayObject* o = NewActor(HighlightProcess, TextData{0}, 0);
  if (o) o->depth = 0;
  return o;
}

DisplayObject* CreateBannerActor(int32_t colour, int32_t far) {
  return NewActor(BannerProcess, DecorationData{colour, far, 0}, kBannerKind);
}

// Spectator and walker both use the panel kind, so a click can hit them too.
DisplayObject* CreateSpectator() { return NewActor(SpectatorProcess, DecorationData{0, 430, 200}, kPanelKind); }
DisplayObject* CreateWalker() { return NewActor(WalkerProcess, DecorationData{0, 620, 470}, kPanelKind); }

void ResetCombatActors() { gActors = ActorsShared{}; }

void UpdateSidePanels() {
  // Does nothing until a redraw is asked; it clears the request and also clears a shown refusal.
  if (!CombatRedrawPending()) return;
  const int32_t mover = SideToMove();
  if (BattleResult() != 0) {
    // A decided battle shows "cB14" across the top and empties both other slots.
    SetText(0, NewText(GetString(MakeStringId("cB14")), 0, 0, 640, 197, 14));
    SetText(1, nullptr);
    SetText(2, nullptr);
  } else {
    // With view side 1, side 0 is at the top (y 4) and side 1 at 455; otherwise the reverse; the
    // mover's title is in colour 224, the other in 215.
    const int32_t yA = ViewSide() == 1 ? 4 : 455;
    for (int32_t side = 0; side < 2; ++side) {
      const std::string title = BattleSideTitle(side);
      SetText(side, NewText(title.c_str(), 0, side == 0 ? yA : 459 - yA, 640, side == mover ? 224 : 215, 14));
    }
    const int32_t left = ActionsLeft();
    char text[96];
    // Zero actions left shows "cB07", one "cB15", more "cB16" filled with the count.
    if (left == 0) {
      std::snprintf(text, sizeof text, "%s", GetString(MakeStringId("cB07")));
    } else if (left == 1) {
      std::snprintf(text, sizeof text, "%s", GetString(MakeStringId("cB15")));
    } else {
      xsprintf(text, GetString(MakeStringId("cB16")), left);
    }
    // Near its side's shield: above the near one, below the far one (never over it).
    const bool near = mover == ViewSide();
    SetText(2, NewTextDefault(text, near ? 542 : 490, near ? 252 : 161, 96));
  }
  if (gActors.texts[kRefusalSlot] && !gActors.texts[kRefusalSlot]->destroyed) SetText(kRefusalSlot, nullptr);
  ClearCombatRedraw();
}

void ComClickSprite(int32_t event, int32_t pointValue, int32_t) {
  const Point point = PointFromValue(pointValue);
  int32_t piece = -1;
  bool panel = false;
  int32_t nearest = 10000;
  // The hit is the living piece or panel whose bounds hold the point and whose centre is nearest
  // by the sum of x and y distances; dead pieces are skipped.
  for (DisplayObject* o = FirstActiveObject(); o; o = o->nextActive) {
    if (o->destroyed || (o->kind != kPieceActorKind && o->kind != kPanelKind)) continue;
    if (o->kind == kPieceActorKind) {
      const BattlePiece* q = GetBattlePiece(Data<PieceActor>(o)->piece);
      if (!q || q->strength == 0) continue;
    }
    if (RectIsEmpty(o->bounds) || !PointInRect(point, o->bounds)) continue;
    const int32_t cx = (o->bounds.x1 + o->bounds.x2) / 2, cy = (o->bounds.y1 + o->bounds.y2) / 2;
    const int32_t d = std::abs(point.x - cx) + std::abs(point.y - cy);
    if (d >= nearest) continue;
    nearest = d;
    panel = o->kind == kPanelKind;
    piece = panel ? -1 : Data<PieceActor>(o)->piece;
  }
  const int32_t position = ScreenToPosition(point);
  // Nothing happens unless the battle is undecided and the local side is to move.
  if (BattleResult() != 0 || SideToMove() != LocalSide()) return;
  const int32_t mover = SideToMove();
  const bool release = event == kMouseLeftRelease || event == kMouseRightRelease;
  int32_t topic = -1;
  if (release && piece >= 0) topic = AdviceForPiece(GetBattlePiece(piece)->cls);
  // On a panel the y picks the topic: 171..199 gauges, 400 and below the screen commands, else the
  // field.
  if (release && panel) topic = point.y >= 171 && point.y <= 199 ? kAdviceGaugesTop : point.y >= 400 ? kAdviceCommands : kAdviceField;
  int32_t highlight = -1;
  const bool ownPiece = piece >= 0 && GetBattlePiece(piece)->side == mover;
  // A move or attack target is highlighted only with a selection and when the click is not on a
  // piece of the mover's side; attack, tested last, wins the topic.
  if ((piece >= 0 || panel || position >= 0) && position >= 0 && CountSelected() > 0 && !ownPiece) {
    if (CanSelectedMove(position)) {
      highlight = position;
      if (release) topic = kAdviceMove;
    }
    if (CanSelectedAttack(position)) {
      highlight = position;
      if (release) topic = kAdviceAttack;
    }
  }
  if (topic >= 0) {
    const bool forced = event == kMouseRightRelease;
    const bool unseen = !IsAdviceSeen(topic);
    if (forced) gForcedAdvice = 1;
    // A right release always shows advice, and an unseen topic shows once; if the topic counts as
    // seen afterwards the click goes no further.
    if (forced || unseen) {
      ShowAdvice(topic);
      if (IsAdviceSeen(topic)) return;
    }
  }
  SetHighlightPosition(highlight);
  // Only a left release acts; other events only move the highlight.
  if (event != kMouseLeftRelease) return;
  SetCombatIdleFrames(0);
  // Alt toggles the stack: if any movable piece there is unselected, every living piece of the
  // mover there is selected, else all are deselected.
  if (KbdShiftFlags() & kShiftAlt) {
    if (position < 0 || SideAtPosition(position) != mover) return;
    bool anyUnselected = false;
    for (int32_t i = 0; i < kBattlePieces; ++i) {
      const BattlePiece& q = *GetBattlePiece(i);
      if (q.side == mover && q.strength > 0 && q.position == position && q.moves > 0 && !IsPieceSelected(i))
        anyUnselected = true;
    }
    for (int32_t i = 0; i < kBattlePieces; ++i) {
      const BattlePiece& q = *GetBattlePiece(i);
      if (q.side != mover || q.strength == 0 || q.position != position) continue;
      if ((IsPieceSelected(i) != 0) != anyUnselected) BattleAction(kActSelectPiece, i, anyUnselected ? 1 : 0);
    }
    return;
  }
  if (ownPiece) {
    // Clicking an own piece toggles its selection only while it has moves left.
    if (GetBattlePiece(piece)->moves > 0) BattleAction(kActSelectPiece, piece, IsPieceSelected(piece) ? 0 : 1);
    return;
  }
  if (position < 0) return;
  if (SideAtPosition(position) == OtherSide(mover)) {
    if (!CanSelectedAttack(position)) {
      ShowRefusal(AttackRefusal(position));
      return;
    }
    // An attack disables give up; a move enables end turn.
    SetCommandButton(kGiveUpButtonId, 0);
    BattleAction(kActAttack, position, mover);
  } else if (CountSelected() > 0) {
    BattleAction(kActMove, position, mover);
    SetCommandButton(kEndTurnButtonId, 1);
  }
}

int32_t ComCommandButton(Button*, int32_t user) {
  SetCombatIdleFrames(0);
  const BattleRecord* record = CurrentBattleRecord();
  if (!record) return 0;
  const int32_t mover = SideToMove();
  const uint8_t control = mover == 0 ? record->a.control : record->b.control;
  // Ignored while a remote side other than the local one moves; user 0 gives up, 1 ends the turn,
  // 2 undoes.
  if (mover != LocalSide() && control == kControlRemote) return 0;
  static constexpr int32_t kCommand[3] = {kActGiveUp, kActEndTurn, kActUndo};
  if (user >= 0 && user < 3) BattleAction(kCommand[user], mover, 0);
  return 0;
}

const PieceActor* PieceActorOf(const DisplayObject* o) {
  return o && o->kind == kPieceActorKind && o->userData ? Data<PieceActor>(o) : nullptr;
}

DisplayObject* FindPieceActor(int32_t piece) {
  for (DisplayObject* o = FirstActiveObject(); o; o = o->nextActive)
    if (!o->destroyed && o->kind == kPieceActorKind && o->userData && Data<PieceActor>(o)->piece == piece) return o;
  return nullptr;
}

int32_t PanelShownState(int32_t side) {
  // -1 when the side is out of range or its panel is missing or destroyed.
  if (side < 0 || side > 1 || !gActors.panels[side] || gActors.panels[side]->destroyed) return -1;
  return Data<PanelData>(gActors.panels[side])->shown;
}
