/*
 * Shows the discovery popup to a human seat and turns the player's answer into a NamePlace
 * command; a computer seat is handed to the rules instead. The window lists the find, the site's
 * kind and value, then a name field for kinds below 5, followed by a Name button and, while the
 * discovering unit exists, a button that centres the map on it. The notification keeps the Name
 * button enabled only while the field holds text, and it stops the ambience loop once closing is
 * asked. The button callback sends the typed name or, when there is no field, a reference to the
 * site's kind.
 */
#include "dialogs/site_discovery.h"

#include <algorithm>
#include <string>

#include "dialogs/host.h"
#include "dialogs/map_events.h"
#include "engine/buttons.h"
#include "engine/compose.h"
#include "engine/controls.h"
#include "engine/window_variants.h"
#include "model/host.h"
#include "model/random_names.h"
#include "model/thing_store.h"
#include "rules/host.h"
#include "rules/map_sites.h"
#include "rules/place_names.h"
#include "rules/text_refs.h"
#include "rules/unit_movement.h"

namespace {
constexpr int kTextColour = 239;
constexpr int kLabelStyle = 139;
constexpr int kWidth = 150;
// The window and its Name button ask for a name (a field) or name the place after its kind.
constexpr int32_t kAskAdvice = 554, kKindAdvice = 314;
constexpr int32_t kNameTypedAdvice = 160, kNameKindAdvice = 317;

// Kinds below 26 count up from the id "DSTA"; later kinds count from "DSTa", starting again at
// zero, so kind 27 gives "DSTa" plus 1.
StringId KindId(int32_t type) {
  return type < 26 ? MakeStringId("DSTA") + StringId(type) : MakeStringId("DSTa") + StringId(type - 26);
}

// An empty field sends nothing and leaves the window open; the window closes only after a name has
// been sent.
int32_t OnNameSiteButton(Button* control, int32_t site) {
  Window* w = control ? control->GetWindow() : nullptr;
  if (!w) return 0;
  const int32_t seat = Host().GetCurrentPlayer();
  auto* field = dynamic_cast<EditField*>(WinFindControl(w, kSiteNameFieldId));
  if (field) {
    if (field->buffer.empty()) return 0;
    IssueNamePlace(seat, 0, site, field->buffer.c_str());
  } else {
    const int32_t type = GetSiteTable().sites[site].type;
    // A reference, so every machine shows the kind in its own language.
    const std::string name = type < 5 ? TextRef("MC01") : TextRefOf(KindId(type));
    IssueNamePlace(seat, 0, site, name.c_str());
  }
  w->Close();
  return 0;
}


// A free name of the seat's nation for the first kinds of sites; empty for the others.
std::string SuggestedName(int32_t type, int32_t seat) {
  // Zeroed so that kinds without a name generator give an empty name.
  char name[64] = {};
  switch (type) {
    case kSiteHighArea: RandomHighAreaName(name, seat); break;
    case kSitePeak: RandomPeakName(name, seat); break;
    case kSiteRegion: RandomWaterName(name, seat); break;
    case kSiteRiver: RandomRiverName(name, seat); break;
    default: break;
  }
  std::string s = name;
  // Cut to the field's limit so that the prefilled text fits the edit field.
  if (int32_t(s.size()) > kSiteNameMax) s.resize(size_t(kSiteNameMax));
  return s;
}
}  // namespace

// The cell is not used.
void ShowSiteDiscovery(int32_t siteIndex, int32_t /*x*/, int32_t /*y*/) { ShowSiteDiscovery(siteIndex); }

int SiteDiscoveryNotify(Window* w, int code) {
  // The ambience loop that the window started stops once closing is asked.
  if (code == kCloseAsked) DialogsHooks().PlayNamedLoop(kSiteAmbience, 0);
  if (code == kCloseSkipped && w) {
    auto* field = dynamic_cast<EditField*>(WinFindControl(w, kSiteNameFieldId));
    WindowObject* button = WinFindControl(w, kSiteNameButtonId);
    // Without a field the button stays enabled; only a real change of state is applied and marked
    // for redraw.
    const bool on = !field || !field->buffer.empty();
    if (button && button->IsEnabled() != on) {
      button->SetEnabled(on ? 1 : 0);
      button->dirty = 1;
    }
  }
  return 0;
}

