// Discovery is local: it marks a site discovered (namer 10) and opens the naming window, or
// lets a computer seat choose. Only the name command changes the shared game, and only in the
// turn update, so every machine names in the same seat order. Labels are built for this
// machine's view each turn and never saved.
#include "rules/place_names.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/byte_order.h"
#include "engine/compose.h"
#include "engine/redraw.h"
#include "model/colony.h"
#include "model/command_queue.h"
#include "model/command_record.h"
#include "model/command_table.h"
#include "model/host.h"
#include "model/int_sqrt.h"
#include "model/map_cells.h"
#include "model/message_lists.h"
#include "model/model_text.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "rules/host.h"
#include "rules/map_generator.h"
#include "rules/map_sites.h"
#include "rules/text_refs.h"

namespace {

// This machine's labels, rebuilt from scratch by BuildMapLabels.
MapLabel gLabels[kMapLabelCount];
// A radius of -1 means no circle is shown.
SiteCircle gCircle{0, 0, -1};

constexpr uint8_t kFeatureExplorer = 4;  // the seat feature that grows with named places
// Offsets in world units: a high area's label sits off its first cell, a colony's off its
// position.
constexpr int32_t kHighAreaShiftX = -280;
constexpr int32_t kHighAreaShiftY = 280;
constexpr int32_t kColonyShiftX = 478;
constexpr int32_t kColonyShiftY = -222;
constexpr uint8_t kColourHigh = 215;
constexpr uint8_t kColourName = 224;
constexpr uint8_t kColourValue = 211;
// A label is crowded when it is under 5 cells from a feature label and their diagonals differ by
// under 4 cells. The feature label then moves 64 units.
constexpr int32_t kCrowdCells = 5;
constexpr int32_t kCrowdDiagonal = 4;
constexpr int32_t kCrowdShift = 64;
constexpr uint8_t kLabelFeature = 2;
constexpr uint8_t kLabelStart = 1;

// Null for any index outside the table's used count, so an index read from a turn file is
// bounds-checked here.
SiteRecord* SiteAt(int32_t index) {
  SiteTable& t = GetSiteTable();
  return index >= 0 && index < t.count ? &t.sites[index] : nullptr;
}
// A placed site has exactly one cell. A feature uses its count, clamped to 0..kSiteCells.
int32_t CellsOf(const SiteRecord& s) {
  return s.type >= kFirstPlacedSite ? 1 : std::clamp(s.count, 0, kSiteCells);
}

void CopyLabelText(char* dst, const char* src) {
  // A null source gives an empty label. Longer text is cut to kLabelTextSize-1 characters and
  // always terminated.
  std::strncpy(dst, src ? src : "", kLabelTextSize - 1);
  dst[kLabelTextSize - 1] = '\0';
}

void FormatValue(char* dst, const char (&id)[5], int32_t value) {
  xsprintf(dst, kLabelTextSize, ModelString(MakeStringId(id)), value);
}

int32_t CellOfWorld(int32_t world) { return world / kWorldUnitsPerCell; }

// The selection flag lies in the byte after the site's last cell.
uint8_t* SelectionByte(SiteRecord& s) {
  // Null when a feature fills every one of kSiteCells cells. For a placed site it is x[1].
  const int32_t n = CellsOf(s);
  return n < kSiteCells ? &s.x[n] : nullptr;
}

// Removes the seat's name command for the site if one is queued. Only the seat's own: where
// several seats' commands share a queue, another seat's claim stands.
void RemoveQueuedName(int32_t seat, int32_t siteIndex) {
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  if (!buffer || !used || *used <= 0) return;
  // Stops at the first match. Because each issue removes the seat's earlier record first, at most
  // one per seat and site is queued.
  for (uint8_t* r = buffer; r; r = NextCommand(r)) {
    if (CommandKindOf(r) == kCmdNamePlace && CommandPlayerOf(r) == seat &&
        GetLeS32(r + kNamePlaceIndexOffset) == siteIndex) {
      RemoveCommand(r);
      return;
    }
  }
}

}  // namespace

MapLabel* GetMapLabels() { return gLabels; }
void ClearMapLabels() { std::memset(gLabels, 0, sizeof gLabels); }

