// Items are copied into the choice; the button's text is a copy of the current item's text, so
// clearing the items never leaves it pointing at freed storage. An index outside the items
// reads as no current item.
#include "engine/choice_controls.h"

#include <new>

#include "engine/font.h"
#include "engine/host.h"

namespace {
constexpr int kChoiceGrowth = 10;
constexpr int kFieldColour = 211;
constexpr int kFieldDisabledColour = 215;
constexpr int kFocusTextColour = 224;
constexpr int kCurrentRowColour = 52;
constexpr int kListFrameColour = 239;
constexpr int kListRowColour = 239;
constexpr int kListHoverColour = 224;
constexpr int kListDisabledColour = 215;
constexpr int kPopupColour = 211;
constexpr int kArrowInset = 6;
constexpr int kDefaultStyle = 11;
constexpr int kDefaultColour = 239;

// A row is one text line plus 2 pixels; both drop-down heights and list rows use it.
int RowHeightOf(int style) { return FontLineHeight(style) + 2; }
}  // namespace

// ---- ChoiceButton ----

ChoiceButton::ChoiceButton() { value = -1; }

// Starts with value -1, which means no current item.
ChoiceButton::ChoiceButton(WindowObject* parentObject, int styleIn, int colourIn, int x, int y,
                           int width, int height, ButtonFn actionIn)
    : ToggleButton(parentObject, "", styleIn, colourIn, x, y, width, height, actionIn, 0, -1) {}

// Leaves value and label as they are. Any index is then outside the items, so it reads as no
// current item.
void ChoiceButton::ClearItems() {
  items.clear();
  count = 0;
  capacity = 0;
}

void ChoiceButton::AddItem(const char* itemText, int32_t key, int itemEnabled, const char* help1,
                           const char* help2) {
  // Capacity grows in steps of 10 and is reserved ahead of the push. count always matches the
  // number of items.
  if (count == capacity) {
    capacity += kChoiceGrowth;
    items.reserve(size_t(capacity));
  }
  ChoiceItem item;
  item.text = itemText ? itemText : "";
  item.key = key;
  item.enabled = int16_t(itemEnabled != 0);
  item.hasHelp1 = help1 != nullptr;
  item.hasHelp2 = help2 != nullptr;
  if (help1) item.help1 = help1;
  if (help2) item.help2 = help2;
  items.push_back(std::move(item));
  ++count;
  // While there is no current item, each added item is tried as the current one without notifying.
  // A disabled item is refused, so the next item added is tried in its place.
  if (value == -1) WinChoiceSetIndex(this, count - 1);
}

// Returns null for -1 and for any index at or past count.
const ChoiceItem* ChoiceButton::Item(int32_t index) const {
  return index >= 0 && index < count ? &items[size_t(index)] : nullptr;
}

// Enabled items show their first help text and disabled items their second. A missing text or an
// index out of range gives "".
const char* ChoiceButton::HelpOf(int32_t index) const {
  const ChoiceItem* item = Item(index);
  if (!item) return "";
  if (item->enabled) return item->hasHelp1 ? item->help1.c_str() : "";
  return item->hasHelp2 ? item->help2.c_str() : "";
}

void WinChoiceAddItem(ChoiceButton* choice, const char* text, int32_t key, const char* help) {
  choice->AddItem(text, key, 1, help, nullptr);
}

// Lays the list out again so its height covers the new row.
void WinChoiceAddItemHelp(ListBox* list, const char* text, int32_t key, const char* help) {
  WinChoiceAddItem(list, text, key, help);
  ListBoxLayout(list);
}

// Does nothing when the index is already current, out of range or disabled. Otherwise the label
// copies the item's text, and the action, if notified, receives the previous index as its user
// value.
void WinChoiceSelectIndex(ChoiceButton* choice, int32_t index, int notify) {
  if (index == choice->value) return;
  const ChoiceItem* item = choice->Item(index);
  if (!item || !item->enabled) return;
  int32_t previous = choice->value;
  choice->value = index;
  choice->label = item->text;
  choice->dirty = 1;
  if (notify && choice->action) choice->action(choice, previous);
}

