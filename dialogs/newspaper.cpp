/*
 * Builds the news windows: a NewsWindow holds fixed columns below a header, and each column stacks
 * article panes from the top down. NewsWindowInit writes the title and header line, NewsAddColumn
 * registers a column, and NewsAddArticle or NewsAddText puts a pane at the column's nextY and then
 * moves nextY past it. A pane whose text is taller than its room becomes paged: a two-arrow strip
 * at its foot scrolls its NewsColumn by lines. Only one news window exists at a time, tracked by
 * gNewsWindow. Texts are composed from named pointers set just before each Compose call, and the
 * turn paper's fact picks come from gPaper, which is reseeded from the news state's seed.
 */
#include "dialogs/newspaper.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "dialogs/advisor.h"
#include "dialogs/news_state.h"
#include "dialogs/text_ids.h"
#include "engine/compose.h"
#include "engine/font.h"
#include "engine/random.h"
#include "engine/sprite.h"
#include "engine/sprite_groups.h"
#include "engine/strings.h"
#include "flow/scores.h"
#include "model/host.h"
#include "model/map_cells.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "model/unit.h"
#include "rules/map_sites.h"
#include "rules/text_refs.h"

namespace {

NewsWindow* gNewsWindow = nullptr;
// Reseeded by OpenNewspaper from the state's seed before every paper, so its draws do not touch
// the main generator.
RandomState gPaper{0, 0};

constexpr int kNewsColour = 239;
// A column's texts stand this far in from its rules on either side.
constexpr int kNewsTextInset = 8;
constexpr int kPressedColour = 224;
// The header's line of texts stands this far above the header's foot, and the year's box is
// this wide with this gap before it.
constexpr int kHeaderLineRise = 17;
constexpr int kHeaderYearWidth = 130;
constexpr int kHeaderGap = 8;
constexpr int kWindowX = 25, kWindowY = 30;
constexpr int kEvaluationColour = 211;
// Site types above this give no discovery text.
constexpr int32_t kSiteTypeLimit = 30;
// Attacker and target values below this are treated as seats; start positions are read only below
// it.
constexpr int32_t kSeatLimit = 7;
// The owner value NewsBattleText handles apart from seats, on either side of a battle.
constexpr int32_t kNativesOwner = 10;

std::string Text(StringId id) { return GetString(id); }
StringId Offset(StringId base, int32_t n) { return base + StringId(n); }

// A seat's nation as the news texts index it: 0 to 5, anything else 0.
int32_t NewsNation(int32_t seat) {
  const int32_t n = PlayerNation(seat);
  return n >= 0 && n <= 5 ? n : 0;
}
std::string NationName(int32_t nation) {
  // Values outside 0 to 8 fall back to the first nation name.
  return Text(Offset(MakeStringId("SWN0"), nation >= 0 && nation <= 8 ? nation : 0));
}
std::string SeatName(int32_t seat) {
  const char* name = GetPlayerName(seat);
  return name ? ResolveText(std::string(name)) : std::string();
}

std::string Compose(StringId id) {
  char buffer[kNewsComposeMax + 1];
  // The text is formatted from whatever named pointers were set last, so each caller sets its
  // pointers just before calling this.
  xsprintf(buffer, GetString(id));
  return buffer;
}

// Line index of a fact group drawn from the generator; -1 (and no draw) for an empty group.
int32_t DrawFact(RandomState* gen, StringId group) {
  const int32_t n = FactCount(group);
  // An empty group draws nothing, so later picks from the same generator are not shifted.
  return n > 0 ? int32_t(RandomRange(gen, uint32_t(n))) : -1;
}
// Draws again until the index differs from `other`; a group of one keeps its only line.
int32_t DrawFactOtherThan(RandomState* gen, StringId group, int32_t other) {
  const int32_t n = FactCount(group);
  if (n <= 0) return -1;
  int32_t i = int32_t(RandomRange(gen, uint32_t(n)));
  while (n > 1 && i == other) i = int32_t(RandomRange(gen, uint32_t(n)));
  return i;
}
std::string FactText(StringId group, int32_t index, int32_t skip) {
  if (index < 0) return "";
  char buffer[kFactLineMax + 1];
  GetFact(buffer, group, index);
  const std::string line = buffer;
  if (skip == 0) return line;
  // Drops the first `skip` characters; a line shorter than that gives an empty text. For example,
  // a 3-character line with skip 5 gives "".
  return int32_t(line.size()) < skip ? std::string() : line.substr(size_t(skip));
}

void HeaderLabel(NewsWindow* w, const std::string& text, int style, int x, int y, int width) {
  WinAddLabel(w, text.c_str(), style, kNewsColour, x, y, width);
}

int32_t WorldPopulation() {
  int32_t total = 0;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    // Only things of the colony kind add to the total.
    if (t && t->kind == kKindColony) total += t->GetTotalPopulation();
  }
  return total;
}

