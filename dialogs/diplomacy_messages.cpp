// Texts of the diplomacy and espionage messages. Names come from range-checked seats; a colony
// that no longer exists is named by 'SPYx'.
#include "dialogs/diplomacy_messages.h"

#include <string>

#include "dialogs/message_window.h"
#include "engine/compose.h"
#include "flow/game_list.h"
#include "model/colony.h"
#include "model/host.h"
#include "model/model_text.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "rules/battle_results.h"
#include "rules/diplomacy.h"
#include "rules/espionage.h"
#include "rules/text_refs.h"
#include "rules/unit_movement.h"

namespace {
// Size of the stack buffer each message is composed into, in both the formatter and the report.
constexpr int32_t kTextSize = 1000;

const char* Text(StringId id) { return ModelString(id); }
// Takes a four-character literal and looks it up through its string id, so callers can write ids
// inline.
const char* Text(const char (&id)[5]) { return ModelString(MakeStringId(id)); }

// A seat outside 0..kPlayerSeats-1, or one with no name, gives an empty string, so the std::string
// is never built from a null pointer.
std::string PlayerNameOf(int32_t seat) {
  const char* name = seat >= 0 && seat < kPlayerSeats ? GetPlayerName(seat) : nullptr;
  return name ? name : "";
}

std::string SideNameOf(int32_t side) { return ResolveText(GetSideName(side, nullptr)); }

// The seat's people as a complement of a leader ("of the Ostrelians"): one
// form a nation, so that each language can join its preposition to the article.
std::string PeopleOf(int32_t seat) {
  // People forms are numbered up from DMP0 by nation, so nation 3 reads the id DMP0 + 3; a nation
  // outside 0..8 gives an empty text.
  constexpr int32_t kPeopleForms = 9;
  const int32_t nation = PlayerNation(seat);
  return nation >= 0 && nation < kPeopleForms ? Text(MakeStringId("DMP0") + StringId(nation)) : "";
}

// The name of the thing, or 'SPYx' when it no longer exists.
std::string ColonyNameOf(int32_t id) {
  Thing* t = FindThing(id);
  // A missing thing is named by the SPYx text. A thing of any kind keeps its own name.
  return t ? t->GetName() : Text("SPYx");
}

// Yields only colonies: a missing id or a thing of another kind gives null, so callers can use
// Colony methods.
Colony* ColonyOf(int32_t id) {
  Thing* t = FindThing(id);
  return t && t->kind == kKindColony ? static_cast<Colony*>(t) : nullptr;
}

// The espionage report of kind 1..4 on the colony.
std::string Report(int32_t side, int32_t colonyId, int32_t kind) {
  // The two tables run in step by kind - 1: kFound is used while the colony exists, kGone once it
  // is gone.
  static constexpr const char* kFound[4] = {"DM16", "DM18", "DM20", "DM24"};
  static constexpr const char* kGone[4] = {"DM17", "DM19", "DM21", "DM25"};
  char out[kTextSize];
  // A kind outside 1..4 gives the DM90 text, and no named values are set.
  if (kind < 1 || kind > 4) {
    xsprintf(out, Text("DM90"));
    return out;
  }
  const std::string player = SideNameOf(side);
  Colony* colony = ColonyOf(colonyId);
  const std::string name = colony ? colony->GetName() : Text("SPYx");
  // Packs the four characters into a StringId with the first in the top byte, so characters a, b,
  // c, d give a<<24 | b<<16 | c<<8 | d.
  auto id = [](const char* s) {
    return StringId(uint8_t(s[0])) << 24 | StringId(uint8_t(s[1])) << 16 |
           StringId(uint8_t(s[2])) << 8 | StringId(uint8_t(s[3]));
  };
  // These names are set before the colony check so that the found texts and the gone texts can
  // both use them.
  SetNamedPointer("PlayerName", player.c_str());
  SetNamedPointer("ColonyName", name.c_str());
  if (!colony) {
    SetNamedPointer("colony", name.c_str());
    xsprintf(out, Text(id(kGone[kind - 1])));
    return out;
  }
  if (kind == 1 || kind == 2) {
    // Kind 1 reports each commodity's output and kind 2 its stock; a colony with no store reports
    // stock 0 for every commodity.
    auto value = [&](int32_t commodity) {
      return kind == 1 ? colony->GetOutput(commodity) : colony->GetStore() ? colony->GetStock(commodity) : 0;
    };
    SetNamedInt("Gold", value(kGold));
    SetNamedInt("Metal", value(kMetal));
    SetNamedInt("Crops", value(kCrops));
    SetNamedInt("Woods", value(kWood));
    SetNamedInt("Goods", value(kGoods));
  } else if (kind == 3) {
    SetNamedInt("Labor", colony->GetPopulation());
    SetNamedInt("Demand", colony->GetJobs());
    SetNamedInt("Increase", colony->GetJobsGain());
    SetNamedInt("Total", colony->GetTotalPopulation());
    SetNamedInt("Capacity", colony->GetHousing());
  } else {
    // The three counts start at 0 and stay 0 for a kind that has no units in the colony.
    int32_t inf = 0, cav = 0, art = 0;
    CountUnitKindsInto(colony, colony->GetId(), &inf, &cav, &art);
    SetNamedPointer("colony", name.c_str());
    SetNamedInt("inf", inf);
    SetNamedInt("cav", cav);
    SetNamedInt("art", art);
  }
  xsprintf(out, Text(id(kFound[kind - 1])));
  return out;
}

std::string MotherLevelOfViewer() {
  // Gives the playing seat's level text toward its mother country, or the restore level's name
  // when it has no such relation.
  const MotherCountryRelation* m = DipMotherRelation(Host().GetCurrentPlayer());
  return Text(m ? m->RelationLevelText() : DipLevelName(kRestoreLevel));
}
}  // namespace

