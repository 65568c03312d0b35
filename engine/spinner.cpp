// The spinner is a label, so it is never enabled and its arrows are drawn in the disabled
// face colour, each with a small triangle in the text colour. Holding an arrow applies the
// step on every mouse event, and the input step sends one every frame, so the value moves
// once per frame, the press included.
#include "engine/spinner.h"

#include <algorithm>

#include "engine/compose.h"
#include "platform/keyboard.h"

namespace {
constexpr int kArrowWidth = 12;
// The text area stops 14 pixels short of the right edge, 2 more than the 12-pixel arrow column, so
// the digits never run under the arrows.
constexpr int kTextInset = 14;
constexpr int kArrowColour = 211;
constexpr int kArrowDisabledColour = 215;
constexpr int kPercentMax = 100;

constexpr int kMarkRows = 3;

// A small triangle in the middle of an arrow box, pointing up or down.
void DrawArrowMark(int surface, const Rect& box, bool up, int colour, const Rect* clip) {
  // Half the box height less a border, kept to 1..3 rows: a 10-pixel box gives (10 - 2) / 2 = 4,
  // clamped to 3, and a 3-pixel box still gets one row.
  const int rows = std::clamp((RectHeight(box) - 2) / 2, 1, kMarkRows);
  const int cx = box.x1 + (RectWidth(box) - 1) / 2;
  const int top = box.y1 + (RectHeight(box) - rows) / 2;
  for (int i = 0; i < rows; ++i) {
    // Row i's half-width: the up mark widens downward from a one-pixel tip, giving widths 1, 3 and
    // 5 for three rows, and the down mark narrows toward its tip.
    const int half = up ? i : rows - 1 - i;
    const Rect row{int16_t(cx - half), int16_t(top + i), int16_t(cx + half + 1), int16_t(top + i + 1)};
    FillRect(surface, &row, colour, clip);
  }
}

int32_t SaturatingAdd(int32_t a, int32_t b) {
  // Widened to 64 bits, so holding the up arrow at INT32_MAX stays there instead of wrapping to a
  // negative value.
  int64_t s = int64_t(a) + b;
  return int32_t(std::clamp<int64_t>(s, INT32_MIN, INT32_MAX));
}
}  // namespace

NumberSpinner::NumberSpinner() { NumberSpinnerReset(this); }

NumberSpinner::NumberSpinner(WindowObject* parentObject, int styleIn, int colourIn, int x, int y,
                             int widthIn, int height, int flagsIn, SpinValidateFn validate,
                             int32_t userIn)
    : Label(parentObject, "", styleIn, colourIn, x, y, widthIn) {
  NumberSpinnerReset(this);
  flags = int16_t(flagsIn);
  validateFn = validate;
  user = userIn;
  // -1 differs from 0, so the call below does not return early on an unchanged value and writes
  // the first label text, "0" or "0%".
  value = -1;
  if (flags & kSpinPercent) {
    flags = int16_t(flags | kSpinClamp);
    min = 0;
    max = kPercentMax;
  }
  WinSpinSetValue(this, 0);
  SetRect(Rect{int16_t(x), int16_t(y), int16_t(x + widthIn), int16_t(y + height)});
}

// Leaves flags, user, colour and rect alone; only the value state, the steps, the zero text, the
// callback and repeat go back to their defaults.
void NumberSpinnerReset(NumberSpinner* s) {
  s->value = 0;
  s->min = s->max = 0;
  s->step = 1;
  s->pageStep = 10;
  s->bigStep = 100;
  s->hasZeroText = false;
  s->zeroText.clear();
  s->validateFn = nullptr;
  s->repeat = 0;
}

// The arrows share the right 12-pixel column, split at the middle row: y1 0 and height 21 give
// middle 10, so up covers 0..10 and down 10..21.
void NumberSpinner::SetRect(const Rect& r) {
  rect = r;
  int16_t middle = int16_t(r.y1 + RectHeight(r) / 2);
  upArrow = Rect{int16_t(r.x2 - kArrowWidth), r.y1, r.x2, middle};
  downArrow = Rect{int16_t(r.x2 - kArrowWidth), middle, r.x2, r.y2};
  dirty = 1;
}

