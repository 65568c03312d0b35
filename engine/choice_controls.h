// Choice controls: a list of items (text, key, enabled flag, two help texts) with one current
// item. The drop-down is a sunken field that opens a pop-up list of its items over itself when
// pressed; the list box shows every item in a column and selects the row that is clicked. The
// action of a choice is called with the choice and the index that was current before.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/buttons.h"

struct ChoiceItem {
  std::string text;
  int32_t key = 0;
  int16_t enabled = 1;
  bool hasHelp1 = false, hasHelp2 = false;
  std::string help1, help2;
};

class PopupList;

// The toggle's value is the current index, -1 for none; the button's text is always the
// current item's text (a copy).
class ChoiceButton : public ToggleButton {
 public:
  ChoiceButton();
  ChoiceButton(WindowObject* parent, int style, int colour, int x, int y, int width, int height,
               ButtonFn action);
  int32_t Activate() override { return 0; }
  virtual void ClearItems();
  virtual void AddItem(const char* text, int32_t key, int enabled, const char* help1,
                       const char* help2);
  // The item at index, or null for an index outside the items.
  const ChoiceItem* Item(int32_t index) const;
  const char* HelpOf(int32_t index) const;

  std::vector<ChoiceItem> items;  // grows by 10 at a time
  int32_t count = 0;
  int32_t capacity = 0;
  int16_t hoverRow = -1;
};

class DropDown : public ChoiceButton {
 public:
  DropDown(WindowObject* parent, int style, int colour, int x, int y, int width, int height,
           ButtonFn action);
  ~DropDown() override;
  void Draw(int surface, Point origin, const Rect* clip) override;
  MouseResult HandleMouse(int32_t kind, Point point, Point previous) override;
  int HandleKey(int32_t key, int32_t shift) override;
  PopupList* popup = nullptr;  // the list it opened last (not owned)
};

class ListBox : public ChoiceButton {
 public:
  ListBox(WindowObject* parent, int style, int colour, int x, int y, int width, int rowHeight,
          ButtonFn action);
  void Draw(int surface, Point origin, const Rect* clip) override;
  MouseResult HandleMouse(int32_t kind, Point point, Point previous) override;
  int HandleKey(int32_t, int32_t) override { return 0; }
  void ClearItems() override;
  void AddItem(const char* text, int32_t key, int enabled, const char* help1,
               const char* help2) override;
  int32_t rowHeight = 17;  // at least 1
};

// The drop-down's list: a top-level window, not modal, laid over the field. A list whose
// drop-down is gone draws nothing and closes.
class PopupList : public Window {
 public:
  PopupList(ChoiceButton* owner, int hoverRow, int x, int y, int width, int height, int colour);
  ~PopupList() override;
  MouseResult HandleMouse(int32_t kind, Point point, Point previous) override;
  int HandleKey(int32_t, int32_t) override { return 0; }
  void DrawWindow(int surface, const Rect* clip) override;
  int16_t hoverRow = -1;
  ChoiceButton* owner = nullptr;  // not owned
};

void WinChoiceAddItem(ChoiceButton* choice, const char* text, int32_t key, const char* help);
void WinChoiceAddItemHelp(ListBox* list, const char* text, int32_t key, const char* help);
void WinChoiceSelectIndex(ChoiceButton* choice, int32_t index, int notify);
void WinChoiceSelect(ChoiceButton* choice, int32_t index);
void WinChoiceSetIndex(ChoiceButton* choice, int32_t index);
int WinChoiceSelectKeyEx(ChoiceButton* choice, int32_t key, int notify);
int WinChoiceSelectKey(ChoiceButton* choice, int32_t key);
int WinChoiceSetKey(ChoiceButton* choice, int32_t key);
// The current item's key and text; 0 and "" when there is no current item.
int32_t WinChoiceKey(ChoiceButton* choice);
const char* WinChoiceText(ChoiceButton* choice);
int32_t WinChoiceCount(ChoiceButton* choice);
void WinChoiceEnableAll(ChoiceButton* choice);
void WinChoiceDisableKey(ChoiceButton* choice, int32_t key);
DropDown* WinAddDropDownEx(WindowObject* parent, int style, int colour, int x, int y, int width,
                           int height, ButtonFn action);
DropDown* WinAddDropDown(WindowObject* parent, int x, int y, int width, ButtonFn action);
ListBox* WinAddListBox(WindowObject* parent, int style, int colour, int x, int y, int width,
                       int rowHeight, ButtonFn action);
ListBox* WinAddListBoxDefault(WindowObject* parent, int x, int y, int width, ButtonFn action);
void ListBoxLayout(ListBox* list);
// Opens the drop-down's list; the hover row is the one under point when one is given. Null
// when the drop-down has no items.
PopupList* DropDownOpen(DropDown* dropDown, const Point* point);

constexpr SpriteId kDropDownArrowSprite = MakeSpriteId(1, 6);