int32_t FormatDiplomacyMessage(int32_t id, MessageView* view, int16_t width, const int32_t* ints,
                               int32_t intCount, const char* const* texts, int32_t textCount) {
  // A missing array or an index at or past intCount reads as 0. Likewise, a missing first text
  // reads as empty.
  auto I = [&](int32_t k) { return ints && k < intCount ? ints[k] : 0; };
  const std::string t0 = texts && textCount > 0 && texts[0] ? texts[0] : "";
  char out[kTextSize];
  switch (id) {
    case 3001:
    case 3003: {
      const std::string who = PlayerNameOf(I(0));
      // The level is shown both by name and 1-based: level 2 gives its name and the number 3.
      xsprintf(out, Text(id == 3001 ? "DM02" : "DM04"), who.c_str(), Text(DipLevelName(I(1))),
               I(1) + 1);
      break;
    }
    case 3002:
    case 3005: {
      const std::string a = GetNationNameText(I(0));
      const std::string b = GetNationNameText(I(1));
      xsprintf(out, Text(id == 3002 ? "DM03" : "DM09"), a.c_str(), b.c_str());
      break;
    }
    case 3004: {
      const int32_t good = I(1);
      // A commodity index outside 0..4 falls back to 0, so the name is always one of CO00..CO04.
      const char* name = Text(MakeStringId("CO00") + StringId(good >= 0 && good < 5 ? good : 0));
      xsprintf(out, Text("DM08"), I(0), name);
      break;
    }
    case 3006:
      xsprintf(out, Text("DM10"));
      break;
    case 3009:
      xsprintf(out, Text("DM13"));
      break;
    case 3007:
    case 3010: {
      const std::string colony = ColonyNameOf(I(0));
      SetNamedPointer("colony", colony.c_str());
      // Messages 3007 and 3010 set the same named values and differ only in the template they
      // format.
      SetNamedPointer("oppt", Text(GetSpyMissionKindText(I(1))));
      SetNamedPointer("target", Text(GetSpyTargetText(I(2))));
      xsprintf(out, Text(id == 3007 ? "DM11" : "DM14"));
      break;
    }
    case 3008: {
      const std::string side = SideNameOf(I(0));
      const std::string colony = ColonyNameOf(I(2));
      SetNamedPointer("oppt", side.c_str());
      SetNamedPointer("task", Text(GetSpyMissionKindText(I(1))));
      SetNamedPointer("colony", colony.c_str());
      xsprintf(out, Text("DM12"));
      break;
    }
    case 3011: {
      const std::string side = SideNameOf(I(0));
      const std::string colony = ColonyNameOf(I(1));
      SetNamedPointer("colony", colony.c_str());
      SetNamedPointer("target", Text(GetSpyTargetText(I(2))));
      SetNamedPointer("oppt", side.c_str());
      xsprintf(out, Text("DM15"));
      break;
    }
    case 3012: {
      const std::string report = Report(I(0), I(1), I(2));
      xsprintf(out, "%s", report.c_str());
      break;
    }
    case 3013:
      // Only the low byte of the integer is added to the id, so 260 adds 4.
      xsprintf(out, Text("DM32"), Text(MakeStringId("BU0a") + StringId(uint8_t(I(0)))));
      break;
    case 3014: {
      const std::string people = PeopleOf(I(0));
      const std::string player = PlayerNameOf(I(0));
      SetNamedPointer("TheirPeople", people.c_str());
      SetNamedPointer("Oppt", player.c_str());
      SetNamedPointer("Relation", Text(DipLevelName(I(1))));
      SetNamedInt("NumRel", I(1) + 1);
      SetNamedPointer("Colony", t0.c_str());
      // The template depends on whether the playing seat is the third integer.
      xsprintf(out, Text(Host().GetCurrentPlayer() == I(2) ? "DM00" : "DM01"));
      break;
    }
    case 3015:
      xsprintf(out, Text("DM06"), Text(DipLevelNameFor(I(0), I(1))), I(1) + 1);
      break;
    case 3016: {
      const std::string people = PeopleOf(I(0));
      const std::string player = PlayerNameOf(I(0));
      SetNamedPointer("TheirPeople", people.c_str());
      SetNamedPointer("Oppt", player.c_str());
      SetNamedPointer("Relation", Text(DipLevelName(I(1))));
      // A nonzero third integer picks the DP01 direction text, zero picks DP02.
      SetNamedPointer("Direction", Text(I(2) ? "DP01" : "DP02"));
      SetNamedInt("NumRel", I(1) + 1);
      xsprintf(out, Text("DP12"));
      break;
    }
    case 3019:
    case 3020: {
      const std::string level = MotherLevelOfViewer();
      xsprintf(out, Text(id == 3019 ? "DM39" : "XX01"), level.c_str());
      break;
    }
    case 3021:
      xsprintf(out, Text("XX02"));
      break;
    default:
      // An unknown id still yields a line: the DMxx template, given the id as its argument.
      xsprintf(out, Text("DMxx"), id);
      break;
  }
  // Every branch reaches this one text item, and the result is always 0.
  MsgAddTextItem(view, out, width, 0);
  return 0;
}
