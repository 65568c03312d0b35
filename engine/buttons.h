// Buttons, toggle buttons and check boxes. A push button runs its action when the left button
// is pressed and released over it, or when Enter reaches it; a toggle keeps the value its
// action returns and shows it by its text colour; a check box flips its value and lets its
// action refuse the change. A button takes clicks only once it has been drawn: its hot
// rectangle is the rectangle of its last drawing.
#pragma once
#include <cstdint>
#include <string>

#include "engine/sprite.h"
#include "engine/window.h"

using ButtonFn = int32_t (*)(Button* button, int32_t user);

class Button : public WindowObject {
 public:
  Button();
  Button(WindowObject* parent, const char* text, int style, int colour, int x, int y, int width,
         int height, ButtonFn action, int32_t user);
  void Draw(int surface, Point origin, const Rect* clip) override;
  MouseResult HandleMouse(int32_t kind, Point point, Point previous) override;
  int HandleKey(int32_t key, int32_t shift) override;
  virtual int32_t Activate();

  std::string label;
  Rect hotRect{0, 0, 0, 0};
  uint8_t colour = 239;
  uint8_t style = 0;
  ButtonFn action = nullptr;
  int32_t user = 0;
  uint8_t pressed = 0;
};

class ToggleButton : public Button {
 public:
  ToggleButton();
  ToggleButton(WindowObject* parent, const char* text, int style, int colour, int x, int y,
               int width, int height, ButtonFn action, int32_t user, int32_t value);
  void Draw(int surface, Point origin, const Rect* clip) override;
  int32_t Activate() override;
  int32_t value = 0;
};

class CheckBox : public ToggleButton {
 public:
  CheckBox(WindowObject* parent, int colour, int x, int y, int width, int height, ButtonFn action,
           int32_t user);
  const char* GetStatusText() override;
  void Draw(int surface, Point origin, const Rect* clip) override;
  int32_t Activate() override;
  bool hasCheckedText = false;
  std::string checkedText;
};

Button* WinAddButton(WindowObject* parent, const char* text, int style, int colour, int x, int y,
                     int width, int height, ButtonFn action, int32_t user);
Button* WinAddTextButton(WindowObject* parent, const char* text, int x, int y, int width,
                         ButtonFn action, int32_t user);
Button* WinAddButtonId(WindowObject* parent, StringId id, int x, int y, int width,
                       ButtonFn action, int32_t user);
void WinSetButtonText(Button* button, const char* text);
ToggleButton* WinAddToggle(WindowObject* parent, const char* text, int style, int colour, int x,
                           int y, int width, int height, ButtonFn action, int32_t user,
                           int32_t value);
CheckBox* WinAddCheckBox(WindowObject* parent, int colour, int x, int y, int width, int height,
                         ButtonFn action, int32_t user);
int32_t WinCheckToggle(ToggleButton* box);
void WinSetCheckedText(CheckBox* box, const char* text);
void WinSetCheckedTextId(CheckBox* box, StringId id);
CheckBox* WinAddCheckBoxLabel(WindowObject* parent, const char* text, int x, int y, int width,
                              ButtonFn action, int32_t user);
CheckBox* WinAddCheckBoxLabelEx(WindowObject* parent, const char* text, int style, int x, int y,
                                int width, ButtonFn action, int32_t user);

constexpr int kTextButtonStyle = 11;
constexpr int kTextButtonColour = 239;
constexpr SpriteId kCheckMarkSprite = MakeSpriteId(1, 3);
