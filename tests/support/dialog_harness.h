// Working dialogs headlessly, on top of window_driver.h: finding windows and controls (by id,
// as the front window, by their text), reading what a control shows and holds, clicking and
// choosing through the real controls, stepping frames, reading the command queue as (kind,
// seat, body bytes) for hex fixtures, the boxes a message view builder made, a window's tree
// for a failure message, and a string table whose texts show their own ids.
// Header-only, like the driver beneath it.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <typeinfo>
#include <map>
#include <string>
#include <vector>

#include "dialogs/message_window.h"
#include "engine/byte_order.h"
#include "engine/controls.h"
#include "engine/strings.h"
#include "engine/tree_list.h"
#include "model/command_queue.h"
#include "model/command_record.h"
#include "tests/support/fixture_strings.h"
#include "tests/support/queued_commands.h"
#include "tests/support/window_driver.h"

// ---- Finding ----

inline Window* UiFront() { return WinFirstWindow(); }
inline Window* UiWindow(int32_t id) { return WinFindWindow(id); }

// The first object under root (depth first) that shows the text.
inline WindowObject* UiFindByText(WindowObject* root, const std::string& text) {
  for (WindowObject* c = root ? root->firstChild : nullptr; c; c = c->nextSibling) {
    if (UiText(c) == text) return c;
    if (WindowObject* o = UiFindByText(c, text)) return o;
  }
  return nullptr;
}

// How many open windows show the text somewhere in them.
inline int32_t UiWindowsShowing(const std::string& text) {
  int32_t n = 0;
  for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling))
    if (UiFindByText(w, text)) ++n;
  return n;
}

// ---- Reading ----

inline std::string UiStatusText(WindowObject* o) {
  const char* t = o ? o->GetStatusText() : nullptr;
  return t ? t : "";
}
inline std::string UiTickedText(WindowObject* o) {
  auto* c = dynamic_cast<CheckBox*>(o);
  return c && c->hasCheckedText ? c->checkedText : "";
}
inline bool UiEnabled(WindowObject* o) { return o && o->IsEnabled(); }
inline bool UiTicked(WindowObject* o) {
  auto* t = dynamic_cast<ToggleButton*>(o);
  return t && t->value != 0;
}
struct UiItem {
  std::string text;
  int32_t key;
  bool enabled;
};
inline std::vector<UiItem> UiChoiceItems(WindowObject* o) {
  std::vector<UiItem> items;
  if (auto* c = dynamic_cast<ChoiceButton*>(o))
    for (int32_t i = 0; i < c->count; ++i)
      items.push_back({c->items[size_t(i)].text, c->items[size_t(i)].key, c->items[size_t(i)].enabled != 0});
  return items;
}
struct UiSpin {
  int32_t value, min, max;
};
inline UiSpin UiSpinner(WindowObject* o) {
  auto* s = dynamic_cast<NumberSpinner*>(o);
  return s ? UiSpin{s->value, s->min, s->max} : UiSpin{0, 0, 0};
}
inline Rect UiScreenRect(WindowObject* o) { return WinRectToScreen(o, o->rect); }

// One line per object, indented by depth: its kind, id, rectangle and text.
inline void UiDumpInto(WindowObject* o, int depth, std::string* out) {
  char line[160];
  std::snprintf(line, sizeof line, "%*s%s id %d (%d,%d)-(%d,%d) \"%s\"\n", depth * 2, "",
                typeid(*o).name(), o->id, o->rect.x1, o->rect.y1, o->rect.x2, o->rect.y2,
                UiText(o).c_str());
  *out += line;
  for (WindowObject* c = o->firstChild; c; c = c->nextSibling) UiDumpInto(c, depth + 1, out);
}
inline std::string UiDump(WindowObject* o) {
  std::string out;
  if (o) UiDumpInto(o, 0, &out);
  return out;
}

// ---- Acting ----

// The frames draw every window, so buttons know where they are; each frame also runs the
// close-request pass.
inline void UiStep(int n = 1) {
  for (int i = 0; i < n; ++i) {
    RedrawObjects();
    AdvanceClockMs(kUiFrameMs);
  }
}
inline Point UiCentre(WindowObject* o) {
  const Rect r = UiScreenRect(o);
  return Point{int16_t((r.x1 + r.x2) / 2), int16_t((r.y1 + r.y2) / 2)};
}
// Draws, then clicks the middle of the control.
inline int UiClickOn(WindowObject* o) {
  if (!o) return 0;
  UiStep();
  const Point p = UiCentre(o);
  return UiClick(p.x, p.y);
}
inline int UiRightClickOn(WindowObject* o) {
  if (!o) return 0;
  UiStep();
  const Point p = UiCentre(o);
  return UiRightClick(p.x, p.y);
}
// Clicks into the field and types the text after what it holds.
inline void UiTypeInto(WindowObject* field, const char* text) {
  UiClickOn(field);
  UiType(text);
}
// Opens the drop-down by a press, moves to the item of the key and releases there.
inline bool UiChooseKey(WindowObject* o, int32_t key) {
  auto* d = dynamic_cast<DropDown*>(o);
  if (!d) return false;
  int32_t index = -1;
  for (int32_t i = 0; i < d->count; ++i)
    if (d->items[size_t(i)].key == key) index = i;
  if (index < 0) return false;
  UiStep();
  const Point p = UiCentre(d);
  UiPress(p.x, p.y);
  PopupList* list = d->popup;
  if (!list || d->count <= 0) return false;
  const int row = RectHeight(list->rect) / d->count;
  const int y = list->rect.y1 + row * index + row / 2;
  UiMove(p.x, y, 1);
  UiRelease(p.x, y);
  UiStep();
  return WinChoiceKey(d) == key;
}

