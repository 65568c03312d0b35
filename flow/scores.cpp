/*
 * Computes each player's score and shows it in a sheet, a ranking, a running-score window and a
 * final-score window. DrawSheetOn both sums the score and lays it out. Given a null window it only
 * sums, and GetPlayerScore uses it that way, so the ranking, the game-end check and every window
 * compute the same figure. The score is four weighted rows, the turn-time term, 200 for each
 * naming bonus held and the value of each feature the player holds. RankedPlayers orders the
 * players by that score for every list. The final window keeps a single instance through
 * gScoreWindow and a single sheet panel, which each player's button replaces.
 */
#include "flow/scores.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/buttons.h"
#include "engine/compose.h"
#include "engine/controls.h"
#include "engine/font.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "engine/window_variants.h"
#include "flow/turn_process.h"
#include "flow/game_list.h"
#include "flow/setup_lists.h"
#include "model/model_state.h"
#include "model/players.h"
#include "rules/diplomacy.h"
#include "rules/place_names.h"

namespace {

// The text colour of every label. kOutColour marks players that are out and also fills the window
// and panel backgrounds.
constexpr int kTextColour = 239;
constexpr int kOutColour = 215;
// The sheet's column headings in the rows' font: the heading font's German "Bonus" filled its
// column and ran into "Summe".
constexpr int kHeadingStyle = 147;
// The sheet's columns: labels 80 wide at x, then values at x + 80, percentages at x + 140 and
// totals at x + 200. Together 200 + 60 = 260 = kSheetWidth.
constexpr int kLabelStyle = 147;
constexpr int kNumberStyle = 19;
constexpr int kSheetWidth = 260;
constexpr int kRowStep = 17;
constexpr int kNationStyle = 3;
constexpr int kNationWidth = 104;
constexpr int kPlayerNameStyle = 139;
constexpr int kPlayerNameWidth = 175;
constexpr int kLineStep = 12;
constexpr int kLabelWidth = 80;
constexpr int kColumnWidth = 60;
// Added once for each naming bonus held, so holding both adds 400.
constexpr int32_t kNamingBonus = 200;
// Feature kinds 1..14 are each looked up. Kind k takes its label from string SABb + (k - 1).
constexpr uint8_t kFirstFeature = 1;
constexpr uint8_t kLastFeature = 14;
// A player of this nation never takes the broke-away title.
constexpr int32_t kNativeNation = 5;
// Lets the buttons find the sheet panel of the score window and replace it.
constexpr int32_t kSheetPanelId = 0x5C0E;
// The final window is 435 wide. Its 270-wide sheet panel is centred at (435 - 270) / 2 = 82 and is
// kSheetArea - 10 = 270 tall.
constexpr int kScoreWindowWidth = 435;
constexpr int kFirstLine = 60;
constexpr int kSheetArea = 280;
// The advice topics of the score windows and their buttons.
constexpr int32_t kFinalScoresAdvice = 383;
constexpr int32_t kRunningScoreAdvice = 526;
constexpr int32_t kRankingButtonAdvice = 527;
constexpr int32_t kRankingAdvice = 528;
constexpr int32_t kSheetButtonAdvice = 529;

// ShowScoreWindow brings this window forward instead of opening a second one whenever it is
// non-null. Its address is handed to WinNewTitledWindow.
Window* gScoreWindow = nullptr;
}  // namespace

// Takes a WindowObject, so the sheet can go into a panel as well as a window. The helpers below
// call it before its definition.
int32_t DrawSheetOn(WindowObject* w, int32_t player, int32_t x, int32_t y, Rect* area);