void WinChoiceSelect(ChoiceButton* choice, int32_t index) { WinChoiceSelectIndex(choice, index, 1); }
void WinChoiceSetIndex(ChoiceButton* choice, int32_t index) { WinChoiceSelectIndex(choice, index, 0); }

// Uses the first item whose key matches. It returns 1 even when that item is disabled and the
// selection is refused, and 0 only when no item has the key.
int WinChoiceSelectKeyEx(ChoiceButton* choice, int32_t key, int notify) {
  for (int32_t i = 0; i < choice->count; ++i) {
    if (choice->items[size_t(i)].key == key) {
      WinChoiceSelectIndex(choice, i, notify);
      return 1;
    }
  }
  return 0;
}

int WinChoiceSelectKey(ChoiceButton* choice, int32_t key) { return WinChoiceSelectKeyEx(choice, key, 1); }
int WinChoiceSetKey(ChoiceButton* choice, int32_t key) { return WinChoiceSelectKeyEx(choice, key, 0); }

// Gives 0 when there is no current item, which looks the same as an item whose key is 0.
int32_t WinChoiceKey(ChoiceButton* choice) {
  const ChoiceItem* item = choice ? choice->Item(choice->value) : nullptr;
  return item ? item->key : 0;
}

const char* WinChoiceText(ChoiceButton* choice) {
  const ChoiceItem* item = choice ? choice->Item(choice->value) : nullptr;
  return item ? item->text.c_str() : "";
}

int32_t WinChoiceCount(ChoiceButton* choice) { return choice ? choice->count : 0; }

// Enables every item but does not change the current item.
void WinChoiceEnableAll(ChoiceButton* choice) {
  for (ChoiceItem& item : choice->items) item.enabled = 1;
}

// Disables every item with this key. If the current item was among them, the first enabled item
// becomes current with notification. If no item is enabled, or there was no current item, nothing
// else changes.
void WinChoiceDisableKey(ChoiceButton* choice, int32_t key) {
  for (ChoiceItem& item : choice->items)
    if (item.key == key) item.enabled = 0;
  const ChoiceItem* current = choice->Item(choice->value);
  if (!current || current->enabled) return;
  for (int32_t i = 0; i < choice->count; ++i) {
    if (choice->items[size_t(i)].enabled) {
      WinChoiceSelectIndex(choice, i, 1);
      return;
    }
  }
}

// ---- DropDown ----

DropDown::DropDown(WindowObject* parentObject, int styleIn, int colourIn, int x, int y, int width,
                   int height, ButtonFn actionIn)
    : ChoiceButton(parentObject, styleIn, colourIn, x, y, width, height, actionIn) {}

// Detaches the popup before closing it, so the popup no longer refers to this drop-down; a popup
// with no owner closes itself.
DropDown::~DropDown() {
  if (popup) {
    popup->owner = nullptr;
    popup->Close();
  }
}

void DropDown::Draw(int surface, Point origin, const Rect* clip) {
  hotRect = rect;
  Rect r = OffsetRect(rect, origin.x, origin.y);
  DrawBevelBox(surface, &r, IsEnabled() ? kFieldColour : kFieldDisabledColour, 1, clip);
  DrawSprite(surface, kDropDownArrowSprite, r.x2 - kArrowInset, (r.y1 + r.y2) / 2, clip);
  int y = r.y1 + RectHeight(r) / 2 - FontLineHeight(style) / 2 + 1;
  TextBlock b{r.x1, int16_t(y), RectWidth(r), uint8_t(focus ? kFocusTextColour : colour), style,
              label.c_str()};
  DrawText(surface, &b, clip);
}

// Hit-tests against rect, not hotRect. A left press on an enabled drop-down opens the popup and
// returns it, so the popup receives the following mouse events; the point is first moved by the
// parent's origin.
MouseResult DropDown::HandleMouse(int32_t kind, Point point, Point) {
  bool inside = PointInRect(point, rect);
  if (inside && (kind & kMouseKindMask) == kMousePressLeft && IsEnabled()) {
    Point screen = OffsetPoint(point, WinParentOrigin(this).x, WinParentOrigin(this).y);
    if (PopupList* list = DropDownOpen(this, &screen)) return list;
  }
  return inside ? this : nullptr;
}