void DiscoverSitesAtCell(int32_t seat, int32_t x, int32_t y) {
  SiteTable& table = GetSiteTable();
  for (int32_t i = 0; i < table.count; ++i) {
    SiteRecord& s = table.sites[i];
    const int32_t n = CellsOf(s);
    bool holds = false, allSeen = true;
    for (int32_t c = 0; c < n; ++c) {
      holds = holds || (s.x[c] == x && s.y[c] == y);
      allSeen = allSeen && IsCellSeen(seat, s.x[c], s.y[c]) > 0;
    }
    // A site is discovered only when this cell is one of its cells, the seat has seen every one of
    // its cells, and it is still undiscovered. Each site found this way is marked, then either
    // named by a computer seat or shown to a person.
    if (!holds || !allSeen || s.namer != kSiteUndiscovered) continue;
    s.namer = kSiteDiscovered;
    if (Host().IsComputerPlayer(seat))
      RulesHooks().NameSiteForAi(seat, i);
    else
      RulesHooks().ShowSiteDiscovery(i, x, y);
  }
}

int32_t IssueNamePlace(int32_t seat, int32_t reserved, int32_t siteIndex, const char* name) {
  uint8_t record[kNamePlaceSize] = {};
  SetCommandHeader(record, kCmdNamePlace, seat);
  PutLe32(record + kNamePlaceIndexOffset, uint32_t(siteIndex));
  PutLe32(record + kNamePlaceReservedOffset, uint32_t(reserved));
  // The name is cut to the field size minus one. The record starts zeroed, so the name is always
  // terminated.
  if (name)
    std::memcpy(record + kNamePlaceNameOffset, name,
                std::min<size_t>(std::strlen(name), kNamePlaceNameField - 1));
  // Removing first means only the last name given for this site this turn stays queued.
  RemoveQueuedName(seat, siteIndex);
  QueueCommand(record);
  return 0;
}

// A record from a turn file is checked at the door: a seat 0..6, an index of a site in use, and
// a name of at most 29 characters, always terminated.
int32_t OnNamePlace(int32_t phase, uint8_t* record) {
  if (phase != kPhaseTurnUpdate) return 0;
  const int32_t seat = CommandPlayerOf(record);
  SiteRecord* s = SiteAt(GetLeS32(record + kNamePlaceIndexOffset));
  if (!s || seat < 0 || seat >= kSeatCount) return 0;
  char name[kSiteNameSize] = {};
  // Copies at most kSiteNameSize-1 bytes into a zeroed buffer, so a record without a terminator
  // still gives a terminated name.
  std::memcpy(name, record + kNamePlaceNameOffset, kSiteNameSize - 1);
  // The first seat to name a site in turn-update order keeps it. A later seat gets a refusal
  // naming the first namer and the name already given.
  if (s->namer == kSiteUndiscovered || s->namer == kSiteDiscovered) {
    std::memset(s->name, 0, sizeof s->name);
    std::memcpy(s->name, name, sizeof name);
    s->namer = uint8_t(seat);
    if (PlayerEconomy* e = GetPlayerEconomy(seat)) {
      // The site's value goes to explored land, and a tenth of it goes to the explorer feature if
      // the seat has that feature. For example, 45 adds 45 and 4.
      e->exploredLand += s->value;
      const int32_t slot = FindPlayerFeature(seat, kFeatureExplorer);
      if (slot >= 0) e->featureValue[slot] += s->value / 10;
    }
    PostSeatMessage(seat, kMsgPlaceNamed, {}, {name});
    PostNewsItem(kNewsPlaceNamed, {GetLeS32(record + kNamePlaceIndexOffset)});
  } else {
    const char* first = GetPlayerName(s->namer);
    char placeName[kSiteNameSize] = {};
    std::memcpy(placeName, s->name, kSiteNameSize - 1);
    PostSeatMessage(seat, kMsgNameRefused, {}, {name, first ? first : "", placeName});
  }
  return 0;
}

int32_t FormatDiscoveryMessage(int32_t id, const std::vector<std::string>& texts,
                               DiscoveryMessageView* view) {
  struct Entry {
    int32_t id;
    char title[5];
    char body[5];
    int32_t height;
  };
  static constexpr Entry kEntries[] = {{5102, "AM01", "am13", 75}, {5103, "AM02", "am16", 75},
                                       {5104, "AM03", "am04", 75}, {5105, "Sn80", "Sn81", 75},
                                       {5106, "AM06", "am07", 84}};
  // Place names given by a computer player are text references: shown in the reader's language.
  std::string resolved[3];
  // Only the first three texts are used. A missing one reads as empty.
  for (size_t i = 0; i < 3 && i < texts.size(); ++i) resolved[i] = ResolveText(texts[i]);
  auto text = [&](size_t i) { return i < 3 ? resolved[i].c_str() : ""; };
  for (const Entry& e : kEntries) {
    if (e.id != id) continue;
    view->title = MakeStringId(e.title);
    view->height = e.height;
    if (id == kMsgPlaceNamed) SetNamedPointer("PlaceName", text(0));
    if (id == kMsgNameRefused) {
      SetNamedPointer("FailedPlaceName", text(0));
      SetNamedPointer("PlayerName", text(1));
      SetNamedPointer("PlaceName", text(2));
    }
    xsprintf(view->body, ModelString(MakeStringId(e.body)));
    return 1;
  }
  // An unknown id gets an error body and returns 0. The title and height stay unset.
  xsprintf(view->body, "Bad discovery Message (%d)", id);
  return 0;
}

