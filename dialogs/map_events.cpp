#include "dialogs/map_events.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dialogs/host.h"
#include "dialogs/text_ids.h"
#include "engine/compose.h"
#include "engine/controls.h"
#include "engine/window_variants.h"
#include "model/building.h"
#include "model/colony_orders.h"
#include "model/command_table.h"
#include "model/host.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "model/unit_commands.h"
#include "rules/combat.h"
#include "rules/map_sites.h"
#include "rules/unit_movement.h"

namespace {

constexpr int kTextColour = 239;
constexpr int kLabelStyle = 139;
// The attack window's sentences keep off its sides: a long one wraps instead of touching them.
constexpr int kTextInset = 5, kInsetWidth = 200 - 2 * kTextInset;
constexpr int32_t kNativesOwner = 10;
// The advice of each kind of attack as its button reads.
constexpr int32_t kAssaultAdvice = 165, kCaptureAdvice = 166, kStormAdvice = 586, kDriveOffAdvice = 587,
                  kBefriendAdvice = 588;

int32_t Seat() { return Host().GetCurrentPlayer(); }

// The unit and target each attack window acts on: with several units dropped at once one window
// opens for each, while the shared attack context holds only the last one's.
struct AttackWindowFor {
  Window* window;
  ThingId attacker, target;
};
std::vector<AttackWindowFor> gAttackWindows;

bool IsOpen(const Window* w) {
  for (Window* o = WinFirstWindow(); o; o = static_cast<Window*>(o->nextSibling))
    if (o == w) return true;
  return false;
}
const AttackWindowFor* AttackWindowOf(const Window* w) {
  for (const AttackWindowFor& a : gAttackWindows)
    if (a.window == w) return &a;
  return nullptr;
}
void NoteAttackWindow(Window* w, ThingId attacker, ThingId target) {
  std::erase_if(gAttackWindows, [w](const AttackWindowFor& a) { return a.window == w || !IsOpen(a.window); });
  gAttackWindows.push_back({w, attacker, target});
}

// Whether the thing has an attack of its own under way this turn: its order is an attack kind
// (the attack window's choice), or an attack command of it waits in the queue. Its battle is
// fought when the turn ends.
bool CarriesAttack(Thing* thing) {
  if (!thing) return false;
  if (thing->kind == kKindUnit) {
    const int32_t order = static_cast<Unit*>(thing)->GetOrder();
    if (order == kAttackCapture || order == kAttackAssault) return true;
  }
  return FindQueuedRecord(kCmdAttack, kAttackerOffset, thing->GetId()) != nullptr;
}

// Why the attacker cannot make this attack on the target now, and whether that holds for every
// kind (the unit has its attack under way, is held by a battle, or cannot reach the target);
// an empty text when it may attack.
struct Refusal {
  std::string text;
  bool everyKind = false;
};
Refusal RefusalOf(ThingId attacker, ThingId target, int32_t kind) {
  Thing* outermost = LookupThing(attacker);
  if (outermost) outermost = LookupThing(outermost->GetOutermostId());
  if (CarriesAttack(outermost)) return {GetString(MakeStringId("MC30")), true};
  char text[kIssueTextSize] = {};
  if (IssueAttack(nullptr, 1, text, Seat(), kind, attacker, target) == 0) return {};
  bool everyKind = false;
  for (const StringId id : {MakeStringId("ATD4"), MakeStringId("ATD6")}) everyKind = everyKind || text == std::string(GetString(id));
  return {text, everyKind};
}

// Refused by the check phase: the button is disabled and shows the refusal.
bool RefuseByCheck(Button* b, int32_t kind, ThingId attacker, ThingId target) {
  if (!b) return false;
  const Refusal refusal = RefusalOf(attacker, target, kind);
  if (refusal.text.empty()) return false;
  b->SetEnabled(0);
  WinSetText(b, refusal.text.c_str());
  return true;
}
bool RefuseByCheck(Button* b, int32_t kind) {
  const AttackContext& context = GetAttackContext();
  return RefuseByCheck(b, kind, context.attacker, context.target);
}
void Disable(Button* b, const char* id) {
  if (!b) return;
  b->SetEnabled(0);
  WinSetTextId(b, TextId(id));
}
Button* AttackButton(Window* w, const char* text, int x, int y, int width, int32_t kind, int32_t topic) {
  Button* b = WinAddButtonId(w, TextId(text), x, y, width, OnAttackChoice, kind);
  if (b) WinSetAdviceTopic(b, topic);
  return b;
}
void FitHeight(Window* w, int bottom) {
  w->rect.y2 = int16_t(w->rect.y1 + bottom);
  WinInvalidateObject(w);
}

}  // namespace

