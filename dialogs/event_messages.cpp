// Table-driven: each id picks its title and body string, and the body's named
// variables are gathered first (stored texts resolved into the player's language, string ids
// looked up) and only then set, since every composition clears them.
#include "dialogs/event_messages.h"

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/ship_design.h"
#include "dialogs/map_events.h"
#include "dialogs/message_window.h"
#include "engine/buttons.h"
#include "engine/compose.h"
#include "engine/controls.h"
#include "engine/strings.h"
#include "model/colony.h"
#include "model/model_text.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "rules/text_refs.h"

namespace {
constexpr int32_t kBodySize = 2000;
constexpr int32_t kSpacerHeight = 10;
constexpr int32_t kUnknownHeight = 20;
constexpr int kColour = 239;
constexpr int kEventTitleStyle = 139;
constexpr int kBodyStyle = 11;
constexpr int kFightBodyStyle = 3;
constexpr int32_t kButtonWidth = 80;
constexpr int32_t kButtonGap = 10;
constexpr int kTitleTop = 5, kBodyTop = 25, kRowGap = 4, kBottomMargin = 8;
constexpr int32_t kButtonHeight = 16;

StringId Id(const char (&s)[5]) { return MakeStringId(s); }
// The id of four characters given by pointer (the tables keep them so).
StringId IdOf(const char* s) {
  return StringId(uint8_t(s[0])) << 24 | StringId(uint8_t(s[1])) << 16 | StringId(uint8_t(s[2])) << 8 |
         StringId(uint8_t(s[3]));
}
const char* Text(StringId id) { return ModelString(id); }

// The variable that names a side by its people ("of the Ostrelians") where the report stores the
// side's adjective.
constexpr char kPeopleVariable[] = "DefPeople";
// Message 5001 and 5002 bodies by their case: body id, the names of the two text variables,
// and whether the first name stands as the sentence's object (a German article's case).
struct CaseRow {
  int32_t value;
  const char* body;
  const char* first;
  const char* second;
  bool object;
};
constexpr CaseRow kWonCases[] = {
    {4, "at31", "ColonyName", "DefendingPlayer", true},
    {5, "at35", "defenderLeaderName", "DefendingPlayer", true},
    {8, "at47", "ColonyName", "DefendingPlayer", true},
    {9, "at50", "defenderLeaderName", "DefendingPlayer", true},
    {12, "at61", "ColonyName", "DefendingPlayer", false},
    {13, "at65", "defenderLeaderName", "DefendingPlayer", false},
    {16, "at77", "ColonyName", "DefendingPlayer", true},
    {17, "at80", "defenderLeaderName", "DefendingPlayer", true},
    {18, "at83", "ColonyName", "AttackingPlayer", false},
    {19, "at87", "defenderLeaderName", "AttackingPlayer", false},
    {22, "at99", "ColonyName", "AttackingPlayer", false},
    {23, "atA3", "defenderLeaderName", "AttackingPlayer", false},
    {31, "ATF2", "defenderLeaderName", nullptr, false},
    {32, "ATF1", "attackerLeaderName", "defenderLeaderName", false},
    {33, "at81", "DefUnitType", kPeopleVariable, true},
};
constexpr CaseRow kLostCases[] = {
    {1, "at19", "ColonyName", "DefendingPlayer", true},
    {2, "at23", "ColonyName", "AttackingPlayer", false},
    {3, "at27", "defenderLeaderName", "AttackingPlayer", false},
    {6, "at39", "ColonyName", "AttackingPlayer", false},
    {7, "at43", "defenderLeaderName", "AttackingPlayer", false},
    {10, "at53", "ColonyName", "AttackingPlayer", false},
    {11, "at57", "defenderLeaderName", "AttackingPlayer", false},
    {14, "at69", "ColonyName", "AttackingPlayer", false},
    {15, "at73", "defenderLeaderName", "AttackingPlayer", false},
    {20, "at91", "ColonyName", "DefendingPlayer", true},
    {21, "at95", "defenderLeaderName", "DefendingPlayer", true},
    {24, "atA7", "ColonyName", "DefendingPlayer", true},
    {25, "atB0", "defenderLeaderName", "DefendingPlayer", true},
};
// Variables of the fight body 'ATGo': name, family base and integer index. The nation
// adjectives come in the forms their nouns take: 'ScnA' + nation beside a fleet, 'ScnJ' +
// nation beside a side or a leader (the languages' genders and endings differ).
struct FightVar {
  const char* name;
  const char* family;
  int32_t index;
};
constexpr FightVar kFightVars[] = {
    {"aggressorCountry", "ScnA", 0}, {"aggressorShipType", "ATG4", 1},
    {"victimCountry", "ScnA", 2},    {"victimShipType", "ATG4", 3},
    {"skillDesc", "ATG1", 4},        {"attackerCountry", "ScnJ", 5},
    {"attackerPlan", "ATGa", 6},     {"defenderCountry", "ScnJ", 7},
    {"defenderPlan", "ATGa", 8},     {"attackerAction", "ATGd", 9},
    {"winnerCountry", "ScnJ", 10},   {"loserOutcome", "ATGg", 11},
    {"loserCountry", "ScnJ", 12},    {"winnerOutcome", "ATGk", 13},
};

// What one message shows: the box and the body string with its variables.
struct Entry {
  StringId title = 0;
  StringId body = 0;
  bool wideTitle = false;
  bool fightBody = false;
  bool goToButton = false;
  bool fallback = false;  // 'ATFc' with the selecting integer and the id
  int32_t selector = 0;
  std::vector<std::pair<const char*, std::string>> texts;
  std::vector<std::pair<const char*, int32_t>> ints;
};

class Params {
 public:
  Params(const int32_t* ints, int32_t nInts, const char* const* texts, int32_t nTexts)
      : ints_(ints), nInts_(ints ? nInts : 0), texts_(texts), nTexts_(texts ? nTexts : 0) {}
  int32_t I(int32_t k) const { return k < nInts_ ? ints_[k] : 0; }
  int32_t Count() const { return nInts_; }
  // The stored text in the player's language; empty when missing.
  std::string T(int32_t k) const { return ResolveText(Stored(k)); }
  // The text as stored, its references unresolved.
  std::string Stored(int32_t k) const { return k < nTexts_ && texts_[k] ? std::string(texts_[k]) : std::string(); }