int LabelHeight(Label* label) {
  const Rect r = WinLabelTextRect(label);
  const int h = RectHeight(r);
  // An empty text rectangle falls back to one line of the label's font, so a label never collapses
  // to 0 pixels.
  return h > 0 ? h : FontLineHeight(label->style);
}

}  // namespace

// ---- Windows ----

NewsWindow::NewsWindow(int x, int y, int width, int height)
    : Window(x, y, width, height, kNewsColour, 1, nullptr) {
  // The constructor registers the window; the destructor clears the global only if it still points
  // at this window.
  gNewsWindow = this;
}

NewsWindow::~NewsWindow() {
  if (gNewsWindow == this) gNewsWindow = nullptr;
}

int NewsWindow::HandleKey(int32_t, int32_t) {
  // Any key closes the window and is reported as handled.
  Close();
  return 1;
}

int32_t IsNewsWindowOpen() { return gNewsWindow ? 1 : 0; }
NewsWindow* CurrentNewsWindow() { return gNewsWindow; }

NewsColumn::NewsColumn(WindowObject* parent, int x, int y, int width, int height)
    : WindowObject(parent, x, y, width, height) {}

void NewsColumn::SetRect(const Rect& r) {
  WindowObject::SetRect(r);
  // After a resize, a scroll past the new end is pulled back. For example, content 200 tall in a
  // 150-pixel rect allows at most 50.
  scroll.y = int16_t(std::min<int>(scroll.y, MaxScroll()));
}

int NewsColumn::MaxScroll() const {
  const int over = contentHeight - RectHeight(rect);
  return over > 0 ? over : 0;
}

int NewsColumn::ScrollLines(int lines) {
  // Scrolls in whole lines and clamps the offset to 0 through MaxScroll. It returns 0 without
  // marking dirty when the offset does not change.
  int y = scroll.y + lines * kNewsLineHeight;
  if (y > MaxScroll()) y = MaxScroll();
  if (y < 0) y = 0;
  if (y == scroll.y) return 0;
  scroll.y = int16_t(y);
  dirty = 1;
  return 1;
}

Point NewsColumn::GetPosition() {
  // The position is moved up by the scroll, so the children's own coordinates stay fixed while the
  // column scrolls.
  return Point{int16_t(rect.x1 - scroll.x), int16_t(rect.y1 - scroll.y)};
}

void NewsColumn::Draw(int surface, Point origin, const Rect* clip) {
  Rect area = OffsetRect(rect, origin.x, origin.y);
  if (clip) area = RectIntersect(area, *clip);
  if (RectIsEmpty(area)) return;
  // Children are drawn relative to the scrolled origin and clipped to the column's visible area,
  // so lines scrolled out of view are not drawn.
  const Point inner = OffsetPoint(origin, rect.x1 - scroll.x, rect.y1 - scroll.y);
  for (WindowObject* c = firstChild; c; c = c->nextSibling) c->Draw(surface, inner, &area);
}

NewsPagePane::NewsPagePane(WindowObject* parent, int x, int y, int width, int height)
    : WindowObject(parent, x, y, width, height) {
  // The column first fills the whole pane; Relayout later gives up the strip when the content is
  // taller than the pane.
  column = new (std::nothrow) NewsColumn(this, 0, 0, width, height);
  if (column) column->page = this;
}

// The pane's area covers its column's: a scrolled column redraws the whole pane.
Rect NewsPagePane::GetDirtyRect() {
  if (column && column->dirty) dirty = 1;
  return WindowObject::GetDirtyRect();
}

void NewsPagePane::SetRect(const Rect& r) {
  WindowObject::SetRect(r);
  Relayout();
}

void NewsPagePane::Relayout() {
  if (!column) return;
  const int w = RectWidth(rect), h = RectHeight(rect);
  // Paging means the content is taller than the pane. The column then loses kNewsStripHeight at
  // the foot for the arrows, and turning paging off drops any press in progress.
  paged = column->contentHeight > h ? 1 : 0;
  column->SetRect(Rect{0, 0, int16_t(w), int16_t(paged ? h - kNewsStripHeight : h)});
  if (!paged) press = 0;
  dirty = 1;
}

void NewsPagePane::Draw(int surface, Point origin, const Rect* clip) {
  if (column) column->Draw(surface, OffsetPoint(origin, rect.x1, rect.y1), clip);
  if (!paged) return;
  const Rect area = OffsetRect(rect, origin.x, origin.y);
  // The strip is split at the pane's middle: the left half scrolls back and the right half
  // forward, matching press values 1 and 2 in HandleMouse.
  const int mid = (area.x1 + area.x2) / 2;
  const int y = area.y2 - kNewsStripHeight + 1;
  const Rect halves[2] = {Rect{area.x1, int16_t(y - 1), int16_t(mid), area.y2},
                          Rect{int16_t(mid), int16_t(y - 1), area.x2, area.y2}};
  for (int h = 0; h < 2; ++h) {
    const Rect& r = halves[h];
    DrawSprite(surface, h == 0 ? kNewsArrowBack : kNewsArrowOn, (r.x1 + r.x2) / 2,
               (r.y1 + r.y2) / 2, clip);
    FrameRect(surface, &r, press == h + 1 ? kPressedColour : kNewsColour, clip);
  }
}