void CenterMapOnObject(Thing* thing) {
  if (!thing) return;
  if (auto* b = dynamic_cast<Building*>(thing)) {
    int32_t w = 0, h = 0;
    BuildingFootprint(b->type, &w, &h);
    DialogsHooks().MapScrollToPoint(WorldInt(b->x) + w * 64, WorldInt(b->y) + h * 64);
    return;
  }
  MoveToContainerPosition(thing->GetId());
  DialogsHooks().MapScrollToPoint(WorldInt(thing->x), WorldInt(thing->y));
}

void CloseParentWindow(WindowObject* control) {
  if (Window* w = control ? control->GetWindow() : nullptr) w->Close();
}
int32_t CloseParentButton(Button* control, int32_t) {
  CloseParentWindow(control);
  return 0;
}

int RowBelowLabel(Label* label, int y, int step) {
  constexpr int kGap = 5;
  const int height = label ? RectHeight(WinLabelTextRect(label)) : 0;
  return y + std::max(step, height + kGap);
}

int32_t CentreOnThingButton(Button*, int32_t thingId) {
  CenterMapOnObject(LookupThing(thingId));
  return 0;
}

// ---- The attack window ----

// The row's Cancel button, which closes the window without an attack.
void AddCancelButton(Window* w, int y) {
  Button* close = WinAddButtonId(w, MakeStringId("MC33"), 50, y, 100, CloseParentButton, 0);
  if (close) WinSetTextId(close, MakeStringId("MC34")), WinSetAdviceTopic(close, 170);
}

void OpenAttackWindow(Thing* unitThing, ThingId target, int32_t worldX, int32_t worldY) {
  auto* unit = dynamic_cast<Unit*>(unitThing);
  if (!unit) return;
  GetAttackContext() = AttackContext{unit, unit->GetId(), target, worldX, worldY};
  Thing* t = LookupThing(target);
  const bool military = unit->IsMilitaryUnit() || unit->unitClass == kClassShip;
  const bool settlerOnSettler = unit->unitClass == 0 && t && t->kind == kKindUnit && t->GetType() == 0;
  // Every form has its close box, also those with a Close button of their own.
  PopupWindow* w = WinNewPopup(200, 150, GetString(MakeStringId("MC22")), nullptr, nullptr, 1);
  if (!w) return;
  NoteAttackWindow(w, unit->GetId(), target);
  WinSetAdviceTopic(w, 545);
  // Each row stands below the text above it, which may take several lines in a language.
  Label* question = WinAddLabelId(w, MakeStringId("MC23"), kLabelStyle, kTextColour, kTextInset, 30, kInsetWidth);
  int bottom = 0;
  // A unit that cannot attack now whatever the kind is offered no kind: the window says why.
  const Refusal now = military || settlerOnSettler ? RefusalOf(unit->GetId(), target, kAttackAssault) : Refusal{};
  if (now.everyKind) {
    const int y = RowBelowLabel(question, 30, 25);
    Label* why = WinAddLabel(w, now.text.c_str(), kLabelStyle, kTextColour, kTextInset, y, kInsetWidth);
    const int row = RowBelowLabel(why, y, 25);
    AddCancelButton(w, row);
    bottom = row + 15 + 20;
  } else if (military) {
    bool armed = false;
    for (int32_t i = 0; i < GetThingCount() && !armed; ++i) {
      Thing* m = ThingListAt(i).thing;
      armed = m && m->kind == kKindUnit && m->IsMilitaryUnit() && m->GetOutermostId() == unit->GetId();
    }
    const bool targetNative = t && t->owner == kNativesOwner;
    const bool place = t && (t->kind == kKindBuilding || t->kind == kKindColony);
    int y = RowBelowLabel(question, 30, 25);
    Label* kinds = WinAddLabelId(w, MakeStringId("MC24"), kLabelStyle, kTextColour, kTextInset, y, kInsetWidth);
    y = RowBelowLabel(kinds, y, 20);
    Label* by = WinAddLabelId(w, MakeStringId("MC25"), kLabelStyle, kTextColour, kTextInset, y, kInsetWidth);
    y = RowBelowLabel(by, y, 20);
    const bool storm = place && !targetNative;
    Button* assault = AttackButton(w, storm ? "MSC1" : "MC26", 10, y, 70, kAttackAssault,
                                   storm ? kStormAdvice : kAssaultAdvice);
    if (!RefuseByCheck(assault, kAttackAssault) && assault) {
      if (armed) WinSetTextId(assault, MakeStringId("MC27"));
      else Disable(assault, "MC28");
    }
    const bool befriend = targetNative && FindPlayerFeature(Seat(), kFeatureNativeFederation) >= 0;
    Button* capture = AttackButton(w, befriend ? "MSC2" : "MC29", 120, y, 70, kAttackCapture,
                                   befriend ? kBefriendAdvice : kCaptureAdvice);
    if (!RefuseByCheck(capture, kAttackCapture) && capture && !targetNative)
      WinSetTextId(capture, MakeStringId("MC31"));
    y += 20;
    Label* leave = WinAddLabelId(w, MakeStringId("MC32"), kLabelStyle, kTextColour, kTextInset, y, kInsetWidth);
    y = RowBelowLabel(leave, y, 25);
    AddCancelButton(w, y);
    bottom = y + 15 + 20;
  } else if (settlerOnSettler) {
    const int top = RowBelowLabel(question, 30, 20);
    Label* drive = WinAddLabelId(w, MakeStringId("MSC3"), kLabelStyle, kTextColour, kTextInset, top, kInsetWidth);
    const int y = RowBelowLabel(drive, top, 20);
    Button* a = AttackButton(w, "MSC4", 10, y, 70, kAttackAssault, kDriveOffAdvice);
    Button* b = AttackButton(w, "MC29", 125, y, 70, kAttackCapture, kCaptureAdvice);
    for (Button* x : {a, b}) {
      if (unit->level < 2) Disable(x, "MSC5");
      else RefuseByCheck(x, kAttackAssault);
    }
    AddCancelButton(w, y + 25);
    bottom = y + 25 + 15 + 20;
  } else {
    const int y = RowBelowLabel(question, 30, 25);
    Label* cannot = WinAddLabelId(w, MakeStringId("MC17"), kLabelStyle, kTextColour, kTextInset, y, kInsetWidth);
    bottom = RowBelowLabel(cannot, y, 20) + 15;
  }
  FitHeight(w, bottom);
}

