/*
 * Creates none of the combat screen's actors and ignores the mouse, but carries out the command
 * buttons and keeps the animation hold, which starts at -1.
 */
#include "mapview/combat_actors_placeholder.h"

#include "mapview/battle_model.h"
#include "mapview/battle_rules.h"
#include "mapview/battle_screen.h"

namespace {
int32_t gAnimationHold = -1;
}  // namespace

DisplayObject* CreatePieceActor(int32_t) { return nullptr; }
DisplayObject* CreateSidePanel(int32_t) { return nullptr; }
DisplayObject* CreateHighlightActor() { return nullptr; }
DisplayObject* CreateBannerActor(int32_t, int32_t) { return nullptr; }
DisplayObject* CreateSpectator() { return nullptr; }
DisplayObject* CreateWalker() { return nullptr; }
void UpdateSidePanels() {}
void ComClickSprite(int32_t, int32_t, int32_t) {}

int32_t ComCommandButton(Button*, int32_t user) {
  SetCombatIdleFrames(0);
  const BattleRecord* record = CurrentBattleRecord();
  if (!record) return 0;
  const int32_t mover = SideToMove();
  const uint8_t control = mover == 0 ? record->a.control : record->b.control;
  // A remote-controlled side is not commanded from here: the button does nothing while the mover
  // is not the local side and its control is remote.
  if (mover != LocalSide() && control == kControlRemote) return 0;
  // The button's user value picks the action: 0 gives up, 1 ends the turn, 2 undoes; any other
  // value only resets the idle count.
  static constexpr int32_t kCommand[3] = {kActGiveUp, kActEndTurn, kActUndo};
  if (user >= 0 && user < 3) BattleAction(kCommand[user], mover, 0);
  return 0;
}

int32_t& AnimationHold() { return gAnimationHold; }