MouseResult NewsPagePane::HandleMouse(int32_t kind, Point point, Point) {
  const bool captured = (kind & kMouseCaptured) != 0;
  // Captured events keep arriving after the pointer leaves the pane, so a held press can still be
  // ended.
  if (!captured && !PointInRect(point, rect)) return nullptr;
  const int action = kind & kMouseKindMask;
  const Rect strip{rect.x1, int16_t(rect.y2 - kNewsStripHeight), rect.x2, rect.y2};
  const bool inStrip = paged && PointInRect(point, strip);
  if (action == kMousePressLeft && inStrip) {
    // A press in the strip sets which half is held and returns the pane, which captures the mouse;
    // the press itself does not scroll yet.
    press = point.x < (rect.x1 + rect.x2) / 2 ? 1 : 2;
    dirty = 1;
    return this;
  }
  if (press) {
    // Releasing, or moving out of the strip, ends the press without scrolling.
    if (action == kMouseReleaseLeft || !inStrip) {
      press = 0;
      dirty = 1;
      return nullptr;
    }
    // Each further event while the press holds in the strip scrolls one line, back for the left
    // half and forward for the right.
    if (column) column->ScrollLines(press == 1 ? -1 : 1);
    dirty = 1;
    return this;
  }
  return nullptr;
}

// ---- Builders ----

NewsWindow* NewsWindowInit(StringId titleId, int width, int height, int headerHeight) {
  auto* w = new (std::nothrow) NewsWindow(kWindowX, kWindowY, width, height);
  if (!w) return nullptr;
  w->titleId = titleId;
  // Slot 0 is the header's area, so the columns added later get indices 1 and up.
  w->columns[0] = NewsColumnRect{0, 0, int16_t(width), int16_t(headerHeight), 0};
  w->columnCount = 1;
  w->headerHeight = int16_t(headerHeight);
  WinAddLabelId(w, titleId, 174, kNewsColour, 0, 5, width);
  // The header's line: the population reaching over to the year, so that a long text stays on
  // one line, both high enough that their descenders keep a blank row above the rules.
  const int lineY = headerHeight - kHeaderLineRise;
  // The year's box ends 7 pixels in from the right edge. For width 595, yearX = 595 - 130 - 7 =
  // 458, and the population label runs from x = 7 with a width of 458 - 8 - 7 = 443.
  const int yearX = width - kHeaderYearWidth - 7;
  HeaderLabel(w, NewsPopulationText(WorldPopulation()), 131, 7, lineY, yearX - kHeaderGap - 7);
  char year[120];
  xsprintf(year, GetString(MakeStringId("NWC2")), GetTurnNumber() + kNewsBaseYear);
  HeaderLabel(w, year, 147, yearX, lineY, kHeaderYearWidth);
  // A double rule 3 pixels apart closes the header.
  WinAddLine(w, 5, headerHeight - 3, width - 5, headerHeight - 3, kNewsColour);
  WinAddLine(w, 5, headerHeight, width - 5, headerHeight, kNewsColour);
  return w;
}

int32_t NewsAddColumn(NewsWindow* w, int x, int y, int width, int height) {
  // Over kNewsMaxColumns, or with no window, no column is added and -1 is returned.
  if (!w || w->columnCount >= kNewsMaxColumns) return -1;
  y += w->headerHeight;
  // y is given below the header, and height 0 runs the column to the window's foot. In
  // OpenNewspaper, height 315 and header 45 give y = 45 and height 270.
  if (height == 0) height = RectHeight(w->rect) - y;
  const int32_t i = w->columnCount++;
  // nextY starts at the column's top; articles then fill the column from there.
  w->columns[i] = NewsColumnRect{int16_t(x), int16_t(y), int16_t(x + width), int16_t(y + height),
                                 int16_t(y)};
  // Each column gets a rule down its left edge and one across its top, inset 3 pixels at the ends.
  WinAddLine(w, x, y, x, y + height, kNewsColour);
  WinAddLine(w, x + 3, y, x + width - 3, y, kNewsColour);
  return i;
}