 private:
  const int32_t* ints_;
  int32_t nInts_;
  const char* const* texts_;
  int32_t nTexts_;
};

std::string Family(const char* base, int32_t n) { return Text(IdOf(base) + StringId(n)); }

// A unit without a name of its own (not a leader or ship) is named in a report by its class with
// an article ("the explorer"), in the form its place takes: 'AtU0' + class as a subject, 'AtV0'
// + class as an object.
constexpr int32_t kFirstPhraseClass = 1, kLastPhraseClass = 5;
std::string ClassName(int32_t cls, bool object) {
  if (cls < kFirstPhraseClass || cls > kLastPhraseClass) return Family("Aula", cls);
  return Family(object ? "AtV0" : "AtU0", cls);
}
std::string UnitName(const Params& p, int32_t textIndex, int32_t cls, bool object) {
  return IsCarrierClass(cls) ? p.T(textIndex) : ClassName(cls, object);
}

// The class a side's stored name gives for a unit named by its class ('ATD1' around 'Aula' +
// class); -1 for a name of its own.
int32_t NamedClass(const std::string& stored) {
  uint32_t id = 0;
  std::vector<std::string> args, inner;
  if (!ReadTextRef(stored, &id, &args) || id != Id("ATD1") || args.size() != 1) return -1;
  if (!ReadTextRef(args[0], &id, &inner) || id < Id("Aula") || id >= Id("Aula") + kUnitClassCount) return -1;
  return int32_t(id - Id("Aula"));
}

// A side's stored adjective ('Scna' + nation, or the Crown) as its people after a noun ("of the
// Ostrelians": 'DMP0' + nation, 'DMP8' the Crown); any other text as it reads.
std::string PeopleOfAdjective(const std::string& stored) {
  constexpr int32_t kCrownPeople = 8;
  uint32_t id = 0;
  std::vector<std::string> args;
  if (!ReadTextRef(stored, &id, &args)) return ResolveText(stored);
  if (id >= Id("Scna") && id <= Id("Scna") + kCrownPeople) return Family("DMP0", int32_t(id - Id("Scna")));
  return id == Id("PVP0") ? Family("DMP0", kCrownPeople) : ResolveText(stored);
}

// A name that opens the body takes a capital ("The explorer has held").
std::string AsPlaced(std::string name, StringId body, const char* variable) {
  const std::string opening = std::string("%[") + variable + "]";
  if (std::string(Text(body)).rfind(opening, 0) == 0 && !name.empty() && name[0] >= 'a' && name[0] <= 'z')
    name[0] = char(name[0] - 'a' + 'A');
  return name;
}

bool CaseBody(Entry* e, const CaseRow* rows, size_t count, const Params& p) {
  for (size_t i = 0; i < count; ++i) {
    const CaseRow& row = rows[i];
    if (row.value != e->selector) continue;
    e->body = IdOf(row.body);
    const int32_t cls = NamedClass(p.Stored(0));
    e->texts.push_back({row.first, AsPlaced(cls >= 0 ? ClassName(cls, row.object) : p.T(0), e->body, row.first)});
    if (!row.second) return true;
    const bool people = std::string(row.second) == kPeopleVariable;
    e->texts.push_back({row.second, people ? PeopleOfAdjective(p.Stored(1)) : p.T(1)});
    return true;
  }
  return false;
}

// Fills the entry of an id; false for an id that shows only an empty entry, and for an
// attitude message whose village is gone (nothing but the spacer).
bool Describe(int32_t id, const Params& p, Entry* e, bool* spacerOnly) {
  auto both = [&](const char (&t)[5], const char (&b)[5]) {
    e->title = Id(t);
    e->body = Id(b);
  };
  if (id == 5001 || id == 5002) {
    e->title = id == 5001 ? Id("AT02") : Id("AT03");
    e->selector = p.I(0);
    const bool found = id == 5001 ? CaseBody(e, kWonCases, std::size(kWonCases), p)
                                  : CaseBody(e, kLostCases, std::size(kLostCases), p);
    e->fallback = !found;
    return true;
  }
  if (id >= 5013 && id <= 5016) {
    both("AT10", id == 5013 || id == 5015 ? "at14" : "at15");
    e->texts = {{"AttackingPlayer", p.T(0)}, {"DefendingPlayer", p.T(1)}};
    return true;
  }
  if (id == 5018 || id == 5019) {
    // A single point reads in the singular.
    const bool one = p.I(0) == 1;
    if (id == 5018)
      both("ATFi", one ? "ATFs" : "ATFj");
    else
      both("ATFk", one ? "ATFt" : "ATFl");
    e->wideTitle = true;
    e->texts = {{"LeaderName", p.T(0)}};
    e->ints = {{"Points", p.I(0)}, {"Rep", p.I(1)}};
    return true;
  }
  if (id == 5020) {
    e->title = Id("ATFd");
    static constexpr const char* kWhere[] = {"LeaderName", "ShipName", "ColonyName"};
    static constexpr StringId kBodies[] = {MakeStringId("ATFe"), MakeStringId("ATFf"), MakeStringId("ATFg")};
    const int32_t where = p.I(1);
    e->body = where >= 1 && where <= 3 ? kBodies[where - 1] : Id("ATFh");
    e->texts = {{"UnitType", Family("Aula", p.I(0))}};
    if (where >= 1 && where <= 3) e->texts.push_back({kWhere[where - 1], p.T(0)});
    e->ints = {{"Level", p.I(2)}};
    return true;
  }
  if (id == 5021) {
    both("AT17", "atC8");
    e->texts = {{"AttackingPlayer", p.T(1)}, {"DefendingPlayer", p.T(3)},
                {"AttackingUnit", UnitName(p, 0, p.I(0), false)}, {"DefendingUnit", UnitName(p, 2, p.I(1), true)}};
    return true;
  }
  if (id == 5022 || id == 5042) {
    both("ATFp", id == 5022 ? "ATFq" : "ATFr");
    return true;
  }
  if (id >= 5023 && id <= 5028) {
    Thing* t = FindThing(p.I(2));
    if (!t || t->kind != kKindColony) {
      *spacerOnly = true;
      return false;
    }
    both("ATF6", "ATF7");
    e->texts = {{"TribeName", static_cast<Colony*>(t)->GetName()},
                {"OldRelation", GetTribeRelationText(p.I(0))},
                {"NewRelation", GetTribeRelationText(p.I(1))}};
    return true;
  }
  if (id >= 5029 && id <= 5040) {
    e->title = Id("NRHA") + StringId(id - 5029);
    e->body = Id("ATGo");
    e->fightBody = true;
    for (const FightVar& v : kFightVars)
      e->texts.push_back({v.name, Family(v.family, p.I(v.index))});
    e->texts.push_back({"aggressorShipName", p.T(0)});
    e->texts.push_back({"victimShipName", p.T(1)});
    return true;
  }
  if (id == 5041) {
    e->title = Id("ATFm");
    e->wideTitle = true;
    static constexpr const char* kLoot[] = {"Gold", "Metals", "Goods", "Wood", "Crops", "Buildings"};
    for (int32_t k = 0; k < 6; ++k) e->ints.push_back({kLoot[k], p.I(k + 1)});
    e->selector = p.I(0);
    if (e->selector == 26) {
      e->body = Id("ATFn");
      e->texts = {{"LeaderName", AsPlaced(UnitName(p, 0, p.I(7), false), e->body, "LeaderName")}};
    } else if (e->selector == 27) {
      e->body = Id("ATFo");
      e->texts = {{"LeaderName", p.T(0)}};
    } else {
      e->fallback = true;
    }
    return true;
  }
  if (id == 5044) {
    // The units a battle cost: (class, count) pairs, listed by their class names.
    e->title = Id("ATLb");
    e->body = Id("ATLa");
    std::string list;
    for (int32_t k = 0; k + 1 < p.Count(); k += 2) {
      const int32_t cls = p.I(k), count = p.I(k + 1);
      if (cls < 0 || cls >= kUnitClassCount || count < 1) continue;
      list += (list.empty() ? "" : ", ") + Family("Aula", cls) + " (" + std::to_string(count) + ")";
    }
    e->texts = {{"LostUnits", list}};
    return true;
  }
  if (id == 5045) {
    // A scouting order that was not standing ended with the turn: (class, unit id).
    both("Sct0", "Sct2");
    const int32_t cls = p.I(0);
    e->texts = {{"UnitKind", cls >= 0 && cls < kUnitClassCount ? Family("Aula", cls) : ""}};
    e->goToButton = true;
    return true;
  }
  if (id == 5043) {
    both("AT16", "ATFa");
    e->texts = {{"LeaderName", p.T(0)}};
    e->ints = {{"Points", p.I(0)}};
    e->goToButton = true;
    return true;
  }
  return false;
}
}  // namespace