namespace {

// Signed 32-bit sums wrap as the score's arithmetic does, without overflowing in C++.
int32_t Add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

// value + percentage x value / 100, the product taken in 64 bits and truncated towards zero.
int32_t RowTotal(int32_t value, int8_t percent) {
  // For example, value 150 at -20% gives -3000 / 100 = -30 and a row total of 120. Value -7 at 50%
  // gives -350 / 100 = -3, since truncation is towards zero, and a row total of -10.
  return Add(value, int32_t(int64_t(percent) * value / 100));
}

void Text(WindowObject* w, const char* text, int style, int x, int y, int width) {
  // A null window draws nothing, which lets DrawSheetOn sum without drawing.
  if (w) WinAddLabel(w, text, style, kTextColour, x, y, width);
}
void TextId(WindowObject* w, StringId id, int style, int x, int y, int width) {
  if (w) WinAddLabel(w, GetString(id), style, kTextColour, x, y, width);
}
void Number(WindowObject* w, const char* format, int32_t value, int x, int y, int width) {
  if (!w) return;
  char text[24];
  std::snprintf(text, sizeof text, format, int(value));
  WinAddLabel(w, text, kNumberStyle, kTextColour, x, y, width);
}

// The title of a player in the ranking and the score window: its nation, or the title of a
// player that broke with its mother country.
bool BrokeAway(int32_t player, const PlayerRecord* p) {
  // A missing mother-country relation counts as not broken away.
  const MotherCountryRelation* m = DipMotherRelation(player);
  return m && m->state == 1 && p->nation != kNativeNation;
}

// The players with a type byte, highest score first, equal scores in index order.
std::vector<int32_t> RankedPlayers() {
  std::vector<std::pair<int32_t, int32_t>> scored;  // (player, score)
  for (int32_t i = 0; i < kPlayerSeats; ++i)
    if (const PlayerRecord* p = FindPlayer(i); p && p->type != 0)
      scored.push_back({i, GetPlayerScore(i)});
  std::vector<int32_t> order;
  std::vector<bool> listed(scored.size(), false);
  for (size_t n = 0; n < scored.size(); ++n) {
    size_t best = scored.size();
    for (size_t i = 0; i < scored.size(); ++i)
      if (!listed[i] && (best == scored.size() || scored[i].second > scored[best].second)) best = i;
    listed[best] = true;
    order.push_back(scored[best].first);
  }
  return order;
}

int32_t OpenRankingPopup(Button* button, int32_t) {
  const std::vector<int32_t> players = RankedPlayers();
  constexpr int kHeading = 24;
  Window* owner = button ? button->GetWindow() : nullptr;
  Rect anchor = owner ? owner->rect : Rect{0, 0, 0, 0};
  // Heading 24 + 16 + 30 per player, matching DrawScoreRanking's start at kHeading + 8 and its
  // 30-pixel row step. The popup is anchored at the button's window when there is one.
  PopupWindow* popup = WinNewPopup(250, kHeading + 16 + 30 * int(players.size()), GetString(MakeStringId("EN10")),
                                   owner ? &anchor : nullptr, nullptr, 1);
  if (!popup) return 0;
  WinSetAdviceTopic(popup, kRankingAdvice);
  DrawScoreRanking(popup, 15, kHeading + 8, 0);
  WinBringToFront(popup);
  return 0;
}

int CloseScoreWindow(Window*, int code) {
  if (code == 1) ReturnToSetupMenu("");
  return 1;
}

void ShowPlayerSheet(Window* window, int32_t player, int y) {
  // Removing the earlier panel first keeps at most one sheet in the window.
  if (WindowObject* old = WinFindChild(window, kSheetPanelId)) WinDeleteObject(old);
  const int width = kSheetWidth + 10;
  const int x = (kScoreWindowWidth - width) / 2;
  BoxControl* panel = WinAddBox(window, Rect{int16_t(x), int16_t(y), int16_t(x + width),
                                             int16_t(y + kSheetArea - 10)},
                                kOutColour, 193);
  if (!panel) return;
  WinSetId(panel, kSheetPanelId);
  DrawSheetOn(panel, player, 5, 5, nullptr);
}

int32_t OnSheetButton(Button* button, int32_t player) {
  Window* w = button ? button->GetWindow() : nullptr;
  WindowObject* panel = w ? WinFindChild(w, kSheetPanelId) : nullptr;
  // The new sheet takes the old panel's top, so it stays in place. Without a panel, nothing
  // happens.
  if (panel) ShowPlayerSheet(w, player, panel->rect.y1);
  return 0;
}

}  // namespace

// Draws nothing: this is the same sum the sheet shows.
int32_t GetPlayerScore(int32_t player) { return DrawScoreSheet(nullptr, player, 0, 0, nullptr); }

int32_t DrawScoreSheet(Window* window, int32_t player, int32_t x, int32_t y, Rect* area) {
  return DrawSheetOn(window, player, x, y, area);
}