// ---- Tree lists ----

// The offset of a shown row from the list's top, walking the shown rows depth first; -1 when
// the node is hidden or not among them.
inline int UiTreeRowTop(TreeNode* first, TreeNode* node, int* y) {
  for (TreeNode* n = first; n; n = n->nextNode) {
    if (n == node) return *y;
    *y += RectHeight(n->rect);
    if (n->expanded)
      if (int found = UiTreeRowTop(n->firstNode, node, y); found >= 0) return found;
  }
  return -1;
}
// The screen point in the middle of a shown row; (-1, -1) when it is not shown.
inline Point UiTreeRowPoint(TreeList* list, TreeNode* node) {
  int y = 0;
  const int top = list && node ? UiTreeRowTop(list->firstNode, node, &y) : -1;
  if (top < 0) return Point{-1, -1};
  const Rect r = UiScreenRect(list);
  return Point{int16_t(r.x1 + RectWidth(node->rect) / 2), int16_t(r.y1 + top + RectHeight(node->rect) / 2)};
}
// Drags the node's row onto the target's row (the marked rows move under the target).
inline bool UiDragNodeOnto(TreeList* list, TreeNode* node, TreeNode* target) {
  const Point from = UiTreeRowPoint(list, node), to = UiTreeRowPoint(list, target);
  if (from.y < 0 || to.y < 0) return false;
  UiDrag(from.x, from.y, to.x, to.y);
  return true;
}
// Drags the node's row out of the tree to a screen point.
inline bool UiDragNodeOut(TreeList* list, TreeNode* node, Point to) {
  const Point from = UiTreeRowPoint(list, node);
  if (from.y < 0) return false;
  UiDrag(from.x, from.y, to.x, to.y);
  return true;
}

// ---- The command queue ----

// Bytes as lower-case hex pairs without separators.
inline std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string s;
  char pair[3];
  for (uint8_t b : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", b);
    s += pair;
  }
  return s;
}

// ---- Message lists ----

struct SeenMessage {
  int32_t id;
  std::vector<int32_t> ints;
  std::vector<std::string> texts;
  bool operator==(const SeenMessage&) const = default;
};
inline std::vector<SeenMessage> ListContents(const MessageList* list) {
  std::vector<SeenMessage> out;
  for (const MessageRecord* r = list ? list->head : nullptr; r; r = MessageNext(r))
    out.push_back({r->id, r->ints, r->texts});
  return out;
}

// ---- Message views ----

struct ViewItem {
  std::string text;  // the box's label, empty without one
  int width, height;
};
inline std::vector<ViewItem> ViewItems(const WindowObject* view) {
  std::vector<ViewItem> items;
  for (WindowObject* box = view->firstChild; box; box = box->nextSibling) {
    auto* label = dynamic_cast<Label*>(box->firstChild);
    items.push_back({label ? label->labelText : "", RectWidth(box->rect), RectHeight(box->rect)});
  }
  return items;
}

// ---- Texts that show their ids ----

// Each text becomes its id, followed by its conversions in brackets when it has any
// ("MC04(%d)" composes to "MC04(12)"), so a composed control text says which string it came
// from and what filled it. Ids the file lacks stay "STRING NOT FOUND".
inline StringEntries EchoEntries(const StringEntries& entries) {
  StringEntries echo;
  for (const auto& [id, real] : entries) {
    std::string conversions;
    for (const char* p = real.c_str(); *p; ++p) {
      if (*p != '%') continue;
      if (p[1] == '%') {
        ++p;
        continue;
      }
      const char* q = p + 1;
      while (*q && !std::strchr("diuxXocs", *q)) ++q;
      if (!*q) break;
      if (!conversions.empty()) conversions += ",";
      conversions.append(p, size_t(q - p + 1));
      p = q;
    }
    echo.emplace_back(id, conversions.empty() ? id : id + "(" + conversions + ")");
  }
  return echo;
}

// Loads the echo of the game's string file as the table for the scope of a test.
class EchoStrings {
 public:
  explicit EchoStrings(const char* file = "ENGLISH.STR")
      : scope_(EchoEntries(StringFileEntries(GameStringFileBytes(file)))) {}

 private:
  ScopedStringFile scope_;
};
