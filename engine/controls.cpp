// Plain controls. Labels, boxes and lines ignore SetEnabled and so never take the focus;
// images and gauges stay off unless a caller switches them on. The edit field keeps its text
// in a string of at most maxLength characters, never more than fits one line of its width.
#include "engine/controls.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "engine/sprite_groups.h"
#include "engine/timebase.h"

namespace {
constexpr int kFrameColour = 239;
constexpr int kFieldColour = 211;
constexpr int kFocusColour = 224;
constexpr int kSelectionDarkColour = 239;
constexpr int kRefusedColour = 52;  // the red of the windows' refusal lines
constexpr uint8_t kEditAlignClear = 0xE7;  // edit fields are always left-aligned
constexpr int kImageHitWidth = 10;
constexpr int kImageHitHeight = 20;
constexpr uint32_t kCaretBlinkBit = 4;     // BIOS tick bit 2: a period of 8 ticks
constexpr size_t kCaretMaxText = 100;      // no caret in texts this long
// Draw shows and measures only this many leading characters, so a caret or selection edge past
// them is placed at the end of the shown part.
constexpr size_t kDrawTextMax = 299;
// Typed characters above 127 are the fonts' accented letters (the keyboard follows the
// player's layout), which an ordinary field takes as it takes ASCII.
constexpr int32_t kFirstAccented = 128;
// Keys whose low 16 bits are zero carry one of these scan codes in their high 16 bits, which
// HandleKey reads as key >> 16.
constexpr int32_t kScanLeft = 0x4B, kScanRight = 0x4D, kScanHome = 0x47, kScanEnd = 0x4F,
                  kScanDelete = 0x53;

// Moves a parent-relative rectangle by origin into screen coordinates.
Rect ScreenRect(const Rect& r, Point origin) { return OffsetRect(r, origin.x, origin.y); }
}  // namespace

// ---- Box ----

BoxControl::BoxControl() = default;

// The corner rectangle is handed on as position, width and height.
BoxControl::BoxControl(WindowObject* parentObject, const Rect& r, int colourIndex, int styleBits)
    : WindowObject(parentObject, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1),
      colour(uint8_t(colourIndex)),
      style(uint8_t(styleBits)) {}

void BoxControl::Draw(int surface, Point origin, const Rect* clip) {
  Rect r = ScreenRect(rect, origin);
  // The box itself is drawn only when the masked style equals kBoxDraw, its rectangle is not empty
  // and it meets the clip; without a bevel, the sunken-or-filled bit chooses a fill over a frame.
  if (!RectIsEmpty(r) && (!clip || RectsOverlap(r, *clip)) && (style & kBoxStyleMask) == kBoxDraw) {
    if (style & kBoxBevel) {
      DrawBevelBox(surface, &r, colour, (style & kBoxSunkenOrFilled) != 0, clip);
    } else if (style & kBoxSunkenOrFilled) {
      FillRect(surface, &r, colour, clip);
    } else {
      FrameRect(surface, &r, colour, clip);
    }
  }
  // Children are drawn even when the box itself was skipped.
  WindowObject::Draw(surface, origin, clip);
}

BoxControl* WinAddBox(WindowObject* parent, const Rect& r, int colour, int style) {
  // Allocation failure gives null instead of throwing.
  return new (std::nothrow) BoxControl(parent, r, colour, style);
}

// ---- Image ----

ImageControl::ImageControl(WindowObject* parentObject, int px, int py, SpriteId sprite)
    : WindowObject(parentObject, px, py, kImageHitWidth, kImageHitHeight),
      x(int16_t(px)),
      y(int16_t(py)),
      spriteId(sprite) {
  // The sprite is requested for the control's lifetime and released by the destructor.
  RequestSprite(spriteId);
  LoadSpr(0);
}

ImageControl::~ImageControl() { ReleaseSprite(spriteId); }

// Drawing uses the stored x and y; the rectangle is only the fixed 10 by 20 hit area set by the
// constructor.
void ImageControl::Draw(int surface, Point origin, const Rect* clip) {
  DrawSprite(surface, spriteId, x + origin.x, y + origin.y, clip);
}

ImageControl* WinAddImage(WindowObject* parent, int x, int y, SpriteId sprite) {
  return new (std::nothrow) ImageControl(parent, x, y, sprite);
}

// ---- Line ----

LineControl::LineControl() = default;

