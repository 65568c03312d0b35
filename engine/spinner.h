// The number spinner: a label showing an integer (optionally as a percentage, or a text of its
// own for zero) with two arrows at its right end that step the value once per frame while the
// left button is held on them. A validation callback can refuse a new value.
#pragma once
#include <cstdint>
#include <string>

#include "engine/controls.h"

class NumberSpinner;
using SpinValidateFn = int32_t (*)(NumberSpinner* spinner, int32_t user);

constexpr int16_t kSpinPercent = 0x01;     // shown as "%d%%", bounds 0..100
constexpr int16_t kSpinNoNegative = 0x02;
constexpr int16_t kSpinClamp = 0x04;

class NumberSpinner : public Label {
 public:
  NumberSpinner();
  NumberSpinner(WindowObject* parent, int style, int colour, int x, int y, int width, int height,
                int flags, SpinValidateFn validateFn, int32_t user);
  void SetRect(const Rect& rect) override;
  void Draw(int surface, Point origin, const Rect* clip) override;
  MouseResult HandleMouse(int32_t kind, Point point, Point previous) override;
  int HandleKey(int32_t, int32_t) override { return 1; }

  int32_t value = 0;
  int16_t flags = 0;
  int32_t max = 0;
  int32_t min = 0;
  int32_t step = 1;
  int32_t pageStep = 10;
  int32_t bigStep = 100;
  bool hasZeroText = false;
  std::string zeroText;
  Rect upArrow{0, 0, 0, 0};
  Rect downArrow{0, 0, 0, 0};
  int32_t repeat = 0;
  SpinValidateFn validateFn = nullptr;
  int32_t user = 0;
};

void NumberSpinnerReset(NumberSpinner* spinner);
// Clamps, stores and validates; refreshes the text. 0 when the value was already v, else 1
// (also when the callback refused).
int WinSpinSetValue(NumberSpinner* spinner, int32_t value);
int32_t WinSpinValue(NumberSpinner* spinner);
int WinSpinSetMax(NumberSpinner* spinner, int32_t max);
int WinSpinSetMin(NumberSpinner* spinner, int32_t min);
void WinSpinSetZeroText(NumberSpinner* spinner, const char* text);
void WinSpinSetStep(NumberSpinner* spinner, int32_t n);
int32_t WinSpinGetStep(NumberSpinner* spinner);
void WinSpinSetPageStep(NumberSpinner* spinner, int32_t n);
constexpr SpinValidateFn NoSpinCallback() { return nullptr; }
