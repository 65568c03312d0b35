// The toolkit's passive controls and its text-entry control: a box frames or fills a
// rectangle, an image shows one sprite, a line joins two points, a gauge shows a bar filled in
// proportion to a value, a label shows a text block (a fixed label clipped to its height), and
// an edit field takes typed text up to a maximum length. Each creation function links the new
// control under its parent and returns null when the allocation fails.
#pragma once
#include <cstdint>
#include <string>

#include "engine/font.h"
#include "engine/sprite.h"
#include "engine/surface.h"
#include "engine/window.h"

class BoxControl : public WindowObject {
 public:
  BoxControl();
  BoxControl(WindowObject* parent, const Rect& rect, int colour, int style);
  void SetEnabled(int) override {}
  void Draw(int surface, Point origin, const Rect* clip) override;
  uint8_t colour = 239;
  uint8_t style = 1;
};

class ImageControl : public WindowObject {
 public:
  ImageControl(WindowObject* parent, int x, int y, SpriteId sprite);
  ~ImageControl() override;
  void Draw(int surface, Point origin, const Rect* clip) override;
  int16_t x, y;
  SpriteId spriteId;
};

class LineControl : public WindowObject {
 public:
  LineControl();
  LineControl(WindowObject* parent, int x1, int y1, int x2, int y2, int colour);
  void SetEnabled(int) override {}
  void Draw(int surface, Point origin, const Rect* clip) override;
  Point p1{0, 0}, p2{0, 0};
  uint8_t colour = 239;
};

class Gauge : public WindowObject {
 public:
  Gauge();
  Gauge(WindowObject* parent, int x, int y, int width, int height, int colour);
  void Draw(int surface, Point origin, const Rect* clip) override;
  // The filled width in pixels.
  int32_t FillWidth() const;
  int32_t value = 0;
  int32_t max = 1;
  uint8_t colour = 52;
};

class Label : public WindowObject {
 public:
  Label();
  Label(WindowObject* parent, const char* text, int style, int colour, int x, int y, int width);
  void SetEnabled(int) override {}
  void Draw(int surface, Point origin, const Rect* clip) override;
  // The text block at the screen position of the label's rectangle.
  TextBlock Block(const Rect& screen) const;
  bool hasText = false;
  std::string labelText;
  uint8_t colour = 239;
  int32_t width = -1;
  uint8_t style = 0;
};

class FixedLabel : public Label {
 public:
  FixedLabel(WindowObject* parent, const char* text, int style, int colour, int x, int y,
             int width, int height);
  void Draw(int surface, Point origin, const Rect* clip) override;
};

class EditField;
using EditChangeFn = void (*)(EditField* field, int32_t user);

class EditField : public WindowObject {
 public:
  EditField(WindowObject* parent, const char* text, int style, int colour, int32_t maxLength,
            int x, int y, int width, EditChangeFn changeFn, int32_t user);
  void FocusByTab() override;
  void Draw(int surface, Point origin, const Rect* clip) override;
  MouseResult HandleMouse(int32_t kind, Point point, Point previous) override;
  int HandleKey(int32_t key, int32_t shift) override;

  std::string buffer;
  int32_t selStart = 0, selEnd = 0;
  int32_t caret = 0;
  uint8_t colour = 239;
  uint8_t style = 0;
  int32_t maxLength = 0;
  int32_t width = 0;
  EditChangeFn changeFn = nullptr;
  int32_t user = 0;
  int32_t masked = 0;
  int32_t identifierOnly = 0;
  // Set when a letter was refused (the text would outgrow the field or its length): every further
  // letter is refused too, and the focus frame shows it in red, until a letter is deleted.
  int32_t full = 0;

 private:
  void DeleteSelection();
  bool Fits();
};

BoxControl* WinAddBox(WindowObject* parent, const Rect& rect, int colour, int style);
ImageControl* WinAddImage(WindowObject* parent, int x, int y, SpriteId sprite);
LineControl* WinAddLine(WindowObject* parent, int x1, int y1, int x2, int y2, int colour);
Label* WinAddLabel(WindowObject* parent, const char* text, int style, int colour, int x, int y,
                   int width);
Label* WinAddLabelId(WindowObject* parent, StringId id, int style, int colour, int x, int y,
                     int width);
FixedLabel* WinAddFixedLabel(WindowObject* parent, const char* text, int style, int colour, int x,
                             int y, int width, int height);
void WinSetLabelText(Label* label, const char* text);
// The bounds of the label's text laid out at (0, 0); valid until the next layout.
Rect WinLabelTextRect(Label* label);
// Null without a parent or when the allocation fails.
EditField* WinAddEditField(WindowObject* parent, const char* text, int style, int colour,
                           int32_t maxLength, int x, int y, int width, EditChangeFn changeFn,
                           int32_t user);
void WinGaugeSetValue(Gauge* gauge, int32_t value);
void WinGaugeSetMax(Gauge* gauge, int32_t max);
constexpr EditChangeFn NoEditCallback() { return nullptr; }