void NumberSpinner::Draw(int surface, Point origin, const Rect* clip) {
  Rect r = WinRectToScreen(this, rect);
  Point o = WinParentOrigin(this);
  int face = IsEnabled() ? kArrowColour : kArrowDisabledColour;
  Rect up = OffsetRect(upArrow, o.x, o.y), down = OffsetRect(downArrow, o.x, o.y);
  DrawBevelBox(surface, &up, face, repeat > 0, clip);
  DrawBevelBox(surface, &down, face, repeat < 0, clip);
  DrawArrowMark(surface, up, true, colour, clip);
  DrawArrowMark(surface, down, false, colour, clip);
  Rect area{r.x1, r.y1, int16_t(r.x2 - kTextInset), r.y2};
  int line = FontLineHeight(style);
  // Centres one text line vertically: a 20-pixel area with 12-pixel lines starts 4 pixels lower.
  if (RectHeight(area) > line) area.y1 = int16_t(area.y1 + (RectHeight(area) - line) / 2);
  Rect c = clip ? RectIntersect(area, *clip) : area;
  if (RectIsEmpty(c)) return;
  TextBlock b{area.x1, area.y1, RectWidth(area), colour, style,
              hasText ? labelText.c_str() : nullptr};
  DrawText(surface, &b, &c);
  (void)origin;
}

MouseResult NumberSpinner::HandleMouse(int32_t kind, Point point, Point) {
  if (!PointInRect(point, rect)) {
    repeat = 0;
    return nullptr;
  }
  if ((kind & kMouseKindMask) == kMousePressLeft) {
    uint8_t shift = KbdShiftFlags();
    int32_t d = step;
    // Shift picks the page step (10 by default) and Shift with Ctrl the big step (100); otherwise
    // it is the single step. The arrow under the point sets repeat's sign.
    if (shift & (kShiftLeft | kShiftRight)) d = (shift & kShiftCtrl) ? bigStep : pageStep;
    if (PointInRect(point, downArrow)) repeat = -d;
    if (PointInRect(point, upArrow)) repeat = d;
  }
  if (repeat == 0 || !(kind & kMouseLeftHeld)) {
    repeat = 0;
    dirty = 1;
    return this;
  }
  // Dragging off the held arrow clears repeat, so the add below is by zero and no step is taken.
  if (!PointInRect(point, repeat > 0 ? upArrow : downArrow)) {
    repeat = 0;
    dirty = 1;
  }
  WinSpinSetValue(this, SaturatingAdd(value, repeat));
  return this;
}

int WinSpinSetValue(NumberSpinner* s, int32_t v) {
  if (s->flags & kSpinClamp) {
    if (v > s->max) v = s->max;
    if (v < s->min) v = s->min;
  }
  if ((s->flags & kSpinNoNegative) && v < 0) v = 0;
  if (v == s->value) return 0;
  int32_t old = s->value;
  s->value = v;
  // The callback finds the new value in s->value; a refusal puts the old value back, but the label
  // text is still rewritten.
  if (s->validateFn && !s->validateFn(s, s->user)) s->value = old;
  char buffer[32];
  if (s->value == 0 && s->hasZeroText) {
    WinSetLabelText(s, s->zeroText.c_str());
  } else {
    xsprintf(buffer, (s->flags & kSpinPercent) ? "%d%%" : "%d", s->value);
    WinSetLabelText(s, buffer);
  }
  s->dirty = 1;
  return 1;
}

int32_t WinSpinValue(NumberSpinner* s) { return s->value; }

// Setting a bound turns clamping on, drags the other bound along if they would cross, and
// re-applies the current value: value 80 with max set to 50 becomes 50, unless the callback
// refuses.
int WinSpinSetMax(NumberSpinner* s, int32_t max) {
  if (max != s->max) {
    s->flags = int16_t(s->flags | kSpinClamp);
    s->max = max;
    if (s->min > max) s->min = max;
    WinSpinSetValue(s, s->value);
  }
  return 1;
}

int WinSpinSetMin(NumberSpinner* s, int32_t min) {
  if (min != s->min) {
    s->flags = int16_t(s->flags | kSpinClamp);
    s->min = min;
    if (s->max < min) s->max = min;
    WinSpinSetValue(s, s->value);
  }
  return 1;
}

void WinSpinSetZeroText(NumberSpinner* s, const char* text) {
  s->hasZeroText = text != nullptr;
  s->zeroText = text ? text : "";
  // WinSpinSetValue returns early on an unchanged value, so stepping to 1 and back forces the new
  // zero text onto the label; both steps pass through clamping and the callback.
  if (s->value == 0) {
    WinSpinSetValue(s, 1);
    WinSpinSetValue(s, 0);
  }
}

void WinSpinSetStep(NumberSpinner* s, int32_t n) { s->step = n; }
int32_t WinSpinGetStep(NumberSpinner* s) { return s->step; }
void WinSpinSetPageStep(NumberSpinner* s, int32_t n) { s->pageStep = n; }