NewsPagePane* NewsAddArticle(int32_t i, NewsWindow* w, const char* headline, const char* body,
                             int size, int flag) {
  if (!w || i < 0 || i >= w->columnCount) return nullptr;
  NewsColumnRect& c = w->columns[i];
  const int width = c.right - c.left;
  const int room = c.bottom - c.nextY;
  // A column with no room left gets no pane, and the caller receives null.
  if (room <= 0) return nullptr;
  auto* pane = new (std::nothrow) NewsPagePane(w, c.left, c.nextY, width, room);
  // A pane whose column could not be made is returned as it is, and nextY is not moved.
  if (!pane || !pane->column) return pane;
  NewsColumn* col = pane->column;
  int y = 0;
  if (headline && *headline) {
    // Sizes up to 12, up to 20 and above pick three styles; flag 0 clears the 0x80 bit of the
    // chosen style.
    int style = size <= 12 ? 0x8B : size <= 20 ? 0x8C : 0x8E;
    if (flag == 0) style &= ~0x80;
    const std::string shown = BreakWideWords(headline, style, width - 2 * kNewsTextInset);
    Label* l = WinAddLabel(col, shown.c_str(), style, kNewsColour, kNewsTextInset, 5, width - 2 * kNewsTextInset);
    if (l) {
      // The label is cut to the height of its text, and the body starts 5 pixels below it.
      const int h = LabelHeight(l);
      l->rect.y2 = int16_t(l->rect.y1 + h);
      y = h + 5;
    }
  }
  if (body && *body) {
    // The body sits 2 pixels below a headline, or at the top when there is none.
    const int top = y + (y > 0 ? 2 : 0);
    const std::string shown = BreakWideWords(body, 3, width - 2 * kNewsTextInset);
    Label* l = WinAddLabel(col, shown.c_str(), 3, kNewsColour, kNewsTextInset, top, width - 2 * kNewsTextInset);
    if (l) {
      const int h = LabelHeight(l);
      l->rect.y2 = int16_t(l->rect.y1 + h);
      y = top + h;
    }
  }
  col->contentWidth = int16_t(width);
  col->contentHeight = int16_t(y + 5);
  int end = c.nextY + y + 5;
  // Content that fits shrinks the pane to it and draws a rule below it. For example, nextY 45 with
  // y = 120 gives end 170, below a bottom of 315. Content that does not fit keeps all the room,
  // and the column becomes full.
  if (end < c.bottom) {
    WinAddLine(w, c.left + 3, end, c.right - 3, end, kNewsColour);
    pane->SetRect(Rect{int16_t(c.left), c.nextY, int16_t(c.right), int16_t(end)});
  } else {
    end = c.bottom;
  }
  // Relayout then compares the content with the pane's final height to decide whether the pane is
  // paged.
  pane->Relayout();
  c.nextY = int16_t(end);
  return pane;
}

NewsPagePane* NewsAddText(int32_t i, NewsWindow* w, const char* text, int size, int flag) {
  const std::string all = text ? text : "";
  // The text before the first newline is the headline and the rest is the body; a text with no
  // newline is all headline.
  const size_t nl = all.find('\n');
  if (nl == std::string::npos) return NewsAddArticle(i, w, all.c_str(), "", size, flag);
  size_t from = nl + 1;
  // One control character right after the newline is dropped as well.
  if (from < all.size() && std::iscntrl(static_cast<unsigned char>(all[from]))) ++from;
  const std::string head = all.substr(0, nl), body = all.substr(from);
  return NewsAddArticle(i, w, head.c_str(), body.c_str(), size, flag);
}

int32_t IsNewsColumnFull(NewsWindow* w, int32_t i) {
  if (!w || i < 0 || i >= w->columnCount) return 1;
  // A column counts as full within kNewsFullMargin of its bottom. A bad index also counts as full,
  // so callers add nothing to it.
  return w->columns[i].nextY >= w->columns[i].bottom - kNewsFullMargin ? 1 : 0;
}

bool CanLoadPicture(SpriteId sprite) {
  // A sprite already in a slot can always load. Otherwise the index must be 1 to count, and the
  // whole group must fit in the free slots.
  if (SpriteSlotRecord(sprite)) return true;
  const int group = int(SpriteGroupOf(sprite)), index = int(SpriteIndexOf(sprite));
  const int count = SpriteGroupCount(group);
  return index >= 1 && index <= count && SpriteNextFreeSlot() + count < kSpriteSlotLimit;
}

void NewsAddImage(NewsWindow* w, int32_t i, SpriteId sprite) {
  if (!w || i < 0 || i >= w->columnCount || !CanLoadPicture(sprite)) return;
  const NewsColumnRect& c = w->columns[i];
  ImageControl* image = WinAddImage(w, 0, 0, sprite);  // loads the sprite
  if (!image) return;
  int16_t sw = 0, sh = 0, hx = 0, hy = 0;
  GetSpriteInfo(sprite, &sw, &sh, &hx, &hy);
  // The picture is centred in the column's rectangle, then moved by its hotspot so that the drawn
  // rectangle is centred.
  image->x = int16_t((c.left + c.right - sw) / 2 + hx);
  image->y = int16_t((c.top + c.bottom - sh) / 2 + hy);
  image->rect = Rect{int16_t(image->x - hx), int16_t(image->y - hy), int16_t(image->x - hx + sw),
                     int16_t(image->y - hy + sh)};
}

