/*
 * Builds the popups a person's seat sees when its unit meets natives. OpenEncounterWindow needs
 * the unit, a target owned by owner 10 and a seat that is not a computer seat, then picks a layout
 * by distance. From afar the player may close or attack. Close to the village the attack context
 * is swapped so that the village attacks, Leave is greyed and only accepting remains.
 * ShowNativeGreeting hands a computer seat's unit to its explorer logic, and otherwise shows a
 * small window with a button that centres the map on the unit. Both lay rows out top-down and then
 * set the window's bottom to fit.
 */
#include "dialogs/encounter.h"

#include <algorithm>

#include "dialogs/host.h"
#include "dialogs/map_events.h"
#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/window_variants.h"
#include "model/host.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "model/unit_commands.h"
#include "rules/combat.h"
#include "rules/unit_movement.h"

namespace {
constexpr int kTextColour = 239;
constexpr int kLabelStyle = 139;
// The only owner whose things open the encounter window.
constexpr int32_t kNativesOwner = 10;
// On the village's own ground the window cannot be left: it and its greyed Leave say so.
constexpr int32_t kAttackedWindowAdvice = 573, kNoWayOutAdvice = 574;

}  // namespace

void OpenEncounterWindow(ThingId unitId, ThingId placeId) {
  auto* unit = dynamic_cast<Unit*>(LookupThing(unitId));
  if (!unit) return;
  Thing* target = LookupThing(placeId);
  if (Host().IsComputerPlayer(unit->owner) || !target || target->owner != kNativesOwner) return;
  PopupWindow* w = WinNewPopup(260, 100, GetString(MakeStringId("MC11")), nullptr, nullptr, 0);
  if (!w) return;
  WinSetAdviceTopic(w, 540);
  // The rows stand below the texts above them, which may take several lines in a language.
  Label* met = WinAddLabelId(w, MakeStringId("MC12"), kLabelStyle, kTextColour, 0, 30, 260);
  int y = RowBelowLabel(met, 30, 20);
  // The threshold is MaxBuildingDist * 128 - 255, so a distance of 3 gives 129. A unit farther
  // than that gets the close-or-attack layout.
  if (unit->DistanceTo(target) > target->MaxBuildingDist() * 128 - 255) {
    Button* close = WinAddButtonId(w, MakeStringId("MC13"), 10, y, 66, CloseParentButton, 0);
    if (close) WinSetTextId(close, MakeStringId("MC15")), WinSetAdviceTopic(close, 168);
    Button* attack = WinAddButtonId(w, MakeStringId("MC14"), 180, y, 70, OnAttackChoice, kAttackAssault);
    if (attack) {
      WinSetAdviceTopic(attack, 167);
      // Attacking is offered only to military units and ships; any other unit sees it greyed with
      // another text.
      if (unit->IsMilitaryUnit() || unit->unitClass == kClassShip) {
        WinSetTextId(attack, MakeStringId("MC16"));
      } else {
        attack->SetEnabled(0);
        WinSetTextId(attack, MakeStringId("MC17"));
      }
      char text[kIssueTextSize] = {};
      // When IssueAttack returns nonzero, it has written a text into the buffer; the attack is
      // then greyed and shows that text.
      if (IssueAttack(nullptr, 1, text, unit->owner, kAttackAssault, unitId, placeId)) {
        attack->SetEnabled(0);
        WinSetText(attack, text);
      }
    }
  } else {
    // On the village's own ground the natives attack: the village is the attacker.
    WinSetAdviceTopic(w, kAttackedWindowAdvice);
    Label* attacked = WinAddLabelId(w, MakeStringId("MC18"), kLabelStyle, kTextColour, 0, y, 260);
    y = RowBelowLabel(attacked, y, 15);
    Button* close = WinAddButtonId(w, MakeStringId("MC13"), 10, y, 66, CloseParentButton, 0);
    if (close) {
      close->SetEnabled(0);
      WinSetTextId(close, MakeStringId("MC19"));
      WinSetAdviceTopic(close, kNoWayOutAdvice);
    }
    // The attacker and target are swapped before the accept button exists, so accepting runs the
    // assault with the village as attacker.
    std::swap(GetAttackContext().attacker, GetAttackContext().target);
    Button* accept = WinAddButtonId(w, MakeStringId("OKOK"), 190, y, 60, OnAttackChoice, kAttackAssault);
    if (accept) WinSetTextId(accept, MakeStringId("Wn01")), WinSetAdviceTopic(accept, 169);
  }
  y += 25;
  Button* centre = WinAddButtonId(w, MakeStringId("MC20"), 55, y, 150, CentreOnThingButton, unitId);
  if (centre) WinSetTextId(centre, MakeStringId("MC21")), WinSetAdviceTopic(centre, 171);
  // The bottom sits 40 below the last row's top: with y at 75, it is y1 + 115.
  w->rect.y2 = int16_t(w->rect.y1 + y + 15 + 25);
  WinInvalidateObject(w);
}

void ShowNativeGreeting(ThingId unitId) {
  Thing* unit = LookupThing(unitId);
  if (!unit) return;
  if (Host().IsComputerPlayer(unit->owner)) {
    DialogsHooks().ResumeAiExplorer(unitId);
    return;
  }
  PopupWindow* w = WinNewPopup(190, 150, GetString(MakeStringId("Sct0")), nullptr, nullptr, 1);
  if (!w) return;
  WinSetAdviceTopic(w, 541);
  Label* told = WinAddLabelId(w, MakeStringId("Sct1"), kLabelStyle, kTextColour, 0, 30, 190);
  // The button stands below the text, however many lines it takes in the language.
  const int y = std::max(110, RowBelowLabel(told, 30, 10));
  if (Button* centre = WinAddButtonId(w, MakeStringId("MC08"), 65, y, 60, CentreOnThingButton, unitId))
    WinSetAdviceTopic(centre, 542);
  // The bottom only grows: the popup's own height is kept when the content fits inside it.
  w->rect.y2 = int16_t(std::max(w->rect.y2, int16_t(w->rect.y1 + y + 16 + 24)));
  WinInvalidateObject(w);
}
