// Place names, discoveries and map labels. A seat discovers a natural feature when it has seen
// all its cells and names it through game command 23; the first name processed stands and earns
// the place's value as score. The map's name labels are rebuilt every turn from the named
// features and the colonies; they are local and not saved.
//
// CmdNamePlace, command 23 (42 bytes, little-endian):
//   +0 kind 23, +1 seat, +2 turn stamp, +4 i32 site index, +8 i32 reserved (0),
//   +12 name[30] zero-padded (at most 29 characters)
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/strings.h"

constexpr int32_t kNamePlaceSize = 42;
constexpr int32_t kNamePlaceIndexOffset = 4;
constexpr int32_t kNamePlaceReservedOffset = 8;
constexpr int32_t kNamePlaceNameOffset = 12;
constexpr int32_t kNamePlaceNameField = 30;

// Messages of the discovery range.
constexpr int32_t kMsgPlaceNamed = 5102;
constexpr int32_t kMsgNameRefused = 5103;
constexpr int32_t kNewsPlaceNamed = 100100;

constexpr int32_t kMapLabelCount = 200;
constexpr int32_t kLabelTextSize = 30;

// One name label of the map.
struct MapLabel {
  int16_t x;  // integer world position
  int16_t y;
  uint8_t kind;  // 2 feature or colony, 1 a seat's start
  char name[kLabelTextSize];  // empty: a free label
  char valueText[kLabelTextSize];
  int32_t styleA;
  int32_t styleB;
  uint8_t colourA;
  uint8_t colourB;
  uint8_t flag;
};

// The model's 200 labels.
MapLabel* GetMapLabels();
void ClearMapLabels();

// Called for every cell with the site flag that a seat's unit sees: the sites that hold the
// cell and that the seat has now seen whole are discovered for it.
void DiscoverSitesAtCell(int32_t seat, int32_t x, int32_t y);
// Queues the name command for a site, replacing one already queued for the same site.
// Returns 0.
int32_t IssueNamePlace(int32_t seat, int32_t reserved, int32_t siteIndex, const char* name);
// The handler of command 23; acts in the turn update only.
int32_t OnNamePlace(int32_t phase, uint8_t* record);

// One entry of the message list for a message of the discovery range (5101..5200): its title,
// its composed body and its height in the list.
struct DiscoveryMessageView {
  StringId title;
  char body[400];
  int32_t height;
};
// Builds the entry of a discovery message from its texts (5102: the name; 5103: the refused
// name, the first namer's name, the place's name). 1 when built; for an id it does not know,
// 0 with "Bad discovery Message (id)" in the body.
int32_t FormatDiscoveryMessage(int32_t id, const std::vector<std::string>& texts,
                               DiscoveryMessageView* view);

// Puts cell 0 of every site of three or more cells nearest to the site's centre, where its
// label stands.
void CentreFeatureLabels();
// Rebuilds the label table.
void BuildMapLabels();

// The namer of the highest peak and of the longest river among the discovered ones; -1 when
// there is none.
int32_t FindHighestPeakNamer();
int32_t FindLongestRiverNamer();

// Selection of one placed site on the map screen.
int32_t SetSiteSelected(int32_t index, int32_t flag);
int32_t IsSiteSelected(int32_t index);
int32_t ClearSiteSelection();
// The circle that the map view highlights round the selected site: its cell and its radius in
// cells; radius -1 while none is shown.
struct SiteCircle {
  int32_t x;
  int32_t y;
  int32_t radius;
};
SiteCircle& SelectedSiteCircle();
// Shows the circle of the first selected site (show nonzero) or hides it, and has the screen
// redrawn when it changes.
void ShowSelectedSiteRadius(int32_t show);