// ---- Texts ----

std::string EndSentence(const std::string& text) {
  std::string s = text;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  if (!s.empty()) s[0] = char(std::toupper(static_cast<unsigned char>(s[0])));
  if (!s.empty() && s.back() != '.' && s.back() != '!' && s.back() != '?') s += '.';
  return s + "  ";
}

std::string NewsPopulationText(int32_t population) {
  // A population of zero or less gets its own text in place of a number.
  if (population <= 0) return Text(MakeStringId("MS10"));
  char label[80];
  xsprintf(label, GetString(MakeStringId("LBL1")), GetString(MakeStringId("NWC1")));
  return std::string(label) + " " + GroupedNumber(population);
}

std::string NewsDiscoveryText(const int32_t* ints, int32_t count) {
  if (count < 1) return "";
  const SiteTable& table = GetSiteTable();
  const int32_t index = ints[0];
  // An index outside the site table, or at or over kMaxSites, gives no text.
  if (index < 0 || index >= table.count || index >= kMaxSites) return "";
  const SiteRecord& site = table.sites[index];
  const int32_t type = site.type;
  if (type > kSiteTypeLimit) return "";
  const int32_t seat = site.namer;
  const int32_t nation = NewsNation(seat);
  const std::string capital = Text(Offset(MakeStringId("NW50"), nation));
  const std::string national = Text(Offset(MakeStringId("NW40"), nation));
  const std::string player = SeatName(seat);
  // The name field is copied into a zeroed buffer one byte longer, so it is terminated even when
  // it fills kSiteNameSize.
  char raw[kSiteNameSize + 1] = {};
  std::memcpy(raw, site.name, kSiteNameSize);
  const std::string name = ResolveText(std::string(raw));
  const std::string kind =
      Text(type < 26 ? Offset(MakeStringId("NW1A"), type) : Offset(MakeStringId("NW2A"), type - 26));
  SetNamedPointer("Capital", capital.c_str());
  SetNamedPointer("National", national.c_str());
  SetNamedPointer("PlayerName", player.c_str());
  SetNamedPointer("DiscoveryName", name.c_str());
  SetNamedPointer("DiscoveryKind", kind.c_str());
  // Types above 4 use a different template from types 0 to 4.
  return Compose(MakeStringId(type > 4 ? "MSG4" : "MSG1"));
}

std::string NewsRelationText(int32_t itemId, int32_t nationA, int32_t nationB, int32_t draw) {
  StringId base = 0;
  if (itemId == kNewsLevelFell) base = MakeStringId("NW20");
  if (itemId == kNewsLevelRose) base = MakeStringId("NW30");
  if (itemId == kNewsLevelHigh) base = MakeStringId("NW25");
  // An unknown item id, or a draw outside 0 to 2, gives an empty text.
  if (!base || draw < 0 || draw > 2) return "";
  const std::string a = NationName(nationA), b = NationName(nationB);
  SetNamedPointer("Mom1", a.c_str());
  SetNamedPointer("Mom2", b.c_str());
  return EndSentence(Compose(Offset(base, draw)));
}

std::string NewsBattleText(const int32_t* v, int32_t count, const std::string& defender) {
  if (count < 5) return "";
  const int32_t attacker = v[0], target = v[1], outcome = v[2], place = v[3], kind = v[4];
  const std::string name = ResolveText(defender);
  std::string first;
  if (attacker >= 0 && attacker < kSeatLimit && target >= 0 && target < kSeatLimit) {
    const std::string a = NationName(NewsNation(attacker)), d = NationName(NewsNation(target));
    // Outcome 5 swaps winner and loser; outcomes above 5 pick the other template.
    const bool attackerLost = outcome == 5;
    SetNamedPointer("winner", attackerLost ? d.c_str() : a.c_str());
    SetNamedPointer("loser", attackerLost ? a.c_str() : d.c_str());
    first = Compose(MakeStringId(outcome > 5 ? "NWA7" : "NWA6"));
  } else if (attacker == kNativesOwner) {
    const std::string d = NationName(NewsNation(target));
    SetNamedPointer("colony", d.c_str());
    // Settlers are attacked in a colony; in the field it is a force of any kind.
    first = Compose(MakeStringId(place == 1 ? "NWAE" : "NWAI"));
  } else if (target == kNativesOwner) {
    const std::string a = NationName(NewsNation(attacker));
    SetNamedPointer("colony", a.c_str());
    SetNamedPointer("tribe", name.c_str());
    first = Compose(MakeStringId("NWAG"));
  } else {
    const std::string a = NationName(NewsNation(attacker));
    SetNamedPointer("colony", a.c_str());
    first = Compose(MakeStringId("NWAH"));
  }
  // Only place 1 adds a second sentence.
  if (place != 1) return first;
  StringId second = 0;
  // Kinds 1 and 2 each choose between two texts by whether the outcome is 4; other kinds add
  // nothing.
  if (kind == 2) second = MakeStringId(outcome == 4 ? "NWA9" : "NWAB");
  if (kind == 1) second = MakeStringId(outcome == 4 ? "NWAA" : "NWA8");
  if (!second) return first;
  // "colony" is set again to the defender's name after the first sentence used it, because Compose
  // reads the pointer at call time.
  SetNamedPointer("colony", name.c_str());
  return first + Compose(second);
}

