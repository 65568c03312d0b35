// Buttons are switched on by their constructors. A press marks a button pressed; leaving its
// hot rectangle with the button held cancels the press, so only a release over the button
// that was pressed there activates it.
#include "engine/buttons.h"

#include <new>

#include "engine/controls.h"
#include "engine/font.h"

namespace {
constexpr int kFaceColour = 211;
constexpr int kFaceDisabledColour = 215;
constexpr int kFocusFrameColour = 211;
constexpr int kPressedFrameColour = 224;
constexpr int kToggleOnColour = 52;
constexpr int kCheckBoxSize = 12;
constexpr int kCheckLabelStyle = 147;
constexpr int kCheckLabelColour = 239;

// Moves every edge inward by n: Shrink({0,0,20,10}, 1) gives {1,1,19,9}.
Rect Shrink(const Rect& r, int n) {
  return Rect{int16_t(r.x1 + n), int16_t(r.y1 + n), int16_t(r.x2 - n), int16_t(r.y2 - n)};
}

// Draws a text block centred vertically in r the way toggles and choices do.
void DrawCentredText(int surface, const Rect& r, const std::string& text, int colour, int style,
                     const Rect* clip) {
  // Vertical centring: with a height of 20 and a line height of 10, y = y1 + 10 - 5 + 1 = y1 + 6.
  int y = r.y1 + RectHeight(r) / 2 - FontLineHeight(style) / 2 + 1;
  TextBlock b{r.x1, int16_t(y), RectWidth(r), uint8_t(colour), uint8_t(style), text.c_str()};
  DrawText(surface, &b, clip);
}
}  // namespace

// ---- Button ----

Button::Button() { SetEnabled(1); }

// A null text becomes an empty label.
Button::Button(WindowObject* parentObject, const char* text, int styleIn, int colourIn, int x,
               int y, int width, int height, ButtonFn actionIn, int32_t userIn)
    : WindowObject(parentObject, x, y, width, height),
      label(text ? text : ""),
      colour(uint8_t(colourIn)),
      style(uint8_t(styleIn)),
      action(actionIn),
      user(userIn) {
  SetEnabled(1);
}

void Button::Draw(int surface, Point origin, const Rect* clip) {
  // The hot rectangle is recorded in the same coordinates as rect, not offset by origin. Until the
  // first draw it is all zero, so the button takes no clicks.
  hotRect = rect;
  Rect r = OffsetRect(rect, origin.x, origin.y);
  Rect face = Shrink(r, 1);
  // The face is inset by one pixel and is drawn sunken while a press is held.
  DrawBevelBox(surface, &face, IsEnabled() ? kFaceColour : kFaceDisabledColour, pressed, clip);
  if (!label.empty()) {
    int h = RectHeight(rect);
    // Centres the text in the height inside the border: with h = 14 and a line height of 10, y =
    // r.y1 + 1 + (6 - 5 + 1) = r.y1 + 3.
    int y = r.y1 + 1 + ((h - 2) / 2 - FontLineHeight(style) / 2 + 1);
    TextBlock b{int16_t(r.x1 + 1), int16_t(y), RectWidth(rect) - 2, colour, style, label.c_str()};
    DrawText(surface, &b, clip);
  }
  if (focus) FrameRect(surface, &r, kFocusFrameColour, clip);
}

MouseResult Button::HandleMouse(int32_t kind, Point point, Point) {
  // A pointer outside cancels a held press and returns null, so other objects can take the event.
  if (!PointInRect(point, hotRect)) {
    if (pressed) {
      pressed = 0;
      dirty = 1;
    }
    return nullptr;
  }
  // A disabled button still claims events over it but does nothing with them.
  if (!IsEnabled()) return this;
  int32_t action = kind & kMouseKindMask;
  if (action == kMousePressLeft) {
    pressed = 1;
    dirty = 1;
  } else if (action == kMouseReleaseLeft && pressed) {
    pressed = 0;
    dirty = 1;
    Activate();
  }
  return this;
}

// Only Enter is taken. Returning 1 consumes the key, and 0 leaves it for other objects.
int Button::HandleKey(int32_t key, int32_t) {
  if (key != kKeyEnter) return 0;
  dirty = 1;
  Activate();
  return 1;
}

// Returns the action's result, or 0 when there is no action.
int32_t Button::Activate() {
  dirty = 1;
  return action ? action(this, user) : 0;
}

Button* WinAddButton(WindowObject* parent, const char* text, int style, int colour, int x, int y,
                     int width, int height, ButtonFn action, int32_t user) {
  // The nothrow form of new returns null on allocation failure, so callers must check the result.
  return new (std::nothrow)
      Button(parent, text, style, colour, x, y, width, height, action, user);
}

Button* WinAddTextButton(WindowObject* parent, const char* text, int x, int y, int width,
                         ButtonFn action, int32_t user) {
  // The height is one text line plus 2 pixels.
  return WinAddButton(parent, text, kTextButtonStyle, kTextButtonColour, x, y, width,
                      FontLineHeight(kTextButtonStyle) + 2, action, user);
}