int32_t OnAttackChoice(Button* control, int32_t kind) {
  AttackContext context = GetAttackContext();
  // An attack window acts for its own unit, checked again now: the unit may have attacked from
  // another window since this one opened, and a refused attack posts nothing.
  if (const AttackWindowFor* own = AttackWindowOf(control ? control->GetWindow() : nullptr)) {
    context.attacker = own->attacker;
    context.target = own->target;
    context.unit = dynamic_cast<Unit*>(LookupThing(own->attacker));
    if (RefuseByCheck(control, kind, context.attacker, context.target)) return 0;
  }
  IssueAttack(nullptr, 2, nullptr, Seat(), kind, context.attacker, context.target);
  if (context.unit) context.unit->SetOrder(kind);
  CloseParentWindow(control);
  return 0;
}

// ---- Site information ----

std::string SiteOwnerText(int32_t owner) {
  if (owner == kSiteOwnerNobody) return GetString(MakeStringId("ds01"));
  if (owner == kSiteOwnerContested) return GetString(MakeStringId("ds02"));
  const char* seat = owner >= 0 && owner < GetPlayerCount() ? GetPlayerName(owner) : nullptr;
  return seat ? seat : "None";
}

void ShowSiteInfo(int32_t index) {
  const SiteTable& table = GetSiteTable();
  if (index < 0 || index >= table.count || index >= kMaxSites) return;
  const SiteRecord& site = table.sites[index];
  const int32_t type = site.type;
  if (type > 51) return;
  Window* w = WinNewWindow(20, 30, 250, 260, 0, 1, nullptr);
  if (!w) return;
  WinSetAdviceTopic(w, 546);
  const StringId kind = type < 26 ? MakeStringId("ds1A") + StringId(type)
                                  : MakeStringId("ds2A") + StringId(type - 26);
  Label* l = WinAddLabelId(w, kind, 46, kTextColour, 0, 10, 250);
  int y = 10 + (l ? RectHeight(WinLabelTextRect(l)) : 15) + 2;
  auto add = [&](const char* text) {
    // Inset from both edges, so a long owner's name wraps inside the window's margins.
    Label* n = WinAddLabel(w, text, kLabelStyle, kTextColour, kTextInset, y, 250 - 2 * kTextInset);
    y += (n ? RectHeight(WinLabelTextRect(n)) : 15) + 2;
  };
  char line[200];
  if (type < 27) {
    y += 15;
    xsprintf(line, GetString(MakeStringId("d002")), GetSiteAttr(index, kSiteAttrRadius));
    add(line);
    const int32_t a = GetSiteAttr(index, kSiteAttrFalloff), p = GetSiteAttr(index, kSiteAttrPeak);
    const int32_t d = p - a;
    int32_t r = p;
    while (a > 0 && r - a > 0) r -= a;
    if (d == r) xsprintf(line, GetString(MakeStringId("d003")), d);
    else xsprintf(line, GetString(MakeStringId("d004")), d, r);
    add(line);
  }
  y += 10;
  const std::string owner = SiteOwnerText(GetSiteAttr(index, kSiteAttrOwner));
  xsprintf(line, GetString(MakeStringId("ds03")), owner.c_str());
  add(line);
  FitHeight(w, y + 5);
}