std::string NewsMotherText(int32_t itemId, int32_t seat) {
  const std::string player = SeatName(seat);
  const std::string mother = NationName(NewsNation(seat));
  SetNamedPointer("player", player.c_str());
  SetNamedPointer("mother", mother.c_str());
  // The angry item has its own text; any other id gets the second text.
  return Compose(MakeStringId(itemId == kNewsMotherAngry ? "XX03" : "XX04"));
}

// ---- The newspaper ----

void OpenNewspaper(NewsState* state) {
  // Opens nothing while a news window is already up, or without a state.
  if (gNewsWindow || !state) return;
  NewsWindow* w = NewsWindowInit(MakeStringId("NWC0"), 595, 315, 45);
  if (!w) return;
  WinSetAdviceTopic(w, 95);
  // The three widths, 215 + 245 + 135 = 595, span the window; the calls return column indices 1, 2
  // and 3.
  const int32_t c1 = NewsAddColumn(w, 0, 0, 215, 0);
  const int32_t c2 = NewsAddColumn(w, 215, 0, 245, 0);
  const int32_t c3 = NewsAddColumn(w, 460, 0, 135, 0);
  // Seeding from the saved seed makes the draws below the same for the same state.
  SeedRandom(&gPaper, state->seed);
  const StringId factGroup = TextId("Fact");
  // Only the returned seat is used here; a negative result means nation 0.
  const int32_t leader = DrawScoreRanking(nullptr, 0, 0, 1);
  const int32_t leaderNation = leader >= 0 ? NewsNation(leader) : 0;
  int32_t firstFact = -1;

  if (GetGamePhase() == kGamePhaseOver) {
    static const char* const kGroups[] = {"FINE", "FIND", "FINF", "FINP", "FINS", "FINI"};
    // leaderNation is 0 to 5, one per entry of the six groups.
    const StringId group = TextId(kGroups[leaderNation]);
    const int32_t entry = DrawFact(&gPaper, group);
    const std::string text = FactText(group, entry, 0);
    // The line must fit the compose buffer before it is formatted.
    if (entry >= 0 && text.size() < kNewsComposeMax + 1) {
      const std::string name = leader >= 0 ? SeatName(leader) : std::string();
      SetNamedPointer("leaderName", name.c_str());
      char buffer[kNewsComposeMax + 1];
      xsprintf(buffer, text.c_str());
      NewsAddText(c1, w, buffer, 12, 1);
    }
  } else {
    std::string gathered;
    bool firstDiscovery = true, firstRelation = true;
    for (const MessageRecord* r = state->news.head; r; r = MessageNext(r)) {
      if (r->id != kNewsSiteNamed) continue;
      const std::string t = NewsDiscoveryText(r->ints.data(), int32_t(r->ints.size()));
      if (t.empty()) continue;
      // Only the first discovery is indented; the others follow directly. Discoveries draw nothing
      // from gPaper.
      gathered += (firstDiscovery ? "   " : "") + t;
      firstDiscovery = false;
    }
    for (const MessageRecord* r = state->news.head; r; r = MessageNext(r)) {
      if (r->id != kNewsLevelFell && r->id != kNewsLevelRose && r->id != kNewsLevelHigh) continue;
      if (r->ints.size() < 2) continue;
      // Exactly one draw in 0 to 2 is made for each relation record with two values, even when its
      // text comes out empty, so the fact draws that follow depend on the count.
      const int32_t draw = int32_t(RandomRange(&gPaper, 3));
      const std::string t = NewsRelationText(r->id, r->ints[0], r->ints[1], draw);
      // The first relation starts a new paragraph in the body; NewsAddText splits only at the
      // first newline, the one after the heading.
      gathered += (firstRelation ? "\n   " : "") + t;
      firstRelation = false;
    }
    const std::string article = Text(MakeStringId("MSG2")) + "\n" + gathered;
    NewsAddText(c1, w, article.c_str(), 14, 1);
    // The fact is drawn only when the column still has room, so whether firstFact is set depends
    // on the article's length.
    if (!IsNewsColumnFull(w, c1)) {
      firstFact = DrawFact(&gPaper, factGroup);
      if (firstFact >= 0) NewsAddText(c1, w, FactText(factGroup, firstFact, 0).c_str(), 12, 1);
    }
  }

  const std::string head = Text(Offset(MakeStringId("NWH1"), leaderNation));
  // The leader's headline is the only article in column 2, and the ranking is drawn 5 pixels below
  // where it ends.
  NewsAddArticle(c2, w, head.c_str(), "", 24, 0);
  DrawScoreRanking(w, w->columns[c2].left + 5, w->columns[c2].nextY + 5, 0);

  std::string battles, mothers;
  for (const MessageRecord* r = state->news.head; r; r = MessageNext(r)) {
    if (r->id == kNewsBattle) {
      const std::string t = NewsBattleText(r->ints.data(), int32_t(r->ints.size()),
                                           r->texts.empty() ? std::string() : r->texts[0]);
      if (t.empty()) continue;
      // Each group starts with a newline, so that the heading before it becomes the headline of
      // its article.
      battles += (battles.empty() ? "\n  " : "") + t;
    } else if ((r->id == kNewsMotherAngry || r->id == kNewsMotherBroke) && !r->ints.empty()) {
      mothers += (mothers.empty() ? "\n  " : "") + NewsMotherText(r->id, r->ints[0]);
    }
  }
  const std::string msg3 = Text(MakeStringId("MSG3"));
  if (!battles.empty()) NewsAddText(c3, w, (msg3 + battles).c_str(), 14, 1);
  // The mothers' article takes the heading only when there was no battles article to carry it.
  if (!mothers.empty()) NewsAddText(c3, w, ((battles.empty() ? msg3 : "") + mothers).c_str(), 14, 1);
  if (!IsNewsColumnFull(w, c3)) {
    const int32_t n = FactCount(factGroup);
    int32_t second = -1;
    // With more than one fact, the second differs from column 1's. With one fact, it is used only
    // when column 1 did not use it.
    if (n > 1) second = DrawFactOtherThan(&gPaper, factGroup, firstFact);
    else if (n == 1 && firstFact < 0) second = 0;
    if (second >= 0) NewsAddText(c3, w, FactText(factGroup, second, 0).c_str(), 12, 1);
  }
}