void CentreFeatureLabels() {
  SiteTable& table = GetSiteTable();
  for (int32_t i = 0; i < table.count; ++i) {
    SiteRecord& s = table.sites[i];
    const int32_t n = CellsOf(s);
    // Only features with more than 2 cells are reordered. The cell nearest their mean is swapped
    // into slot 0, where labels and peaks are read. With cells (0,0),(2,0),(4,0) the mean is
    // (2,0), so cells 0 and 1 swap.
    if (s.type >= kFirstPlacedSite || n <= 2) continue;
    int32_t sx = 0, sy = 0;
    for (int32_t c = 0; c < n; ++c) {
      sx += s.x[c];
      sy += s.y[c];
    }
    const int32_t cx = sx / n, cy = sy / n;
    int32_t best = 0, bestDistance = INT32_MAX;
    for (int32_t c = 0; c < n; ++c) {
      const int32_t d = IntDistance(s.x[c] - cx, s.y[c] - cy);
      if (d < bestDistance) {
        bestDistance = d;
        best = c;
      }
    }
    std::swap(s.x[0], s.x[best]);
    std::swap(s.y[0], s.y[best]);
  }
}

void BuildMapLabels() {
  ClearMapLabels();
  int32_t used = 0;
  auto next = [&]() -> MapLabel* { return used < kMapLabelCount ? &gLabels[used++] : nullptr; };
  const SiteTable& table = GetSiteTable();
  int32_t features = 0;
  for (int32_t i = 0; i < table.count; ++i) {
    const SiteRecord& s = table.sites[i];
    // Feature labels come first, so the first `features` labels are features. Only discovered
    // features of type below 5 with at least one cell get one.
    if (s.namer == kSiteUndiscovered || s.type >= 5 || s.count < 1) continue;
    MapLabel* l = next();
    if (!l) break;
    char name[kSiteNameSize] = {};
    std::memcpy(name, s.name, kSiteNameSize - 1);
    CopyLabelText(l->name, ResolveText(std::string(name)).c_str());  // a computer's name is a reference
    // A peak shows its value times 100, and a river shows its value divided by 10.
    if (s.type == kSitePeak) FormatValue(l->valueText, "AM19", s.value * 100);
    if (s.type == kSiteRiver) FormatValue(l->valueText, "AM20", s.value / 10);
    int32_t x = s.x[0] * kWorldUnitsPerCell, y = s.y[0] * kWorldUnitsPerCell;
    if (s.type == kSiteHighArea) {
      x += kHighAreaShiftX;
      y += kHighAreaShiftY;
    }
    l->x = int16_t(x);
    l->y = int16_t(y);
    const bool high = (GetCellTerrain(s.x[0], s.y[0]) & kVariantMask) == kVariantHigh;
    l->colourA = high ? kColourHigh : kColourName;
    l->colourB = high ? kColourHigh : kColourValue;
    l->kind = kLabelFeature;
    l->styleA = 4;
    l->styleB = 3;
    ++features;
  }
  const int32_t count = GetThingCount();
  // The loop test keeps used below the label count, so next() cannot return null here.
  for (int32_t i = 0; i < count && used < kMapLabelCount; ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || t->kind != kKindColony || t->owner == kNativeOwner || t->GetLevel() == 0) continue;
    MapLabel* l = next();
    CopyLabelText(l->name, t->GetName());
    FormatValue(l->valueText, "AM21", t->GetTotalPopulation());
    l->x = int16_t(WorldInt(t->x) + kColonyShiftX);
    l->y = int16_t(WorldInt(t->y) + kColonyShiftY);
    l->colourA = l->colourB = kColourName;
    l->kind = kLabelFeature;
    l->styleA = 4;
    l->styleB = 3;
  }
  // Crowding: a feature label too near another label on the same diagonal moves aside.
  for (int32_t a = 0; a < used; ++a) {
    for (int32_t m = 0; m < features; ++m) {
      if (a == m) continue;
      MapLabel& l = gLabels[a];
      MapLabel& f = gLabels[m];
      const int32_t dx = CellOfWorld(l.x) - CellOfWorld(f.x), dy = CellOfWorld(l.y) - CellOfWorld(f.y);
      const int32_t diagonal = (CellOfWorld(l.x) - CellOfWorld(l.y)) - (CellOfWorld(f.x) - CellOfWorld(f.y));
      if (IntDistance(dx, dy) >= kCrowdCells || std::abs(diagonal) >= kCrowdDiagonal) continue;
      const int32_t d = (l.x - l.y) - (f.x - f.y);
      const int32_t sign = d > 0 ? 1 : d < 0 ? -1 : 0;
      f.x = int16_t(f.x - kCrowdShift * sign);
      f.y = int16_t(f.y + kCrowdShift * sign);
    }
  }
  // In scenario editing, each seat's start point gets a label while room remains.
  if (Host().IsScenarioEditMode()) {
    const StartPoint* starts = GetStartPositions();
    for (int32_t seat = 0; seat < kSeatCount && starts; ++seat) {
      MapLabel* l = next();
      if (!l) break;
      CopyLabelText(l->name, GetPlayerName(seat));
      l->x = starts[seat].x;
      l->y = starts[seat].y;
      l->colourA = l->colourB = kColourName;
      l->kind = kLabelStart;
      l->styleA = 4;
      l->styleB = 4;
    }
  }
}