int DropDown::HandleKey(int32_t key, int32_t) {
  // 'n' and 'p' open the popup with no pointer row. The key is consumed even when there are no
  // items.
  if (key != 'n' && key != 'p') return 0;
  if (count > 0) DropDownOpen(this, nullptr);
  return 1;
}

// The popup grows upward and downward so that the current row covers the drop-down. With 5 items,
// current item 2 and h = 12, the top moves up 24 and the bottom down 24; if the drop-down is one
// row high, that gives 5 rows of 12.
PopupList* DropDownOpen(DropDown* dropDown, const Point* point) {
  if (!dropDown || dropDown->count <= 0) return nullptr;
  int h = RowHeightOf(dropDown->style);
  Rect r = WinRectToScreen(dropDown, dropDown->rect);
  int current = dropDown->value >= 0 && dropDown->value < dropDown->count ? dropDown->value : -1;
  if (current >= 0) {
    r.y1 = int16_t(r.y1 - current * h);
    r.y2 = int16_t(r.y2 + (dropDown->count - current - 1) * h);
  } else {
    r.y2 = int16_t(r.y2 + (dropDown->count - 1) * h);
  }
  int hover = current >= 0 ? current : 0;
  // When a point is given, the hover row is taken from where the pointer falls in the popup, each
  // row being an equal share of its height.
  if (point) {
    int rowHeight = RectHeight(r) / dropDown->count;
    hover = rowHeight > 0 ? (point->y - r.y1) / rowHeight : 0;
  }
  dropDown->hoverRow = int16_t(hover);
  // An existing popup is detached and closed before the new one replaces it.
  if (dropDown->popup) {
    dropDown->popup->owner = nullptr;
    dropDown->popup->Close();
  }
  dropDown->popup = new (std::nothrow)
      PopupList(dropDown, hover, r.x1, r.y1, RectWidth(r), RectHeight(r), kPopupColour);
  return dropDown->popup;
}

// ---- PopupList ----

PopupList::PopupList(ChoiceButton* ownerButton, int hover, int x, int y, int width, int height,
                     int colourIn)
    : Window(x, y, width, height, colourIn, 0, nullptr), hoverRow(int16_t(hover)), owner(ownerButton) {}

PopupList::~PopupList() {
  // Clears the drop-down's pointer only while it still points at this popup, so a replaced popup
  // cannot clear its successor.
  if (auto* d = dynamic_cast<DropDown*>(owner); d && d->popup == this) d->popup = nullptr;
}

MouseResult PopupList::HandleMouse(int32_t kind, Point point, Point) {
  // A popup with no owner closes at the first event.
  if (!owner) {
    Close();
    return this;
  }
  ChoiceButton* choice = owner;
  // Any event outside closes the popup and passes the event on to the choice.
  if (!PointInRect(point, rect)) {
    Close();
    return choice;
  }
  int32_t rowHeight = choice->count > 0 ? RectHeight(rect) / choice->count : 0;
  if (rowHeight <= 0) {
    if ((kind & kMouseKindMask) == kMouseReleaseLeft) {
      Close();
      return choice;
    }
    return this;
  }
  int row = (point.y - rect.y1) / rowHeight;
  // When the hover row changes, that item's help text is shown as the map tip.
  if (row != hoverRow) {
    hoverRow = int16_t(row);
    EngineHooks().ShowMapTip(choice->HelpOf(row));
    dirty = 1;
  }
  if ((kind & kMouseKindMask) == kMouseReleaseLeft) {
    // The item is looked up before Close. A release on a disabled row closes the popup without
    // changing the selection.
    const ChoiceItem* item = choice->Item(hoverRow);
    Close();
    if (item && item->enabled) WinChoiceSelectIndex(choice, hoverRow, 1);
    return choice;
  }
  return this;
}