int32_t DrawSheetOn(WindowObject* w, int32_t player, int32_t x, int32_t y, Rect* area) {
  // An unknown player or one without an economy scores 0 and leaves a zero-height area at (x, y).
  const PlayerEconomy* e = FindPlayer(player) ? GetPlayerEconomy(player) : nullptr;
  // The area's width is fixed. Its bottom is set at the end, so a caller can size a window from a
  // silent pass.
  if (area) *area = Rect{int16_t(x), int16_t(y), int16_t(x + kSheetWidth), int16_t(y)};
  if (!e) return 0;
  const int valueX = x + kLabelWidth, percentX = valueX + kColumnWidth;
  const int totalX = percentX + kColumnWidth;
  int cy = y;
  TextId(w, MakeStringId("EN03"), kHeadingStyle, x, cy, kLabelWidth);
  TextId(w, MakeStringId("EN04"), kHeadingStyle, valueX, cy, kColumnWidth);
  TextId(w, MakeStringId("EN05"), kHeadingStyle, percentX, cy, kColumnWidth);
  TextId(w, MakeStringId("CD09"), kHeadingStyle, totalX, cy, kColumnWidth);
  cy += kRowStep;
  struct Row {
    StringId label;
    int32_t value;
    int8_t percent;
  };
  // Each row takes its own percentage slot: colony [0], combat [2], diplomacy [3] and explored
  // land [1]. Explored land counts in tenths, truncated: 1234 becomes 123.
  const Row rows[4] = {{MakeStringId("MC53"), e->colonyTerm, e->percent[0]},
                       {MakeStringId("EN01"), e->combatTerm, e->percent[2]},
                       {MakeStringId("MC45"), e->diplomacyTerm, e->percent[3]},
                       {MakeStringId("EN02"), e->exploredLand / 10, e->percent[1]}};
  int32_t total = 0;
  for (const Row& r : rows) {
    const int32_t rowTotal = RowTotal(r.value, r.percent);
    total = Add(total, rowTotal);
    TextId(w, r.label, kLabelStyle, x, cy, kLabelWidth);
    Number(w, "%d", r.value, valueX, cy, kColumnWidth);
    Number(w, "%d%%", r.percent, percentX, cy, kColumnWidth);
    Number(w, "%d", rowTotal, totalX, cy, kColumnWidth);
    cy += kRowStep;
  }
  // The turn-time term takes no percentage. Its label spans the label, value and percent columns.
  total = Add(total, e->turnTimeTerm);
  TextId(w, MakeStringId("EN07"), kLabelStyle, x, cy, kLabelWidth + 2 * kColumnWidth);
  Number(w, "%d", e->turnTimeTerm, totalX, cy, kColumnWidth);
  cy += kRowStep;
  // A subtotal under a dashed line appears only when at least one naming bonus is held.
  bool bonus = false;
  const struct {
    bool held;
    StringId label;
  } bonuses[2] = {{FindHighestPeakNamer() == player, MakeStringId("EN08")},
                  {FindLongestRiverNamer() == player, MakeStringId("EN09")}};
  for (const auto& b : bonuses) {
    if (!b.held) continue;
    bonus = true;
    total = Add(total, kNamingBonus);
    TextId(w, b.label, kLabelStyle, x, cy, kLabelWidth + 2 * kColumnWidth);
    Number(w, "+ %d", kNamingBonus, totalX, cy, kColumnWidth);
    cy += kLineStep;
  }
  if (bonus) {
    Text(w, "--------", kNumberStyle, totalX, cy, kColumnWidth);
    cy += kLineStep;
    Number(w, "%d", total, totalX, cy, kColumnWidth);
    cy += kLineStep;
  }
  bool anyFeature = false;
  for (uint8_t k = kFirstFeature; k <= kLastFeature; ++k) {
    const int32_t slot = FindPlayerFeature(player, k);
    if (slot < 0) continue;
    anyFeature = true;
    // FindPlayerFeature returns the slot into featureValue, or a negative number when the player
    // lacks the feature.
    total = Add(total, e->featureValue[slot]);
    // Only the drawing is skipped without a window. cy still advances, so a silent pass measures
    // the same height as a drawn one.
    if (w) {
      char label[80];
      // Each language writes the colon after a label its own way ("Treasury:", "Population :").
      xsprintf(label, GetString(MakeStringId("LBL1")), GetString(MakeStringId("SABb") + StringId(k - 1)));
      Text(w, label, kLabelStyle, x, cy, kLabelWidth + 2 * kColumnWidth);
      Number(w, "+ %d", e->featureValue[slot], totalX, cy, kColumnWidth);
    }
    cy += kLineStep;
  }
  // A placeholder row keeps the layout when no feature is held.
  if (!anyFeature) {
    Text(w, "- -", kLabelStyle, x, cy, kLabelWidth);
    Text(w, "+ 0", kNumberStyle, totalX, cy, kColumnWidth);
    cy += kLineStep;
  }
  Text(w, "======", kNumberStyle, totalX, cy, kColumnWidth);
  cy += kLineStep;
  Number(w, "%d", total, totalX, cy, kColumnWidth);
  cy += kRowStep;
  // The bottom, just after the final row step.
  if (area) area->y2 = int16_t(cy);
  return total;
}