// Returns the namer of the discovered peak on the highest cell. The first one wins a tie. The
// namer may be the discovered-but-unnamed marker, and the result is -1 when there is no such peak.
int32_t FindHighestPeakNamer() {
  const SiteTable& table = GetSiteTable();
  int32_t namer = -1, best = -1;
  for (int32_t i = 0; i < table.count; ++i) {
    const SiteRecord& s = table.sites[i];
    if (s.type != kSitePeak || s.namer == kSiteUndiscovered || s.count < 1) continue;
    const int32_t h = GetCellHeight(s.x[0], s.y[0]);
    if (h > best) {
      best = h;
      namer = s.namer;
    }
  }
  return namer;
}

// Returns the namer of the discovered river with the most cells. The first one wins a tie, and the
// result is -1 when there is none.
int32_t FindLongestRiverNamer() {
  const SiteTable& table = GetSiteTable();
  int32_t namer = -1, best = -1;
  for (int32_t i = 0; i < table.count; ++i) {
    const SiteRecord& s = table.sites[i];
    if (s.type != kSiteRiver || s.namer == kSiteUndiscovered) continue;
    if (s.count > best) {
      best = s.count;
      namer = s.namer;
    }
  }
  return namer;
}

int32_t SetSiteSelected(int32_t index, int32_t flag) {
  SiteRecord* s = SiteAt(index);
  if (!s) return 0;
  // Selecting clears every placed site's flag first, so at most one placed site stays selected. An
  // out-of-range index returns 0.
  if (flag) ClearSiteSelection();
  if (uint8_t* b = SelectionByte(*s)) *b = uint8_t(flag);
  return 1;
}

int32_t IsSiteSelected(int32_t index) {
  SiteRecord* s = SiteAt(index);
  // Features report 0; only placed sites keep a selection byte.
  if (!s || s->type < kFirstPlacedSite) return 0;
  return *SelectionByte(*s);
}

int32_t ClearSiteSelection() {
  SiteTable& table = GetSiteTable();
  for (int32_t i = 0; i < table.count; ++i)
    if (table.sites[i].type >= kFirstPlacedSite) *SelectionByte(table.sites[i]) = 0;
  return 1;
}

SiteCircle& SelectedSiteCircle() { return gCircle; }

// Hiding redraws only if a circle was shown. Showing uses the first selected site of type below
// 27, with its first cell and radius attribute. With none selected, the circle stays as it was.
void ShowSelectedSiteRadius(int32_t show) {
  SiteCircle& circle = SelectedSiteCircle();
  if (!show) {
    if (circle.radius < 0) return;
    circle.radius = -1;
    RequestFullRedraw();
    return;
  }
  const SiteTable& table = GetSiteTable();
  for (int32_t i = 0; i < table.count; ++i) {
    const SiteRecord& s = table.sites[i];
    if (s.type >= 27 || !IsSiteSelected(i)) continue;
    circle = {s.x[0], s.y[0], GetSiteAttr(i, kSiteAttrRadius)};
    RequestFullRedraw();
    return;
  }
}