const char* GetTribeRelationText(int32_t category) {
  return Text(MakeStringId("RL01") + StringId(category));
}

int32_t OnGoToButton(Button* /*button*/, int32_t thingId) {
  CenterMapOnObject(FindThing(thingId));
  ShowCombatOdds(thingId);
  return 0;
}

int32_t FormatEventMessage(int32_t id, MessageView* view, int16_t width, const int32_t* ints,
                           int32_t intCount, const char* const* texts, int32_t textCount) {
  const int32_t w = width - 3;
  if (!MsgAddTextItem(view, Text(Id("blnk")), w, kSpacerHeight, 0)) return 1;
  const Params p(ints, intCount, texts, textCount);
  Entry e;
  bool spacerOnly = false;
  if (!Describe(id, p, &e, &spacerOnly)) {
    if (spacerOnly) return 0;
    return MsgAddTextItem(view, nullptr, w, kUnknownHeight, 0) ? 0 : 1;
  }
  BoxControl* box = MsgAddTextItem(view, nullptr, w, kUnknownHeight, 0);
  if (!box) return 1;

  // Every text is resolved before any variable is set: resolving composes, and composing
  // clears the variables.
  std::deque<std::string> held;
  char body[kBodySize];
  if (e.fallback) {
    xsprintf(body, Text(Id("ATFc")), e.selector, id);
  } else {
    for (auto& [name, value] : e.texts) SetNamedPointer(name, held.emplace_back(value).c_str());
    for (auto& [name, value] : e.ints) SetNamedInt(name, value);
    xsprintf(body, Text(e.body));
  }
  Label* title = e.wideTitle ? WinAddLabel(box, Text(e.title), kEventTitleStyle, kColour, 0, kTitleTop, w)
                             : WinAddLabel(box, Text(e.title), kEventTitleStyle, kColour, 10, kTitleTop, w - 20);
  // The body starts below the title, however many lines the title takes.
  const int bodyTop = std::max(kBodyTop, title ? kTitleTop + RectHeight(WinLabelTextRect(title)) + kRowGap : kBodyTop);
  Label* label = e.fightBody ? WinAddLabel(box, body, kFightBodyStyle, kColour, 15, bodyTop, w - 30)
                             : WinAddLabel(box, body, kBodyStyle, kColour, 10, bodyTop, w - 20);
  int bottom = label ? bodyTop + RectHeight(WinLabelTextRect(label)) : bodyTop;
  if (e.goToButton && label) {
    Button* button = WinAddButton(box, Text(Id("TOMI")), kBodyStyle, kColour, 10, bottom + kButtonGap,
                                  kButtonWidth, kButtonHeight, OnGoToButton, p.I(1));
    if (button && !FindThing(p.I(1))) button->SetEnabled(0);
    bottom += kButtonGap + kButtonHeight;
  }
  // The box holds its texts and button with a margin below them, and no empty strip.
  const int grow = bottom + kBottomMargin - RectHeight(box->rect);
  box->SetRect(Rect{box->rect.x1, box->rect.y1, box->rect.x2, int16_t(box->rect.y2 + grow)});
  view->SetRect(Rect{view->rect.x1, view->rect.y1, view->rect.x2, int16_t(view->rect.y2 + grow)});
  return 0;
}