int32_t DrawScoreRanking(Window* w, int32_t x, int32_t y, int32_t countOnly) {
  const std::vector<int32_t> order = RankedPlayers();
  // -1 when no player has a type. Otherwise the first-ranked player is returned, without drawing
  // when countOnly is set or there is no window.
  if (order.empty()) return -1;
  if (countOnly || !w) return order.front();
  int cy = y;
  for (int32_t player : order) {
    const PlayerRecord* p = FindPlayer(player);
    // The leader is drawn in style 139 and the others in style 11. Players that are out are drawn
    // in kOutColour.
    const int style = player == order.front() ? 139 : 11;
    const int colour = p->type == kPlayerOut ? kOutColour : kTextColour;
    const char* title = BrokeAway(player, p) ? GetString(MakeStringId("SABl"))
                                              : GetString(MakeStringId("NS01") + StringId(p->nation));
    char score[16];
    std::snprintf(score, sizeof score, "%d", int(GetPlayerScore(player)));
    // The name takes the row's first line across the whole ranking, so that the longest name a
    // player can give reads whole; its nation and score stand on the line below.
    WinAddLabel(w, p->name, style, colour, x, cy, 230);
    const int second = cy + FontLineHeight(style);
    WinAddLabel(w, title, style, colour, x + 10, second, 170);
    WinAddLabel(w, score, style, colour, x + 185, second, 45);
    // The row step the popup's height is computed from.
    cy += 30;
  }
  return order.front();
}

// best starts at 0, so negative scores never count. Players are read here by GetPlayerCount, not
// by type. Both tests are strict, and a limit of 0 disables its test: with a turn limit of 200,
// turn 200 plays on and turn 201 ends the game. On the end, the phase becomes over and 1 is
// returned.
int32_t CheckGameEnd() {
  int32_t best = 0;
  for (int32_t i = 0; i < GetPlayerCount(); ++i) {
    const int32_t score = GetPlayerScore(i);
    if (score > best) best = score;
  }
  const GameSettings& s = LiveSettings();
  const bool over = (s.turnLimit != 0 && GetTurnNumber() > s.turnLimit) ||
                    (s.winningScore != 0 && best > s.winningScore);
  if (!over) return 0;
  SetGamePhase(kGamePhaseOver);
  return 1;
}

int32_t OnScoreButton(Button*, int32_t) {
  // Once the game is over, the button opens the final-score window instead.
  if (GetGamePhase() == kGamePhaseOver) {
    ShowScoreWindow(1);
    return 0;
  }
  // A negative stored player falls back to seat 0.
  const int32_t seat = GetStoredPlayer() < 0 ? 0 : GetStoredPlayer();
  Rect area{};
  // A silent first pass gives the sheet's size. The window is area.x2 + 25 wide and area.y2 + 45
  // tall, leaving 25 pixels for the ranking button at height - 25.
  DrawScoreSheet(nullptr, seat, 5, 30, &area);
  const int width = area.x2 + 25, height = area.y2 + 20 + 25;
  Window* w = WinNewWindow(150, 60, width, height, kOutColour, 1, nullptr);
  if (!w) return 0;
  WinSetAdviceTopic(w, kRunningScoreAdvice);
  WinAddLabel(w, GetString(MakeStringId("EN12")), 46, kTextColour, 5, 5, width - 30);
  DrawScoreSheet(w, seat, 5, 30, nullptr);
  // The text buttons' style: a larger font would stand out of the 18-pixel button.
  if (Button* ranking = WinAddButton(w, GetString(MakeStringId("EN10")), kTextButtonStyle, kTextColour, 5,
                                     height - 25, 100, 18, OpenRankingPopup, 0))
    WinSetAdviceTopic(ranking, kRankingButtonAdvice);
  WinBringToFront(w);
  return 0;
}