Button* WinAddButtonId(WindowObject* parent, StringId id, int x, int y, int width,
                       ButtonFn action, int32_t user) {
  return WinAddTextButton(parent, GetString(id), x, y, width, action, user);
}

void WinSetButtonText(Button* button, const char* text) {
  if (!button) return;
  button->label = text ? text : "";
  button->dirty = 1;
}

// ---- Toggle ----

ToggleButton::ToggleButton() = default;

ToggleButton::ToggleButton(WindowObject* parentObject, const char* text, int styleIn,
                           int colourIn, int x, int y, int width, int height, ButtonFn actionIn,
                           int32_t userIn, int32_t valueIn)
    : Button(parentObject, text, styleIn, colourIn, x, y, width, height, actionIn, userIn),
      value(valueIn) {}

// A toggle has no bevel. It is framed only when focused or pressed, with the pressed colour taking
// priority, and its text colour shows the value.
void ToggleButton::Draw(int surface, Point origin, const Rect* clip) {
  hotRect = rect;
  Rect r = OffsetRect(rect, origin.x, origin.y);
  if (focus || pressed) FrameRect(surface, &r, pressed ? kPressedFrameColour : kFocusFrameColour, clip);
  DrawCentredText(surface, r, label, value ? kToggleOnColour : colour, style, clip);
}

// The value becomes whatever the action returns. With no action it stays unchanged.
int32_t ToggleButton::Activate() {
  dirty = 1;
  if (action) value = action(this, user);
  return value;
}

ToggleButton* WinAddToggle(WindowObject* parent, const char* text, int style, int colour, int x,
                           int y, int width, int height, ButtonFn action, int32_t user,
                           int32_t value) {
  return new (std::nothrow)
      ToggleButton(parent, text, style, colour, x, y, width, height, action, user, value);
}

// Any nonzero value becomes 0, and 0 becomes 1.
int32_t WinCheckToggle(ToggleButton* box) {
  box->value = box->value ? 0 : 1;
  box->dirty = 1;
  return box->value;
}

// ---- Check box ----

CheckBox::CheckBox(WindowObject* parentObject, int colourIn, int x, int y, int width, int height,
                   ButtonFn actionIn, int32_t userIn)
    : ToggleButton(parentObject, " ", kTextButtonStyle, colourIn, x, y, width, height, actionIn,
                   userIn, 0) {}

// The checked text replaces the usual status text only while the box is checked and a text was
// set.
const char* CheckBox::GetStatusText() {
  if (value && hasCheckedText) return checkedText.c_str();
  return WindowObject::GetStatusText();
}

void CheckBox::Draw(int surface, Point origin, const Rect* clip) {
  hotRect = rect;
  Rect r = OffsetRect(rect, origin.x, origin.y);
  Rect face = Shrink(r, 1);
  // The box is always drawn sunken, and the check mark is centred in it when the value is set.
  DrawBevelBox(surface, &face, IsEnabled() ? kFaceColour : kFaceDisabledColour, 1, clip);
  if (focus) FrameRect(surface, &r, kFocusFrameColour, clip);
  if (value) DrawSprite(surface, kCheckMarkSprite, (r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2, clip);
}

// The value is flipped first, so the action sees the new state. If the action returns 0, the flip
// is undone. Any other result is returned while the new value stays; ToggleButton's rule of
// storing the result is not used here.
int32_t CheckBox::Activate() {
  WinCheckToggle(this);
  if (!action) return value;
  int32_t result = action(this, user);
  if (result == 0) {
    WinCheckToggle(this);
    return value;
  }
  return result;
}

CheckBox* WinAddCheckBox(WindowObject* parent, int colour, int x, int y, int width, int height,
                         ButtonFn action, int32_t user) {
  return new (std::nothrow) CheckBox(parent, colour, x, y, width, height, action, user);
}

void WinSetCheckedText(CheckBox* box, const char* text) {
  // Passing null turns the checked text off.
  box->hasCheckedText = text != nullptr;
  box->checkedText = text ? text : "";
}

void WinSetCheckedTextId(CheckBox* box, StringId id) { WinSetCheckedText(box, GetString(id)); }

CheckBox* WinAddCheckBoxLabelEx(WindowObject* parent, const char* text, int style, int x, int y,
                                int width, ButtonFn action, int32_t user) {
  // Centres the box on the label's line: with a line height of 16 and a box of 12, the box sits at
  // y + 2. The box sits 14 pixels in from the right end, and the label is 16 pixels narrower than
  // the width, so they do not overlap.
  int boxY = y + (FontLineHeight(style) - kCheckBoxSize) / 2;
  CheckBox* box = WinAddCheckBox(parent, kCheckLabelColour, x + width - 14, boxY, kCheckBoxSize,
                                 kCheckBoxSize, action, user);
  if (text) WinAddLabel(parent, text, style, kCheckLabelColour, x, y, width - 16);
  return box;
}

CheckBox* WinAddCheckBoxLabel(WindowObject* parent, const char* text, int x, int y, int width,
                              ButtonFn action, int32_t user) {
  return WinAddCheckBoxLabelEx(parent, text, kCheckLabelStyle, x, y, width, action, user);
}