void ShowNewspaperAfterTurn1() {
  // Skipped for turn counters 0 and 1, matching EndOfTurnMessages.
  if (GetTurnCounter() > 1) OpenNewspaper(&GetNewsState());
}

// ---- The year page ----

void OpenYearNews() {
  if (gNewsWindow) return;
  // A copy: the page's draws never reach the shared game, whatever this machine's facts hold.
  RandomState gen = gMainRandom;
  NewsWindow* w = NewsWindowInit(MakeStringId("NWC9"), 585, 355, 45);
  if (!w) return;
  WinSetAdviceTopic(w, 569);
  const int32_t c1 = NewsAddColumn(w, 0, 0, 155, 0);
  // Column 2 is 120 pixels tall and holds the picture; column 3 starts below it in the same span.
  const int32_t c2 = NewsAddColumn(w, 155, 0, 215, 120);
  const int32_t c3 = NewsAddColumn(w, 155, 120, 215, 0);
  const int32_t c4 = NewsAddColumn(w, 370, 0, 215, 0);
  int32_t year = GetTurnNumber() + kNewsBaseYear;
  // Past turn 93, the year is 1493 plus a draw from the copied generator.
  if (GetTurnNumber() > 93) year = 1493 + int32_t(RandomRange(&gen, 93));
  char digits[8];
  // The zero-padded four-digit year names the fact group; % 10000 keeps it to four digits.
  std::snprintf(digits, sizeof digits, "%04d", int(year % 10000));
  const StringId group = TextId(digits);
  const StringId facts = TextId("Fact");
  const int32_t first = DrawFact(&gen, group);
  // Year facts are shown without their first five characters.
  if (first >= 0) NewsAddText(c1, w, FactText(group, first, 5).c_str(), 14, 1);
  NewsAddImage(w, c2, kYearPicture);
  const int32_t filler = DrawFact(&gen, facts);
  if (filler >= 0) NewsAddText(c3, w, FactText(facts, filler, 0).c_str(), 14, 1);
  const int32_t second = DrawFactOtherThan(&gen, group, first);
  if (second >= 0) NewsAddText(c4, w, FactText(group, second, 5).c_str(), 14, 1);
  // An extra general fact is added, different from the filler, only when column 4 still has room.
  if (!IsNewsColumnFull(w, c4)) {
    const int32_t more = DrawFactOtherThan(&gen, facts, filler);
    if (more >= 0) NewsAddText(c4, w, FactText(facts, more, 0).c_str(), 12, 1);
  }
}