Window* ShowScoreWindow(int32_t final) {
  if (gScoreWindow) {
    WinBringToFront(gScoreWindow);
    return gScoreWindow;
  }
  // The lines of the players, each as tall as its player's and nation's names need in the
  // language at hand, then the sheet area below them. The nation is named as the ranking names
  // it, by its name alone.
  struct Row {
    int32_t player;
    const char* nation;
    int height;
  };
  std::vector<Row> rows;
  int sheetTop = kFirstLine + 5;
  // The height a text needs beyond one line, or 0 when it cannot be measured. A row grows by the
  // larger of its name's and its nation's extra height.
  auto extraLines = [](const char* text, int style, int width) {
    const TextBlock block{0, 0, width, uint8_t(kTextColour), uint8_t(style), text};
    const Rect* r = MeasureText(&block);
    return r ? std::max(0, RectHeight(*r) - FontLineHeight(style)) : 0;
  };
  for (int32_t player : RankedPlayers()) {
    const PlayerRecord* p = FindPlayer(player);
    const char* nation = BrokeAway(player, p) ? GetString(MakeStringId("SABl"))
                                              : GetString(MakeStringId("NS01") + StringId(p->nation));
    const char* name = GetPlayerName(player);
    const int extra = std::max(extraLines(name ? name : "", kPlayerNameStyle, kPlayerNameWidth),
                               extraLines(nation, kNationStyle, kNationWidth));
    rows.push_back(Row{player, nation, kRowStep + extra});
    sheetTop += kRowStep + extra;
  }
  // Below the tip line where there is room; raised no further than the screen's top.
  const int height = sheetTop + kSheetArea;
  // The window sits at kWindowAreaTop when it fits below it. A taller window is raised to end at
  // the screen's bottom, but never above 0.
  const int top = std::max(0, std::min<int>(kWindowAreaTop, kScreenHeight - height));
  constexpr int x = (kScreenWidth - kScoreWindowWidth) / 2;
  Window* w = WinNewTitledWindow(x, top, kScoreWindowWidth, height, GetString(MakeStringId("EN13")),
                                 &gScoreWindow, final ? nullptr : CloseScoreWindow);
  if (!w) return nullptr;
  WinSetId(w, kScoreWindowId);
  WinSetAdviceTopic(w, kFinalScoresAdvice);
  WinMakeModal(w);
  WinAddLabel(w, GetString(MakeStringId("EN14")), 140, kTextColour, 30, 24, kScoreWindowWidth - 40);
  WinAddLabel(w, GetString(MakeStringId("EN15")), kLabelStyle, kTextColour, 285, 42, 80);
  WinAddLabel(w, GetString(MakeStringId("EN17")), 139, kTextColour, 365, 42, 65);
  int y = kFirstLine;
  // The rows use the heights measured above, so the last row ends exactly at sheetTop.
  for (const Row& row : rows) {
    char score[16];
    std::snprintf(score, sizeof score, "%d", int(GetPlayerScore(row.player)));
    const char* name = GetPlayerName(row.player);
    WinAddLabel(w, name ? name : "", kPlayerNameStyle, kTextColour, 5, y, kPlayerNameWidth);
    WinAddLabel(w, row.nation, kNationStyle, kTextColour, 180, y, kNationWidth);
    WinAddLabel(w, score, kNumberStyle, kTextColour, 285, y, 60);
    // Each button carries its row's player index as the value passed to OnSheetButton.
    if (Button* sheet = WinAddButton(w, "", 134, kTextColour, kScoreWindowWidth - 30, y, 20, 14, OnSheetButton,
                                     row.player))
      WinSetAdviceTopic(sheet, kSheetButtonAdvice);
    y += row.height;
  }
  // The window opens with the sheet of the stored player, or of seat 0, placed just below the last
  // row.
  ShowPlayerSheet(w, GetStoredPlayer() < 0 ? 0 : GetStoredPlayer(), sheetTop);
  WinBringToFront(w);
  return w;
}