LineControl::LineControl(WindowObject* parentObject, int x1, int y1, int x2, int y2, int c)
    : WindowObject(parentObject, 0, 0, 0, 0),
      p1{int16_t(x1), int16_t(y1)},
      p2{int16_t(x2), int16_t(y2)},
      colour(uint8_t(c)) {
  // The rectangle bounds both end points, widened by one pixel on an axis where they are equal, so
  // a level or upright line still has a non-empty rectangle: (5,10) to (40,10) gives 5,10 to
  // 40,11.
  int left = std::min(x1, x2), top = std::min(y1, y2);
  int right = std::max(x1, x2), bottom = std::max(y1, y2);
  if (right == left) ++right;
  if (bottom == top) ++bottom;
  rect = Rect{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
}

void LineControl::Draw(int surface, Point origin, const Rect* clip) {
  DrawLine(surface, OffsetPoint(p1, origin.x, origin.y), OffsetPoint(p2, origin.x, origin.y),
           colour, kLineSolid, clip);
}

LineControl* WinAddLine(WindowObject* parent, int x1, int y1, int x2, int y2, int colour) {
  return new (std::nothrow) LineControl(parent, x1, y1, x2, y2, colour);
}

// ---- Gauge ----

Gauge::Gauge() = default;

Gauge::Gauge(WindowObject* parentObject, int x, int y, int w, int h, int c)
    : WindowObject(parentObject, x, y, w, h), colour(uint8_t(c)) {}

int32_t Gauge::FillWidth() const {
  // The product is taken in 64 bits so a large value cannot overflow, and a max of zero or less
  // divides by 1: width 100, value 30, max 120 gives 25 pixels.
  return int32_t(int64_t(RectWidth(rect)) * value / (max > 0 ? max : 1));
}

void Gauge::Draw(int surface, Point origin, const Rect* clip) {
  Rect r = ScreenRect(rect, origin);
  Rect fill{r.x1, r.y1, int16_t(r.x1 + FillWidth()), r.y2};
  FillRect(surface, &fill, colour, clip);
  FrameRect(surface, &r, kFrameColour, clip);
}

void WinGaugeSetValue(Gauge* gauge, int32_t value) {
  // WinGaugeSetMax keeps max at least 1, so the clamp's bounds stay ordered.
  value = std::clamp(value, int32_t(0), gauge->max);
  if (value == gauge->value) return;
  // The gauge is marked for redrawing only when the filled width in pixels changes: width 100, max
  // 1000, value 3 to 5 stays at 0 pixels and marks nothing.
  int32_t before = gauge->FillWidth();
  gauge->value = value;
  if (gauge->FillWidth() != before) gauge->dirty = 1;
}

void WinGaugeSetMax(Gauge* gauge, int32_t max) {
  // Max is raised to at least 1 and to the current value, so the value stays in range without
  // being changed.
  if (max <= 0) max = 1;
  if (max < gauge->value) max = gauge->value;
  if (max == gauge->max) return;
  int32_t before = gauge->FillWidth();
  gauge->max = max;
  if (gauge->FillWidth() != before) gauge->dirty = 1;
}

// ---- Label ----

Label::Label() = default;

Label::Label(WindowObject* parentObject, const char* labelTextIn, int styleIn, int colourIn,
             int x, int y, int widthIn)
    : WindowObject(nullptr, x, y, 0, 0), colour(uint8_t(colourIn)), style(uint8_t(styleIn)) {
  // An automatic width runs to the right edge of the parent, or of the screen without a parent.
  if (widthIn == AutoWidth())
    widthIn = (parentObject ? RectWidth(parentObject->rect) : kScreenWidth) - x;
  width = widthIn;
  // The height is one line of the style's font.
  rect = Rect{int16_t(x), int16_t(y), int16_t(x + widthIn), int16_t(y + FontLineHeight(style))};
  if (parentObject) WinAddChild(parentObject, this);
  WinSetLabelText(this, labelTextIn);
}

TextBlock Label::Block(const Rect& screen) const {
  // A label that was given no text hands a null text to the block, unlike an empty one.
  return TextBlock{screen.x1, screen.y1, width, colour, style,
                   hasText ? labelText.c_str() : nullptr};
}

void Label::Draw(int surface, Point origin, const Rect* clip) {
  TextBlock b = Block(ScreenRect(rect, origin));
  DrawText(surface, &b, clip);
}

FixedLabel::FixedLabel(WindowObject* parentObject, const char* t, int styleIn, int colourIn,
                       int x, int y, int widthIn, int height)
    : Label(parentObject, t, styleIn, colourIn, x, y, widthIn) {
  // A fixed label keeps the computed width but takes the given height instead of one line.
  rect.y2 = int16_t(rect.y1 + height);
}

void FixedLabel::Draw(int surface, Point origin, const Rect* clip) {
  Rect r = ScreenRect(rect, origin);
  // The clip is narrowed to the label's rectangle, so text laid out below the fixed height is not
  // drawn; nothing is drawn when they do not meet.
  Rect c = clip ? RectIntersect(r, *clip) : r;
  if (RectIsEmpty(c)) return;
  TextBlock b = Block(r);
  DrawText(surface, &b, &c);
}

Label* WinAddLabel(WindowObject* parent, const char* text, int style, int colour, int x, int y,
                   int width) {
  return new (std::nothrow) Label(parent, text, style, colour, x, y, width);
}

Label* WinAddLabelId(WindowObject* parent, StringId id, int style, int colour, int x, int y,
                     int width) {
  return WinAddLabel(parent, GetString(id), style, colour, x, y, width);
}

FixedLabel* WinAddFixedLabel(WindowObject* parent, const char* text, int style, int colour, int x,
                             int y, int width, int height) {
  return new (std::nothrow) FixedLabel(parent, text, style, colour, x, y, width, height);
}

void WinSetLabelText(Label* label, const char* text) {
  if (!label) return;
  // A null text is kept apart from an empty text through hasText.
  label->hasText = text != nullptr;
  label->labelText = text ? text : "";
  label->dirty = 1;
}

Rect WinLabelTextRect(Label* label) {
  // The text is laid out at (0, 0), so the bounds are relative to the label's own origin.
  TextBlock b = label->Block(Rect{0, 0, 0, 0});
  return *MeasureText(&b);
}

// ---- Edit field ----

EditField::EditField(WindowObject* parentObject, const char* initial, int styleIn, int colourIn,
                     int32_t maxLengthIn, int x, int y, int widthIn, EditChangeFn change,
                     int32_t userIn)
    : WindowObject(parentObject, x - 2, y - 1, widthIn + 4, FontLineHeight(styleIn) + 2),
      colour(uint8_t(colourIn)),
      style(uint8_t(styleIn & kEditAlignClear)),
      maxLength(maxLengthIn < 0 ? 0 : maxLengthIn),
      width(widthIn),
      changeFn(change),
      user(userIn) {
  // Unlike labels, boxes and lines, the field is enabled so it can take the focus.
  SetEnabled(1);
  buffer = initial ? initial : "";
  // An initial text longer than maxLength is cut; the whole text starts selected with the caret at
  // its end, and the change callback is called once so the caller sees the starting text.
  if (int32_t(buffer.size()) > maxLength) buffer.resize(size_t(maxLength));
  selStart = 0;
  selEnd = caret = int32_t(buffer.size());
  if (changeFn) changeFn(this, user);
}

// Entering by Tab selects the whole text.
void EditField::FocusByTab() {
  selStart = 0;
  selEnd = int32_t(buffer.size());
  caret = selEnd;
}

void EditField::Draw(int surface, Point origin, const Rect* clip) {
  Rect r = ScreenRect(rect, origin);
  std::string shown = buffer.substr(0, kDrawTextMax);
  // Masking replaces each character with '*', and the caret and selection are measured on that
  // masked text, so they line up with what is shown.
  if (masked) shown.assign(shown.size(), '*');
  TextBlock b{int16_t(r.x1 + 2), int16_t(r.y1 + 2), width, colour, style, shown.c_str()};
  // Pixel offset of the right edge of the first index characters, measured with the same block;
  // the index is clamped to the shown text and the result is at least 0.
  auto rightEdgeAt = [&](int32_t index) {
    std::string part = shown.substr(0, size_t(std::clamp(index, 0, int32_t(shown.size()))));
    TextBlock m = b;
    m.text = part.c_str();
    const Rect* bounds = MeasureText(&m);
    return std::max(0, bounds->x2 - b.x);
  };
  // The field's background is filled only while it is enabled.
  if (IsEnabled()) FillRect(surface, &r, kFieldColour, clip);
  if (focus) {
    FrameRect(surface, &r, full ? kRefusedColour : kFocusColour, clip);
    if (selStart != selEnd) {
      int selColour = (colour == 224 || colour == 96 || colour == 211) ? kSelectionDarkColour
                                                                        : kFocusColour;
      Rect sel{int16_t(b.x + rightEdgeAt(selStart)), int16_t(r.y1 + 1),
               int16_t(b.x + rightEdgeAt(selEnd)), int16_t(r.y2 - 1)};
      FillRect(surface, &sel, selColour, clip);
    }
  }
  DrawText(surface, &b, clip);
  // The caret is drawn only with the focus, no selection, the blink bit set and fewer than
  // kCaretMaxText characters, as a '|' three pixels left of the edge.
  if (focus && selStart == selEnd && (BiosTicks() & kCaretBlinkBit) &&
      buffer.size() < kCaretMaxText) {
    TextBlock c = b;
    c.x = int16_t(b.x + rightEdgeAt(caret) - 3);
    c.text = "|";
    DrawText(surface, &c, clip);
  }
  // The field marks itself for redrawing after every draw, which lets the caret's blink show.
  dirty = 1;
}

MouseResult EditField::HandleMouse(int32_t kind, Point point, Point) {
  // While the mouse is captured, every event goes to the field, even outside its rectangle.
  if (PointInRect(point, rect) || (kind & kMouseCaptured)) return this;
  return nullptr;
}

void EditField::DeleteSelection() {
  // The refusal state ends only when characters are actually removed.
  if (selEnd > selStart) full = 0;
  buffer.erase(size_t(selStart), size_t(selEnd - selStart));
  selEnd = selStart;
  caret = selStart;
}

bool EditField::Fits() {
  TextBlock b{0, 0, width, colour, style, buffer.c_str()};
  const Rect* m = MeasureText(&b);
  // The text fits when it measures no wider than the rectangle less 2 and no taller than the
  // rectangle plus 2, that is one line.
  return m->x2 - m->x1 <= RectWidth(rect) - 2 && m->y2 - m->y1 <= RectHeight(rect) + 2;
}

int EditField::HandleKey(int32_t key, int32_t) {
  const int32_t length = int32_t(buffer.size());
  dirty = 1;
  bool printable;
  // An identifier-only field takes ASCII letters, digits and '_'; any other field takes printable
  // ASCII and codes 128 to 255.
  if (identifierOnly)
    printable = key < 128 && key >= 0 && (std::isalnum(key) || key == '_');
  else
    printable = (key >= 32 && key <= 126) || (key >= kFirstAccented && key <= 255);
  bool handled = false;
  if (printable) {
    const bool replacing = selStart != selEnd;
    if (replacing) DeleteSelection();  // at the maximum, the key only deletes the selection
    // Length was taken before the selection was deleted, so with maxLength 5, "abcde" and "bc"
    // selected, typing x leaves "ade".
    if (length >= maxLength) {
      if (!replacing) full = 1;
    } else if (!full) {
      buffer.insert(buffer.begin() + caret, char(key));
      ++caret;
      selStart = selEnd = caret;
      // The character is inserted and then measured; if the text no longer fits, the insertion is
      // undone and the field refuses further letters.
      if (!Fits()) {
        --caret;
        buffer.erase(size_t(caret), 1);
        selStart = selEnd = caret;
        full = 1;
      }
    }
    handled = true;
  } else if ((key & 0xFFFF) == 0 || key == kKeyBackspace) {
    int32_t scan = key >> 16;
    bool moves = scan == kScanLeft || scan == kScanRight || scan == kScanHome || scan == kScanEnd;
    bool deletes = scan == kScanDelete || key == kKeyBackspace;
    if (selStart != selEnd && deletes) {
      DeleteSelection();
    } else {
      // A move key with a selection first puts the caret at the selection's end and then moves:
      // selection 2 to 5 with Left gives caret 4.
      if (selStart != selEnd && moves) {
        selStart = selEnd;
        caret = selEnd;
      }
      int32_t n = int32_t(buffer.size());
      if (scan == kScanLeft && caret > 0) --caret;
      if (scan == kScanRight && caret < n) ++caret;
      if (scan == kScanHome) caret = 0;
      if (scan == kScanEnd) caret = n;
      if (scan == kScanDelete && caret < n) buffer.erase(size_t(caret), 1);
      if (key == kKeyBackspace && caret > 0) buffer.erase(size_t(--caret), 1);
      // Comparing with the length before the key clears the refusal state only when Delete or
      // Backspace removed a character.
      if (int32_t(buffer.size()) < n) full = 0;
      if (moves || deletes) selStart = selEnd = caret;
    }
    handled = true;
  }
  // The callback runs after every handled key, moves included.
  if (handled && changeFn) changeFn(this, user);
  return handled ? 1 : 0;
}

EditField* WinAddEditField(WindowObject* parent, const char* text, int style, int colour,
                           int32_t maxLength, int x, int y, int width, EditChangeFn changeFn,
                           int32_t user) {
  // A field needs a parent; without one nothing is created.
  if (!parent) return nullptr;
  return new (std::nothrow)
      EditField(parent, text, style, colour, maxLength, x, y, width, changeFn, user);
}
