#include "dialogs/map_events.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <tuple>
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

// A leader's duel with another leader: both its kinds are checked as kind 2, since the checks of
// kind 1 are those of taking a colony.
bool IsLeaderDuel(Thing* unit, Thing* target) {
  return unit && target && unit->kind == kKindUnit && unit->GetType() == kClassLeader &&
         target->kind == kKindUnit && target->GetType() == kClassLeader;
}
int32_t CheckedKind(Thing* unit, Thing* target, int32_t kind) {
  return IsLeaderDuel(unit, target) ? kAttackAssault : kind;
}

// The thing that makes a unit's attack: the attack command names the outermost thing, so a unit
// aboard a ship or with a leader attacks as its carrier, with every soldier the carrier holds.
Thing* AttackingThing(Thing* unit) { return unit ? LookupThing(unit->GetOutermostId()) : nullptr; }

std::string NameOf(Thing* thing) {
  const char* name = thing ? thing->GetName() : nullptr;
  if (name && *name) return name;
  return thing ? thing->GetTypeName() : "";
}

// The text of the id with the name put in.
std::string Composed(const char* id, const std::string& name) {
  char line[256];
  xsprintf(line, GetString(TextId(id)), name.c_str());
  return line;
}

// Why the attacker cannot make this attack on the target now, whether that holds for every
// kind (an attack is under way, the unit is held by a battle, or it cannot reach the target),
// and whether it is an attack under way (the one the attacker or its carrier chose before);
// an empty text when it may attack.
struct Refusal {
  std::string text;
  bool everyKind = false;
  bool underWay = false;
};
Refusal RefusalOf(ThingId attacker, ThingId target, int32_t kind) {
  Thing* unit = LookupThing(attacker);
  Thing* outermost = AttackingThing(unit);
  if (CarriesAttack(outermost)) {
    if (outermost == unit) return {GetString(MakeStringId("MC30")), true, true};
    return {Composed("MCu2", NameOf(outermost)), true, true};
  }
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

namespace {

constexpr int32_t kCancelTopic = 170;
constexpr int32_t kUnderWayCancelTopic = 586;
// The advice of each kind of attack as its button reads.
constexpr int32_t kAssaultAdvice = 165, kCaptureAdvice = 166, kStormAdvice = 587, kDriveOffAdvice = 588,
                  kBefriendAdvice = 589;
constexpr int kWindowGap = 5;  // blank pixels between two attack windows
constexpr int kPlaceStep = 5;  // the steps in which a clear place is looked for
// The strip at a window's top that holds its title and the line naming its unit, and how much
// more covering it counts than covering the rest of the window.
constexpr int kNamedTop = 45, kNamedTopWeight = 4;

void MoveWindowTo(Window* w, int x, int y) {
  WinInvalidateObject(w);
  w->rect = OffsetRect(w->rect, x - w->rect.x1, y - w->rect.y1);
  WinInvalidateObject(w);
}

// The window's Cancel button: it closes the window, and after an attack under way it leaves
// that attack as it is.
void AddCancelButton(Window* w, int y, bool underWay) {
  Button* close = WinAddButtonId(w, MakeStringId("MC33"), 50, y, 100, CloseParentButton, 0);
  if (!close) return;
  WinSetTextId(close, MakeStringId(underWay ? "MCu3" : "MC34"));
  WinSetAdviceTopic(close, underWay ? kUnderWayCancelTopic : kCancelTopic);
}

Label* AddLine(Window* w, const std::string& text, int y) {
  return WinAddLabel(w, text.c_str(), kLabelStyle, kTextColour, kTextInset, y, kInsetWidth);
}

std::string Text(const char* id) { return GetString(TextId(id)); }

// One attack button of the window: its face, place, kind and advice, whether it is offered, and
// its status text: what it does, or why it is not offered.
struct Choice {
  std::string face;
  int x;
  int32_t kind, topic;
  bool offered;
  std::string status;
};

Choice Checked(const char* face, int x, int32_t kind, int32_t topic, ThingId unit, ThingId target,
               int32_t checkedKind) {
  const Refusal refusal = RefusalOf(unit, target, checkedKind);
  return {Text(face), x, kind, topic, refusal.text.empty(), refusal.text};
}

// Units dropped together open a window each: a new one stands where it covers none of the other
// attack windows, looked for from its own place rightwards and then row by row down the screen.
// When the screen has no such place left, it stands where it covers the least of them, and least
// of all the strip at their top that holds the title and the line naming the unit.
void StandClearOfOtherAttackWindows(Window* w) {
  std::vector<Rect> others;
  for (const AttackWindowFor& a : gAttackWindows)
    if (a.window != w && IsOpen(a.window)) others.push_back(a.window->rect);
  if (others.empty()) return;
  const int width = RectWidth(w->rect), height = RectHeight(w->rect);
  auto covered = [&](int x, int y, int margin) {
    const Rect r{int16_t(x - margin), int16_t(y - margin), int16_t(x + width + margin), int16_t(y + height + margin)};
    int64_t cost = 0;
    for (const Rect& o : others) {
      const Rect top{o.x1, o.y1, o.x2, int16_t(std::min<int>(o.y2, o.y1 + kNamedTop))};
      for (const auto& [part, weight] : {std::pair{o, 1}, std::pair{top, kNamedTopWeight}})
        if (RectsOverlap(r, part)) {
          const Rect both = RectIntersect(r, part);
          cost += int64_t(weight) * RectWidth(both) * RectHeight(both);
        }
    }
    return cost;
  };
  const int startX = w->rect.x1, startY = w->rect.y1;
  int bestX = startX, bestY = startY;
  int64_t best = -1;
  auto consider = [&](int x, int y, int margin) {
    const int64_t cost = covered(x, y, margin);
    if (best < 0 || cost < best) best = cost, bestX = x, bestY = y;
    return cost == 0;
  };
  // A clear place, with a gap to every other window: from the popup's own place, row by row.
  for (int y = startY; y + height <= kScreenHeight; y += kPlaceStep) {
    if (consider(startX, y, kWindowGap)) return MoveWindowTo(w, startX, y);
    for (int x = 0; x + width <= kScreenWidth; x += kPlaceStep)
      if (consider(x, y, kWindowGap)) return MoveWindowTo(w, x, y);
  }
  // None: the place that covers the least, anywhere on the screen.
  best = -1;
  for (int y = 0; y + height <= kScreenHeight; y += kPlaceStep)
    for (int x = 0; x + width <= kScreenWidth; x += kPlaceStep) consider(x, y, 0);
  MoveWindowTo(w, bestX, bestY);
}

// What an attack window offers its unit: the choices with the lines above and below their row,
// or, when it offers none, why (a refusal after an attack under way says so).
struct AttackOffer {
  std::vector<Choice> choices;
  std::vector<std::string> above, below;
  int firstStep = 20;  // from the question to the first line above the choices
  std::vector<std::string> reasons;
  bool underWay = false;
};

AttackOffer OfferFor(Unit* unit, ThingId target) {
  AttackOffer offer;
  const ThingId self = unit->GetId();
  Thing* t = LookupThing(target);
  const bool military = unit->IsMilitaryUnit() || unit->unitClass == kClassShip;
  const bool leaderOnLeader = IsLeaderDuel(unit, t);
  if (military || leaderOnLeader) {
    // A unit that cannot attack now whatever the kind is offered no kind.
    const Refusal now = RefusalOf(self, target, kAttackAssault);
    if (now.everyKind) {
      offer.reasons = {now.text};
      offer.underWay = now.underWay;
      return offer;
    }
  }
  if (military) {
    // Armed when a soldier fights in the attack: one inside the thing that makes it.
    Thing* attacking = AttackingThing(unit);
    bool armed = false;
    for (int32_t i = 0; i < GetThingCount() && !armed && attacking; ++i) {
      Thing* m = ThingListAt(i).thing;
      armed = m && m->kind == kKindUnit && m->IsMilitaryUnit() && m->GetOutermostId() == attacking->GetId();
    }
    const bool targetNative = t && t->owner == kNativesOwner;
    const bool place = t && (t->kind == kKindBuilding || t->kind == kKindColony);
    const bool storm = place && !targetNative;
    Choice assault = Checked(storm ? "MSC1" : "MC26", 10, kAttackAssault, storm ? kStormAdvice : kAssaultAdvice,
                             self, target, kAttackAssault);
    if (assault.offered && !armed) assault.offered = false, assault.status = Text("MC28");
    else if (assault.offered) assault.status = Text("MC27");
    const bool befriend = targetNative && FindPlayerFeature(Seat(), kFeatureNativeFederation) >= 0;
    Choice capture = Checked(befriend ? "MSC2" : "MC29", 120, kAttackCapture,
                             befriend ? kBefriendAdvice : kCaptureAdvice, self, target, kAttackCapture);
    if (capture.offered && !targetNative) capture.status = Text("MC31");
    offer.choices = {assault, capture};
    offer.above = {Text("MC24"), Text("MC25")};
    offer.below = {Text("MC32")};
    offer.firstStep = 25;
  } else if (leaderOnLeader) {
    for (const auto& [face, x, kind, topic] : {std::tuple{"MSC4", 10, kAttackAssault, kDriveOffAdvice},
                                               std::tuple{"MC29", 125, kAttackCapture, kCaptureAdvice}})
      offer.choices.push_back(unit->level < 2 ? Choice{Text(face), x, kind, topic, false, Text("MSC5")}
                                              : Checked(face, x, kind, topic, self, target, kAttackAssault));
    offer.above = {Text("MSC3")};
  }
  // A window that offers no attack says why.
  if (offer.choices.empty()) offer.reasons = {Text("MC17")};
  else if (std::none_of(offer.choices.begin(), offer.choices.end(), [](const Choice& c) { return c.offered; }))
    for (const Choice& c : offer.choices)
      if (std::find(offer.reasons.begin(), offer.reasons.end(), c.status) == offer.reasons.end())
        offer.reasons.push_back(c.status);
  return offer;
}

// The rows below the line at y naming the unit: the reasons and Cancel of a window that offers
// no attack (it does not ask), else the question, the choices and their lines, and Cancel. Each
// row stands below the text above it, which may take several lines in a language. Returns the
// window's height.
int AddOfferRows(Window* w, Label* last, int y, const AttackOffer& offer) {
  if (!offer.reasons.empty()) {
    int step = 25;
    for (const std::string& reason : offer.reasons) {
      y = RowBelowLabel(last, y, step);
      last = AddLine(w, reason, y);
      step = 20;
    }
    y = RowBelowLabel(last, y, 25);
    AddCancelButton(w, y, offer.underWay);
    return y + 15 + 20;
  }
  y = RowBelowLabel(last, y, 20);
  last = WinAddLabelId(w, MakeStringId("MC23"), kLabelStyle, kTextColour, kTextInset, y, kInsetWidth);
  int step = offer.firstStep;
  for (const std::string& line : offer.above) {
    y = RowBelowLabel(last, y, step);
    last = AddLine(w, line, y);
    step = 20;
  }
  y = RowBelowLabel(last, y, 20);
  for (const Choice& c : offer.choices) {
    Button* b = WinAddTextButton(w, c.face.c_str(), c.x, y, 70, OnAttackChoice, c.kind);
    if (!b) continue;
    WinSetAdviceTopic(b, c.topic);
    if (!c.offered) b->SetEnabled(0);
    if (!c.status.empty()) WinSetText(b, c.status.c_str());
  }
  if (offer.below.empty()) {
    y += 25;
  } else {
    y += 20;
    for (const std::string& line : offer.below) {
      last = AddLine(w, line, y);
      y = RowBelowLabel(last, y, 25);
    }
  }
  AddCancelButton(w, y, false);
  return y + 15 + 20;
}

}  // namespace

void OpenAttackWindow(Thing* unitThing, ThingId target, int32_t worldX, int32_t worldY) {
  auto* unit = dynamic_cast<Unit*>(unitThing);
  if (!unit) return;
  GetAttackContext() = AttackContext{unit, unit->GetId(), target, worldX, worldY};
  const AttackOffer offer = OfferFor(unit, target);
  // Every form has its close box, also those with a Close button of their own.
  PopupWindow* w = WinNewPopup(200, 150, GetString(MakeStringId("MC22")), nullptr, nullptr, 1);
  if (!w) return;
  NoteAttackWindow(w, unit->GetId(), target);
  WinSetAdviceTopic(w, 545);
  // Each window names its unit: units dropped together open one each.
  Label* name = AddLine(w, Composed("MCu1", NameOf(unit)), 30);
  FitHeight(w, AddOfferRows(w, name, 30, offer));
  StandClearOfOtherAttackWindows(w);
}

int32_t OnAttackChoice(Button* control, int32_t kind) {
  AttackContext context = GetAttackContext();
  // An attack window acts for its own unit, checked again now: the unit may have attacked from
  // another window since this one opened, and a refused attack posts nothing.
  if (const AttackWindowFor* own = AttackWindowOf(control ? control->GetWindow() : nullptr)) {
    context.attacker = own->attacker;
    context.target = own->target;
    context.unit = dynamic_cast<Unit*>(LookupThing(own->attacker));
    if (RefuseByCheck(control, CheckedKind(context.unit, LookupThing(context.target), kind), context.attacker,
                      context.target))
      return 0;
  }
  IssueAttack(nullptr, 2, nullptr, Seat(), kind, context.attacker, context.target);
  // The order goes to the unit the command names, the carrier of a unit aboard: its order is
  // what the next attack's check reads, and the battle's end clears it.
  if (context.unit)
    if (auto* attacking = dynamic_cast<Unit*>(AttackingThing(context.unit))) attacking->SetOrder(kind);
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