void ShowSiteDiscovery(int32_t siteIndex) {
  const SiteTable& table = GetSiteTable();
  // Indices outside the table or at or beyond kMaxSites open nothing, and neither do kinds above
  // 30.
  if (siteIndex < 0 || siteIndex >= table.count || siteIndex >= kMaxSites) return;
  const SiteRecord& site = table.sites[siteIndex];
  const int32_t type = site.type;
  if (type > 30) return;
  const int32_t seat = Host().GetCurrentPlayer();
  if (seat < 0) return;  // no seat plays here: nobody to ask
  if (Host().IsComputerPlayer(seat)) {
    RulesHooks().NameSiteForAi(seat, siteIndex);
    return;
  }
  PopupWindow* w = WinNewPopup(kWidth, 150, GetString(MakeStringId("MC02")), nullptr,
                               SiteDiscoveryNotify, 0);
  if (!w) return;
  const bool asks = type < 5;  // the first kinds take a name of the player's own
  WinSetAdviceTopic(w, asks ? kAskAdvice : kKindAdvice);
  DialogsHooks().PlayNamedLoop(kSiteAmbience, 1);
  // Each row stands below the text above it, which may take several lines in a language.
  Label* found = WinAddLabelId(w, MakeStringId("MC03"), kLabelStyle, kTextColour, 0, 30, kWidth);
  int y = RowBelowLabel(found, 30, 15);
  Label* kind = WinAddLabelId(w, KindId(type), kLabelStyle, kTextColour, 0, y, kWidth);
  y = RowBelowLabel(kind, y, 15);
  char value[120];
  // The stored value is divided by 10, so a stored 257 shows as 25.
  xsprintf(value, GetString(MakeStringId("MC04")), site.value / 10);
  Label* worth = WinAddLabel(w, value, kLabelStyle, kTextColour, 0, y, kWidth);
  y = RowBelowLabel(worth, y, 20);
  EditField* field = nullptr;
  if (asks) {
    Label* ask = WinAddLabelId(w, MakeStringId("MC05"), kLabelStyle, kTextColour, 0, y, kWidth);
    y = RowBelowLabel(ask, y, 15);
    field = WinAddEditField(w, SuggestedName(type, seat).c_str(), 3, kTextColour, kSiteNameMax, 10,
                            y, 130, NoEditCallback(), 0);
    if (field) {
      WinSetId(field, kSiteNameFieldId);
      WinSetAdviceTopic(field, 161);
    }
    y += 25;
  } else {
    // Without a field, the button row starts at least 120 down.
    y = std::max(y, 120);
  }
  Button* name = WinAddButtonId(w, MakeStringId("MC06"), 10, y, 60, OnNameSiteButton, siteIndex);
  if (name) {
    WinSetId(name, kSiteNameButtonId);
    WinSetTextId(name, MakeStringId("MC07"));
    WinSetAdviceTopic(name, asks ? kNameTypedAdvice : kNameKindAdvice);
    w->defaultButton = name;
    // A kind with no generated name starts with an empty field, so the button stays disabled until
    // text is typed.
    if (field && field->buffer.empty()) name->SetEnabled(0);
  }
  // The centre button appears only while the discovering unit can still be found.
  if (LookupThing(DiscoveringUnitId)) {
    Button* centre = WinAddButtonId(w, MakeStringId("MC08"), 80, y, 60, CentreOnThingButton, DiscoveringUnitId);
    if (centre) WinSetAdviceTopic(centre, 159);
  }
  // The height fits the last row plus 30.
  w->rect.y2 = int16_t(w->rect.y1 + y + 30);
  if (field) WinFocusChild(w, field);
}