// ---- The start briefing ----

namespace {
struct BriefingTexts {
  const char* first;
  const char* second;
  const char* variant3;
  const char* variant4;
};
// Indexed by the nation clamped to 0 to 5 in OpenGameEvaluation. The first two ids are joined into
// one label, and the evaluation's position picks between the last two.
constexpr BriefingTexts kBriefings[6] = {
    {"NWIa", "BLNK", "NWIb", "NWIc"}, {"NWId", "NWIe", "NWIg", "NWIh"},
    {"NWIi", "BLNK", "NWIj", "NWIk"}, {"NWIl", "BLNK", "NWIm", "NWIn"},
    {"NWIo", "NWIp", "NWIr", "NWIs"}, {"NWIt", "BLNK", "BLNK", "BLNK"},
};

// The cell of the seat's first settler unit; without one, its start position.
void LandingCell(int32_t seat, int32_t* cx, int32_t* cy) {
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    // Takes the first unit of the seat whose unit class is 0, in thing-list order.
    if (!e.thing || e.thing->kind != kKindUnit || e.thing->owner != seat) continue;
    auto* u = dynamic_cast<Unit*>(e.thing);
    if (!u || u->unitClass != 0) continue;
    // The upper 16 bits of the unit's position are converted to a cell.
    int32_t x = u->x >> 16, y = u->y >> 16;
    WorldToCell(&x, &y);
    *cx = x;
    *cy = y;
    return;
  }
  int32_t x = 0, y = 0;
  // A seat outside 0 to 6 uses the point 0, 0.
  if (seat >= 0 && seat < kSeatLimit) {
    x = GetStartPositions()[seat].x;
    y = GetStartPositions()[seat].y;
  }
  WorldToCell(&x, &y);
  *cx = x;
  *cy = y;
}
// The tutorial's advisor speaks about the landing once its evaluation is closed: the modal
// evaluation is read first, never hidden under the advisor's portrait window.
int OnEvaluationClosed(Window*, int code) {
  // The advice is shown only when the close was asked for and the scenario is 1; other close codes
  // show nothing.
  if (code == kCloseAsked && LiveSettings().scenario == 1) ShowAdvice(149);
  return 0;
}

constexpr int kEvaluationMargin = 10;
}  // namespace

void OpenGameEvaluation() {
  const int32_t seat = Host().GetCurrentPlayer();
  Window* w = WinNewWindow(160, 110, 400, 300, kEvaluationColour, 1, OnEvaluationClosed);
  if (!w) return;
  WinSetAdviceTopic(w, 96);
  WinMakeModal(w);
  int32_t nation = PlayerNation(seat);
  // Nations outside 0 to 5 count as 0, which keeps the kBriefings index in range.
  if (nation < 0 || nation > 5) nation = 0;
  int32_t x = 0, y = 0;
  LandingCell(seat, &x, &y);
  // Cells whose coordinates sum below 256 get the third briefing text; the others get the fourth.
  const bool variant3 = x + y < 256;
  WinAddLabelId(w, MakeStringId(nation == 5 ? "NWE0" : "NWE1"), 174, kNewsColour, 0, 6, 400);
  int ty = 40;
  if (nation != 5) {
    char line[300];
    // The value shown is (x - y + 255) * 90 / 510. For example, x = 100 and y = 50 give 305 * 90 /
    // 510 = 53.
    xsprintf(line, GetString(MakeStringId("NWE2")), (x - y + 255) * 90 / 510);
    Label* l = WinAddLabel(w, line, 11, kNewsColour, kEvaluationMargin, 40, 400 - 2 * kEvaluationMargin);
    // A one-line position keeps its 20-pixel row; one that wraps pushes the briefing down.
    ty = 40 + (l ? std::max(20, LabelHeight(l) + 9) : 20);
  }
  const int32_t scenario = LiveSettings().scenario;
  auto addLabel = [&](const std::string& text) {
    Label* l = WinAddLabel(w, text.c_str(), 11, kNewsColour, 10, ty, 380);
    // Each label moves the next one down by its own height plus 20 pixels; a failed label leaves
    // ty as it was.
    if (l) ty += LabelHeight(l) + 20;
  };
  if (scenario == 1 || scenario == 2) {
    addLabel(Text(MakeStringId(scenario == 1 ? "NWS1" : "NWS2")));
  } else {
    const BriefingTexts& b = kBriefings[nation];
    addLabel(Text(TextId(b.first)) + Text(TextId(b.second)));
    addLabel(Text(TextId(variant3 ? b.variant3 : b.variant4)));
  }
  // The closing label fills the space down to y = 290, and is added only when some space is left.
  if (scenario == 1 && ty < 290)
    WinAddFixedLabel(w, GetString(MakeStringId("NWE3")), 132, 52, 10, ty, 380, 290 - ty);
}