void PopupList::DrawWindow(int surface, const Rect* clip) {
  if (!owner) {
    Close();
    return;
  }
  FillRect(surface, &rect, kPopupColour, clip);
  FrameRect(surface, &rect, kListFrameColour, clip);
  int line = FontLineHeight(owner->style);
  // The first row is centred within the drop-down's own height, and rows then step by line + 2,
  // the same as RowHeightOf.
  int y = rect.y1 + RectHeight(owner->rect) / 2 - line / 2 + 1;
  for (int32_t i = 0; i < owner->count; ++i, y += line + 2) {
    const ChoiceItem& item = owner->items[size_t(i)];
    int c = !item.enabled ? kListDisabledColour : i == hoverRow ? kListHoverColour : kListRowColour;
    TextBlock b{rect.x1, int16_t(y), RectWidth(rect), uint8_t(c), owner->style, item.text.c_str()};
    DrawText(surface, &b, clip);
  }
}

// ---- ListBox ----

ListBox::ListBox(WindowObject* parentObject, int styleIn, int colourIn, int x, int y, int width,
                 int rowHeightIn, ButtonFn actionIn)
    : ChoiceButton(parentObject, styleIn, colourIn, x, y, width, rowHeightIn < 1 ? 1 : rowHeightIn,
                   actionIn),
      rowHeight(rowHeightIn < 1 ? 1 : rowHeightIn) {}

// Row i is drawn at y1 + i * rowHeight, and the current row is drawn in its own colour.
void ListBox::Draw(int surface, Point origin, const Rect* clip) {
  hotRect = rect;
  Rect r = OffsetRect(rect, origin.x, origin.y);
  for (int32_t i = 0; i < count; ++i) {
    int c = i == value ? kCurrentRowColour : colour;
    TextBlock b{r.x1, int16_t(r.y1 + i * rowHeight), RectWidth(r), uint8_t(c), style,
                items[size_t(i)].text.c_str()};
    DrawText(surface, &b, clip);
  }
}

// Leaving the list clears the hover row. Rows past the last item count as none, and a release on
// an enabled row selects it with notification.
MouseResult ListBox::HandleMouse(int32_t kind, Point point, Point) {
  if (!PointInRect(point, rect)) {
    if (hoverRow >= 0) {
      hoverRow = -1;
      dirty = 1;
    }
    return nullptr;
  }
  int row = (point.y - rect.y1) / rowHeight;
  if (row >= count) row = -1;
  if (row != hoverRow) {
    hoverRow = int16_t(row);
    EngineHooks().ShowMapTip(row >= 0 ? HelpOf(row) : "");
    dirty = 1;
  }
  if ((kind & kMouseKindMask) == kMouseReleaseLeft && row >= 0 && items[size_t(row)].enabled)
    WinChoiceSelectIndex(this, row, 1);
  return this;
}

// Both clearing and adding lay the list out again, so its height always follows count.
void ListBox::ClearItems() {
  ChoiceButton::ClearItems();
  ListBoxLayout(this);
}

void ListBox::AddItem(const char* itemText, int32_t key, int itemEnabled, const char* help1,
                      const char* help2) {
  ChoiceButton::AddItem(itemText, key, itemEnabled, help1, help2);
  ListBoxLayout(this);
}

// The height is count * rowHeight: 3 rows of 14 give 42, and an empty list gives 0.
void ListBoxLayout(ListBox* list) {
  Rect r = list->rect;
  r.y2 = int16_t(r.y1 + list->count * list->rowHeight);
  list->SetRect(r);
}

// ---- Creation ----

DropDown* WinAddDropDownEx(WindowObject* parent, int style, int colour, int x, int y, int width,
                           int height, ButtonFn action) {
  return new (std::nothrow) DropDown(parent, style, colour, x, y, width, height, action);
}

DropDown* WinAddDropDown(WindowObject* parent, int x, int y, int width, ButtonFn action) {
  // The default height is one row of the default style.
  return WinAddDropDownEx(parent, kDefaultStyle, kDefaultColour, x, y, width,
                          RowHeightOf(kDefaultStyle), action);
}

ListBox* WinAddListBox(WindowObject* parent, int style, int colour, int x, int y, int width,
                       int rowHeight, ButtonFn action) {
  return new (std::nothrow) ListBox(parent, style, colour, x, y, width, rowHeight, action);
}

ListBox* WinAddListBoxDefault(WindowObject* parent, int x, int y, int width, ButtonFn action) {
  return WinAddListBox(parent, kDefaultStyle, kDefaultColour, x, y, width,
                       RowHeightOf(kDefaultStyle), action);
}
